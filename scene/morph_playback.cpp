// Morph playback: the keys at a time, the play modes that choose that time (motion time,
// lip sync, group timers, cycles, eyes on the camera) and the cross-fades of pose changes.
#include <algorithm>
#include <cmath>

#include "core/frame_clock.h"
#include "core/random.h"
#include "platform/math/vector.h"
#include "scene/animation.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/mesh.h"
#include "scene/model.h"
#include "scene/morph.h"
#include "sound/speech_level.h"

namespace {

constexpr f32 LIP_FOLLOW_RATE = 10.0f;    // per second, toward the voice's loudness
constexpr f32 GROUP_TIMER_SPEED = 50.0f;  // time units per second of a group timer
constexpr f32 LIP_FADE_RATE = 10.0f;      // pose fades per second
constexpr f32 POSE_FADE_RATE = 3.0f;
constexpr f32 EYE_WEIGHT = 0.5f;  // the eyes close half the distance to the camera each frame
constexpr i32 MAX_GROUP = MORPH_GROUPS - 1;

SpeechLevelSource g_speechLevel = GetSpeechLevel;

// NaN goes to lo.
f32 Clamp(f32 v, f32 lo, f32 hi) { return v > lo ? std::min(v, hi) : lo; }

// The current pose, its index clamped to the table; null without poses.
const MorphPose* CurrentPose(MorphSetObject* set)
{
    if (set->poseCount <= 0)
        return nullptr;
    set->currentPose = std::clamp(set->currentPose, 0, set->poseCount - 1);
    return &set->poses[set->currentPose];
}

bool PoseInTable(const MorphSetObject* set, i32 pose) { return pose >= 0 && pose < set->poseCount; }

// The group a set of play mode 2 belongs to: its pose's rate, truncated.
i32 GroupOf(const MorphPose& p)
{
    return p.rate >= 0.0f ? static_cast<i32>(std::min(p.rate, static_cast<f32>(MAX_GROUP))) : 0;
}

f32 LipSyncTime(MorphSetObject* set, const MorphPose& p)
{
    set->lipTime = Clamp(set->lipTime, p.start, p.end);
    f32 time = p.start;
    if (set->sound) {
        float level = 0.0f;
        g_speechLevel(set->sound, &level);
        f32 gain = Clamp(p.rate / 100.0f * level, 0.0f, 1.0f);
        f32 goal = p.start + gain * (p.end - p.start);
        f32 k = Clamp(GetFrameDelta() * LIP_FOLLOW_RATE, 0.0f, 1.0f);
        time = (goal - set->lipTime) * k + set->lipTime;
    }
    set->lipTime = Clamp(time, p.start, p.end);
    return set->lipTime;
}

// The play mode's reading of time within the pose.
f32 PoseTime(MorphSetObject* set, const MorphPose& p, f32 time)
{
    switch (set->playMode) {
    case 1:
        return LipSyncTime(set, p);
    case 2:
        return std::min(time * GROUP_TIMER_SPEED + p.start, p.end);
    case 3:
    case 4:
        return std::min(time, p.end);
    case 5:
    case 6:
        return Clamp(time, p.start, p.end);
    default:
        return time;
    }
}

bool UsableTarget(const MorphSetObject* set, const MorphKey* key)
{
    return key && key->target >= 0 && key->target < set->targetCount;
}

void MoveToward(u8* vertex, const D3DXVECTOR3& shape, f32 weight)
{
    auto* p = reinterpret_cast<D3DXVECTOR3*>(vertex);
    p->x += (shape.x - p->x) * weight;
    p->y += (shape.y - p->y) * weight;
    p->z += (shape.z - p->z) * weight;
}

void MoveMesh(const MorphSetObject* set, const MorphKey* a, const MorphKey* b, f32 time, f32 weight)
{
    u32 vertexCount = 0;
    void* data = nullptr;
    LockMeshVertices(set->mesh, &vertexCount, &data);
    if (!data)
        return;
    auto* vertices = static_cast<u8*>(data);
    const u32 stride = set->mesh->vertexSize;
    const i32 count = std::min(set->mapCount, set->targetVertexCount);
    const MorphVertex* from = set->targets[a->target];
    const MorphVertex* to = UsableTarget(set, b) ? set->targets[b->target] : nullptr;
    const f32 f = to ? (time - a->time) / (b->time - a->time) : 0.0f;
    for (i32 i = 0; i < count; ++i) {
        u16 m = set->vertexMap[i];
        if (m == MORPH_NO_VERTEX || m >= vertexCount)
            continue;
        D3DXVECTOR3 shape = from[i].position;
        if (to)
            shape = shape + (to[i].position - shape) * f;
        MoveToward(vertices + static_cast<size_t>(m) * stride, shape, weight);
    }
    UnlockMeshVertices(set->mesh);
}

// ApplyMorph with the play mode taken as 0: a faded-out pose shown at a time of its own.
void ApplyPlainMorph(MorphSetObject* set, f32 time, f32 weight)
{
    const i32 mode = set->playMode;
    set->playMode = 0;
    ApplyMorph(set, time, weight);
    set->playMode = mode;
}

void EndPoseFade(MorphSetObject* set)
{
    set->previousPose = set->currentPose;
    set->poseBlend = 0.0f;
}

// The previous pose laid over the current one, fading out at rate per second: a lip-sync
// or eye set shows it at the time it had when it last stood still, a group set at its start.
void FadePose(MorphSetObject* set, f32 rate)
{
    set->poseBlend += GetFrameDelta() * rate;
    if (set->poseBlend >= 1.0f) {
        EndPoseFade(set);
        return;
    }
    if (set->poseCount <= 0 || (set->playMode == 1 && !PoseInTable(set, set->previousPose)))
        return;
    set->previousPose = std::clamp(set->previousPose, 0, set->poseCount - 1);
    f32 time = set->playMode == 2 ? set->poses[set->previousPose].start : set->previousPoseTime;
    ApplyPlainMorph(set, time, 1.0f - set->poseBlend);
}

void UpdatePoseFade(MorphSetObject* set)
{
    if (set->previousPose == set->currentPose) {
        set->previousPoseTime = set->time;
        set->poseBlend = 0.0f;
    } else if (set->playMode == 1) {
        FadePose(set, LIP_FADE_RATE);
    } else if (set->playMode == 2) {
        FadePose(set, POSE_FADE_RATE);
    }
}

bool IsEyeSet(const MorphSetObject* set) { return set->playMode == 5 || set->playMode == 6; }

// Eyes turn toward the camera as seen from the eye frame (the owner's first child when it
// has children).
void FollowCamera(MorphSetObject* set)
{
    const MorphPose* p = CurrentPose(set);
    if (!p || !set->ownerFrame || !g_CameraFrame)
        return;
    const FrameObject* eye = set->ownerFrame->childCount > 0 ? set->ownerFrame->children[0] : set->ownerFrame;
    D3DXVECTOR3 v = GetFramePosition(g_CameraFrame, eye);
    f32 d = std::fabs(v.z);
    f32 f = 0.5f;
    if (d != 0.0f)
        f = Clamp((set->playMode == 5 ? v.x : v.y) / d * p->rate + 0.5f, 0.0f, 1.0f);
    set->time = p->start + (p->end - p->start) * f;
    ApplyMorph(set, set->time, EYE_WEIGHT);
}

// Plays one set by its mode; a set of mode 2 counts toward its group.
void PlaySet(MorphControllerObject* controller, ModelObject* model, MorphSetObject* set, f32 t, i32 hits[], i32 ends[])
{
    if (set->layerLink >= 0 && set->layerLink < model->layerCount) {
        const AnimLayer* layer = model->layers[set->layerLink];
        if (layer && layer->set) {
            ApplyMorph(set, layer->set->time, 1.0f);
            return;
        }
    }
    const MorphPose* p = nullptr;
    switch (set->playMode) {
    case 2:
        if (PoseInTable(set, set->currentPose)) {
            i32 g = GroupOf(set->poses[set->currentPose]);
            hits[g]++;
            f32 timer = controller->groupTimers[g];
            if (timer > 0.0f)
                ends[g] += ApplyMorph(set, timer, 1.0f);
            else
                ApplyMorph(set, 0.0f, 1.0f);
        }
        break;
    case 3:
    case 4:
        if ((p = CurrentPose(set))) {
            // The set's time runs from the pose's start to its end.
            f32 time = std::max(set->time, p->start) + GetFrameDelta() * p->rate;
            if (ApplyMorph(set, time, 1.0f) && set->playMode == 3)
                set->time = p->start;
        }
        break;
    case 5:
    case 6:
        break;
    default:
        ApplyMorph(set, t, 1.0f);
        break;
    }
}

}  // namespace

