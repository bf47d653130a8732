// Playing the cue tracks that the staging statements fill: once a frame the scene clock moves
// on and each track applies the key it has reached. The script runner forces the clock to the
// end of every track before it clears them, so each ends in its final state.
#include "scenario/cue_tracks.h"

#include <algorithm>

#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/settings.h"
#include "platform/math/vector.h"
#include "scenario/scenario_state.h"
#include "scenario/statement_parse.h"
#include "scene/animation.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/model.h"
#include "scene/morph.h"
#include "sound/sound_object.h"

namespace {

// The model codes of the speakers: the five main characters' frame-name codes, then the
// numbered extras.
const char* const SPEAKER_CODES[] = {"ema",  "rio",  "nagi", "yuu",  "mina", "ch00",
                                     "ch01", "ch02", "ch03", "ch04", "ch05"};
constexpr int SPEAKER_COUNT = static_cast<int>(sizeof SPEAKER_CODES / sizeof SPEAKER_CODES[0]);

// The current key: the first k whose successor lies at or after the clock, or is not later
// than k (the used keys end there); 9 when none stops the search.
template <class Key, class TimeOf>
int FindCurrentKey(const Key (&keys)[TRACK_KEYS], f32 clock, TimeOf timeOf)
{
    for (int k = 0; k < TRACK_KEYS - 1; ++k)
        if (clock <= timeOf(keys[k + 1]) || timeOf(keys[k + 1]) <= timeOf(keys[k]))
            return k;
    return TRACK_KEYS - 1;
}

int CurrentCueKey(const CueKey (&keys)[TRACK_KEYS], f32 clock)
{
    return FindCurrentKey(keys, clock, [](const CueKey& k) { return k.time; });
}

struct Segment {
    bool found = false;
    int key = 0;
    f32 t = 0.0f;  // 0 holds key; above 0 blends toward key + 1
};

// The move and turn tracks: the segment the clock lies in, or the key it holds.
template <class Key>
Segment FindSegment(const Key (&keys)[TRACK_KEYS], f32 clock)
{
    // Before the first key the object stays at that key.
    if (keys[0].time >= 0.0f && clock < keys[0].time)
        return {true, 0, 0.0f};
    for (int k = 0; k < TRACK_KEYS - 1; ++k) {
        f32 from = keys[k].time, to = keys[k + 1].time;
        if (clock > to && to > from)
            continue;
        if (to < 0.0f && from >= 0.0f)
            return {true, k, 0.0f};
        if (to - from > 0.0f && clock >= from)
            return {true, k, (clock - from) / (to - from)};
    }
    if (keys[TRACK_KEYS - 1].time >= 0.0f && clock >= keys[TRACK_KEYS - 1].time)
        return {true, TRACK_KEYS - 1, 0.0f};
    return {};
}

// Each part 0..1 into a byte (out-of-range script values are held at the ends).
u8 ColorByte(f32 part) { return static_cast<u8>(std::clamp(TruncToInt(part * 255.0f), 0, 255)); }

u32 PackFadeColor(f32 alpha, f32 blue, f32 green, f32 red)
{
    return static_cast<u32>(ColorByte(alpha)) << 24 | static_cast<u32>(ColorByte(blue)) << 16 |
           static_cast<u32>(ColorByte(green)) << 8 | ColorByte(red);
}

void UpdateEyeMode(ModelObject* model, int i, f32 clock)
{
    GameState& g = g_GameState;
    const CueKey& key = g.eyeModeTrack[i][CurrentCueKey(g.eyeModeTrack[i], clock)];
    i32 value = TruncToInt(key.value);
    if (value >= 0 && clock >= key.time)
        g.objectEyeMode[i] = value;
    for (i32 l = 0; l < model->layerCount; ++l)
        if (model->layers[l])
            model->layers[l]->centreFlag = g.objectEyeMode[i];
}

void UpdateMotion(ModelObject* model, int i, f32 clock)
{
    GameState& g = g_GameState;
    for (int n = CurrentCueKey(g.motionTrack[i], clock); n < TRACK_KEYS; ++n) {
        const CueKey& key = g.motionTrack[i][n];
        i32 value = TruncToInt(key.value);
        if (key.time >= 0.0f && value >= 0 && value != g.objectMotion[i] && clock >= key.time) {
            g.objectMotion[i] = value;
            SetModelMotionIfChanged(model, value);
            return;
        }
    }
}

void UpdateFace(ScenarioState& state, int i, f32 clock)
{
    GameState& g = g_GameState;
    const CueKey& key = g.faceTrack[i][CurrentCueKey(g.faceTrack[i], clock)];
    i32 value = TruncToInt(key.value);
    if (value >= 0 && value != g.objectFace[i] && clock >= key.time) {
        g.objectFace[i] = value;
        SetObjectFace(state, i, value);
    }
}

void UpdatePosition(ModelObject* model, int i, f32 clock)
{
    GameState& g = g_GameState;
    const PositionKey(&keys)[TRACK_KEYS] = g.positionTrack[i];
    Segment s = FindSegment(keys, clock);
    if (!s.found)
        return;
    D3DXVECTOR3 p{keys[s.key].x, keys[s.key].y, keys[s.key].z};
    if (s.t > 0.0f) {
        D3DXVECTOR3 b{keys[s.key + 1].x, keys[s.key + 1].y, keys[s.key + 1].z};
        D3DXVec3Lerp(&p, &p, &b, s.t);
    }
    g.objectPos[i][0] = p.x;
    g.objectPos[i][1] = p.y;
    g.objectPos[i][2] = p.z;
    SetFramePosition(model->rootFrame, g_SceneRoot, p);
}

void UpdateRotation(ModelObject* model, int i, f32 clock)
{
    GameState& g = g_GameState;
    const RotationKey(&keys)[TRACK_KEYS] = g.rotationTrack[i];
    Segment s = FindSegment(keys, clock);
    if (!s.found)
        return;
    f32 angle = keys[s.key].angle;
    if (s.t > 0.0f)
        angle += (keys[s.key + 1].angle - angle) * s.t;
    TurnModelRoot(model, angle);
    g.objectRotY[i] = angle;
}

void PlaySchedule(ScenarioState& state, f32 clock)
{
    GameState& g = g_GameState;
    int k = FindCurrentKey(g.seSchedule, clock, [](const SeScheduleEntry& e) { return e.time; });
    for (int n = k; n < TRACK_KEYS; ++n) {
        const SeScheduleEntry& e = g.seSchedule[n];
        if (e.time < 0.0f || !(e.slot >= 0.0f && e.slot <= 9.0f) || clock < e.time)
            continue;
        i32 s = TruncToInt(e.slot);
        SoundObject* sound = state.seSounds[s];
        if (!sound || s == g.lastScheduledSe)
            continue;
        SetSoundVolume(sound, VolumeFromSetting(g_SystemBlock.seVolume));
        if (g_SystemBlock.seOn == 1)
            RestartSound(sound, 0);
        g.lastScheduledSe = s;
    }
}

void UpdateFadeColor(f32 clock)
{
    GameState& g = g_GameState;
    int k = FindCurrentKey(g.fadeSchedule, clock, [](const FadeKey& f) { return f.time; });
    const FadeKey& a = g.fadeSchedule[k];
    if (a.time < 0.0f)
        return;
    g.fadeColor = PackFadeColor(a.alpha, a.blue, a.green, a.red);
    for (int n = k + 1; n < TRACK_KEYS; ++n) {
        const FadeKey& b = g.fadeSchedule[n];
        if (b.time < 0.0f || b.time <= a.time)
            continue;
        // Held at the ends: before key k its colour, after key n that one's.
        f32 t = std::clamp((clock - a.time) / (b.time - a.time), 0.0f, 1.0f);
        auto mix = [t](f32 from, f32 to) { return from + (to - from) * t; };
        g.fadeColor =
            PackFadeColor(mix(a.alpha, b.alpha), mix(a.blue, b.blue), mix(a.green, b.green), mix(a.red, b.red));
        return;
    }
}

// Step 4 and 5 of a layer: the layer's own bounds, then the script's range when it has one.
f32 WrapLayerTime(f32 time, f32 speed, f32 low, f32 high, bool loop)
{
    if (speed > 0.0f && time >= high)
        return loop ? low : high;
    if (speed < 0.0f && time <= low)
        return loop ? high : low;
    return time;
}

}  // namespace