void SetSpeechLevelSource(SpeechLevelSource source) { g_speechLevel = source ? source : GetSpeechLevel; }

i32 FindMorphKeys(const MorphSetObject* set, f32 time, const MorphKey** a, const MorphKey** b)
{
    *a = *b = nullptr;
    if (set->keyCount <= 0)
        return 0;
    const MorphKey* first = set->keys;
    const MorphKey* last = set->keys + set->keyCount - 1;
    if (!(time >= first->time)) {  // also a time that is not a number
        *a = first;
    } else if (time >= last->time) {
        *a = last;
    } else {
        const MorphKey* after =
            std::upper_bound(first, last + 1, time, [](f32 t, const MorphKey& k) { return t < k.time; });
        *a = after - 1;
        if ((*a)->time != time)
            *b = after;
    }
    return 1;
}

i32 ApplyMorph(MorphSetObject* set, f32 time, f32 weight)
{
    set->time = time;
    const MorphPose* p = CurrentPose(set);
    if (p && set->playMode != 0)
        set->time = time = PoseTime(set, *p, time);

    const MorphKey* a;
    const MorphKey* b;
    FindMorphKeys(set, time, &a, &b);
    if (set->mesh && UsableTarget(set, a))
        MoveMesh(set, a, b, time, weight);
    return p && set->playMode >= 2 && time >= p->end ? 1 : 0;
}

void UpdateMorphController(MorphControllerObject* controller, ModelObject* model, f32 t)
{
    if (!controller || !model)
        return;
    for (i32 i = 0; i < controller->setCount; ++i) {
        MorphSetObject* set = controller->sets[i];
        set->ownerFrame = set->mesh ? set->mesh->ownerFrame : nullptr;
    }
    i32 hits[MORPH_GROUPS] = {};
    i32 ends[MORPH_GROUPS] = {};
    const f32 dt = GetFrameDelta();
    for (f32& timer : controller->groupTimers)
        timer += dt;

    for (i32 i = 0; i < controller->setCount; ++i)
        PlaySet(controller, model, controller->sets[i], t, hits, ends);

    // A group whose sets have all reached the end of their pose waits 0 to 9.9 s to play again.
    const f32 wait = static_cast<f32>(EngineRandom() % 100) / 10.0f;
    for (i32 g = 0; g < MORPH_GROUPS; ++g)
        if (ends[g] != 0 && ends[g] == hits[g])
            controller->groupTimers[g] = -wait;

    for (i32 i = 0; i < controller->setCount; ++i)
        UpdatePoseFade(controller->sets[i]);
    for (i32 i = 0; i < controller->setCount; ++i) {
        MorphSetObject* set = controller->sets[i];
        if (IsEyeSet(set))
            FollowCamera(set);
    }
    for (i32 i = 0; i < controller->setCount; ++i) {
        MorphSetObject* set = controller->sets[i];
        if (IsEyeSet(set) && set->previousPose != set->currentPose)
            FadePose(set, POSE_FADE_RATE);
    }
}