void TurnModelRoot(ModelObject* model, f32 degrees)
{
    FrameObject* root = model->rootFrame;
    SetFrameOrientation(root, g_SceneRoot, D3DXVECTOR3{0.0f, 0.0f, 1.0f}, D3DXVECTOR3{0.0f, 1.0f, 0.0f});
    RotateFrame(root, D3DXVECTOR3{0.0f, 1.0f, 0.0f}, degrees * DEGREES_TO_RADIANS, ROTATE_IN_FRAME);
}

void UpdateCueTracks(ScenarioState& state)
{
    GameState& g = g_GameState;
    g.sceneClock += GetFrameDelta();
    const f32 clock = g.sceneClock;
    for (int i = 0; i < SCENARIO_OBJECTS; ++i) {
        ModelObject* model = state.objects[i];
        bool placed = model && model->rootFrame && g_SceneRoot;
        if (model) {
            UpdateEyeMode(model, i, clock);
            UpdateMotion(model, i, clock);
        }
        UpdateFace(state, i, clock);
        if (placed) {
            UpdatePosition(model, i, clock);
            UpdateRotation(model, i, clock);
        }
    }
    PlaySchedule(state, clock);
    UpdateFadeColor(clock);
}

void UpdateAnimationLayers(ScenarioState& state)
{
    GameState& g = g_GameState;
    const f32 dt = GetFrameDelta();
    for (int i = 0; i < SCENARIO_OBJECTS; ++i) {
        ModelObject* model = state.objects[i];
        if (!model || !model->layers)
            continue;
        // The tables hold ten layers; any beyond are left to the model.
        for (i32 j = 0; j < model->layerCount && j < ANIM_LAYERS; ++j) {
            AnimLayer* layer = model->layers[j];
            if (!layer)
                continue;
            f32& blend = g.layerBlendTime[i][j];
            blend = std::min(blend + dt, 1.0f);
            layer->weight = g.layerPrevWeight[i][j] + (g.layerWeight[i][j] - g.layerPrevWeight[i][j]) * blend;
            if (!layer->set)
                continue;
            layer->runFlag = 1;
            const f32 speed = g.layerSpeed[i][j];
            const bool loop = g.layerLoop[i][j] != 0;
            f32 time = layer->set->time + dt * speed;
            time = WrapLayerTime(time, speed, layer->minimumTime, layer->maximumTime, loop);
            const LayerRange& range = g.layerRange[i][j];
            if (range.start != range.end)
                time = WrapLayerTime(time, speed, range.start, range.end, loop);
            layer->set->time = time;
        }
    }
}

void SetObjectFace(ScenarioState& state, int object, int face)
{
    if (object < 0 || object >= SCENARIO_OBJECTS || face < 0 || !state.objects[object])
        return;
    MorphControllerObject* controller = state.objects[object]->morphController;
    if (!controller)
        return;
    for (int g = 0; g < PRESET_GROUPS; ++g)
        if (controller->presets[g] && controller->presetCounts[g] > face)
            ApplyPosePreset(controller, controller->presets[g][face]);
}

void AttachVoiceToSpeaker(ScenarioState& state, int speaker, SoundObject* voice)
{
    if (speaker < 0 || speaker >= SPEAKER_COUNT)
        return;
    const char* code = SPEAKER_CODES[speaker];
    // With the scene camera on, the whole scene is object 0's model.
    if (g_GameState.sceneCameraMode == 1) {
        if (state.objects[0])
            AttachSoundByFrameName(state.objects[0], code, voice);
        return;
    }
    for (ModelObject* model : state.objects)
        if (model && model->morphController)
            AttachSoundByFrameName(model, code, voice);
}
