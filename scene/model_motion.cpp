// The motion table at work: choosing motions, the per-frame update with its end rules,
// cross-fades, animation layers, pose cues, morphs and material tracks.
#include <cmath>

#include "core/random.h"
#include "platform/math/vector.h"
#include "scene/animation.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/material_animation.h"
#include "scene/model.h"
#include "scene/morph.h"
#include "scene/spring_bones.h"

namespace {

// A random-flagged motion adds 1 to 5 to the random counter at each end while the counter is below
// this, so it replays 2 to 10 times before an end switches to randomNext.
constexpr i32 RANDOM_RUNS_LIMIT = 10;
// Five resets in all: one before the world update and these four after it.
constexpr i32 EXTRA_DYNAMICS_RESETS = 4;

// Chained and random-next indices from a file may lie outside the table.
i32 ClampMotion(i32 index) { return index < 0 ? 0 : index >= MOTION_TABLE_SIZE ? MOTION_TABLE_SIZE - 1 : index; }

// A speed of zero counts as forward here, while SetModelMotion starts a zero-speed motion at its
// end.
f32 StartTime(const MotionEntry& e) { return e.speed >= 0.0f ? e.start : e.end; }

f32 Clamp(f32 v, f32 low, f32 high) { return v < low ? low : v > high ? high : v; }

// Step 3 of the update: the first end rule that applies. True when the entry current
// afterwards asks for a reset.
bool ApplyEndRule(ModelObject* model)
{
    const MotionEntry& e = model->motions[model->currentMotion];
    // With repeatCount 2, the counter goes 0 then 1 on two replays; at 2 the chain, random and
    // hold rules are tried instead. Only a chain or random switch clears the counter.
    if (e.loop == 1 && e.repeatCount > 0 && model->repeatCounter < e.repeatCount) {
        model->time = StartTime(e);
        model->repeatCounter++;
    } else if (e.loop == 1 && e.repeatCount < 1) {
        model->time = StartTime(e);
    } else if (e.chain == 1) {
        model->repeatCounter = 0;
        model->currentMotion = ClampMotion(e.next);
        // The time follows the new entry's own direction, not the one that ended.
        model->time = StartTime(model->motions[model->currentMotion]);
    } else if (e.random == 1) {
        if (model->randomCounter < RANDOM_RUNS_LIMIT) {
            model->randomCounter += EngineRandom() % 5 + 1;
        } else {
            model->randomCounter = 0;
            model->repeatCounter = 0;
            model->currentMotion = ClampMotion(e.randomNext);
        }
        // While the counter is still counting, the current motion is unchanged, so this restarts
        // it.
        model->time = StartTime(model->motions[model->currentMotion]);
    } else {
        model->time = e.speed >= 0.0f ? e.end : e.start;
    }
    // The reset flag is read from the entry now current, so a chain or random switch uses the new
    // motion's flag.
    return model->motions[model->currentMotion].reset == 1;
}

// Mode 0 follows the model time, mode 1 keeps the set's own time (only clamped), and mode 2 and up
// ease toward a time chosen by the camera's direction from the target frame.
void UpdateLayer(AnimLayer* layer, f32 t, f32 dt)
{
    AnimSetObject* set = layer->set;
    if (layer->mode == 0)
        set->time = t;
    if (layer->mode >= 2) {
        FrameObject* ref = layer->target ? layer->target : g_SceneRoot;
        D3DXVECTOR3 camera = GetFramePosition(g_CameraFrame, ref);
        D3DXVec3Normalize(&camera, &camera);
        f32 c = Clamp(layer->mode == 2 ? camera.x : -camera.y, -1.0f, 1.0f);
        f32 span = layer->maximumTime - layer->minimumTime;
        // With minimum 10, maximum 30 and c -0.5, goal is 10 + 0.25 * 20 = 15; with centreFlag it
        // is 20.
        f32 goal = layer->centreFlag ? layer->minimumTime + span / 2.0f : layer->minimumTime + (c / 2.0f + 0.5f) * span;
        // Each update moves the fraction dt of the remaining distance.
        set->time += (goal - set->time) * dt;
    }
    set->time = Clamp(set->time, layer->minimumTime, layer->maximumTime);
    BlendAnimationSet(set, set->time, layer->weight);
}

}  // namespace

void ApplyPosePreset(MorphControllerObject* controller, const PosePreset& preset)
{
    i32 k = 0;
    // The kth set of the preset's group, in set order, takes poses[k]; sets of other groups use no
    // entry.
    for (i32 i = 0; i < controller->setCount && k < PRESET_POSES; ++i) {
        MorphSetObject* set = controller->sets[i];
        if (set->presetGroup != preset.group)
            continue;
        i32 pose = preset.poses[k++];
        if (pose != set->currentPose) {
            set->previousPose = set->currentPose;
            set->currentPose = pose;
        }
    }
}

namespace {

// A cue fires on the frame whose truncated times enclose it; a wrap back fires nothing.
void FirePoseCues(ModelObject* model)
{
    MorphControllerObject* controller = model->morphController;
    // With previous time 4.7 and time 5.2, from is 4 and to is 5, so cues at 4, 4.5 and 5 fire.
    // When time goes back, from exceeds to and nothing fires.
    double from = std::trunc(static_cast<double>(model->previousTime));
    double to = std::trunc(static_cast<double>(model->time));
    for (i32 g = 0; g < POSE_CUE_GROUPS; ++g) {
        for (i32 i = 0; i < model->poseCueCounts[g]; ++i) {
            const PoseCue& cue = model->poseCues[g][i];
            // A cue naming a preset its group lacks is skipped. This runs only when the model has
            // a morph controller.
            if (from <= cue.time && cue.time <= to && cue.preset >= 0 && cue.preset < controller->presetCounts[g])
                ApplyPosePreset(controller, controller->presets[g][cue.preset]);
        }
    }
}

void ResetPoseAndDynamics(ModelObject* model)
{
    ApplyAnimationSetAt(model->motionSet, model->time);
    ResetBoneDynamics(model->rootFrame);
    UpdateFrameWorld(g_SceneRoot);
    // These repeat the reset against the world matrices just recomputed.
    for (i32 i = 0; i < EXTRA_DYNAMICS_RESETS; ++i)
        ResetBoneDynamics(model->rootFrame);
}

}  // namespace

void UpdateModel(ModelObject* model, f32 dt)
{
    if (!model || !model->rootFrame || !model->motionSet)
        return;
    const MotionEntry* e = &model->motions[model->currentMotion];
    // The time before this step is kept for FirePoseCues.
    model->previousTime = model->time;
    model->time += e->speed * dt;

    bool ended = false;
    // Time is clamped to the entry's range, and the motion ends only when it passed the bound it
    // moves toward. With speed 1, end 30, time 29.5 and dt 1, time becomes 30.5, is clamped to 30
    // and ends.
    if (model->time < e->start) {
        model->time = e->start;
        ended = e->speed < 0.0f;
    }
    if (model->time > e->end) {
        model->time = e->end;
        ended = ended || e->speed > 0.0f;
    }
    // t is the clamped time before any end rule, so this update shows the end pose; a restarted
    // time takes effect through a reset or the next update.
    f32 t = model->time;
    bool reset = ended && ApplyEndRule(model);
    // The end rule may have switched motions.
    e = &model->motions[model->currentMotion];

    if (model->remainingBlend <= 0.0f || e->blendTime <= 0.0f) {
        ApplyAnimationSetAt(model->motionSet, t);
        model->remainingBlend = 0.0f;
    } else {
        // Blending runs from the pose at switchTime to t, weighted by the remaining fraction: with
        // blendTime 10, speed 2 and dt 1, the weight goes 1, 0.8, 0.6 and so on.
        CrossFadeAnimationSet(model->motionSet, t, model->switchTime, model->remainingBlend / e->blendTime);
        // A motion played backward fades out at the same rate as one played forward.
        model->remainingBlend -= std::fabs(e->speed) * dt;
    }
    if (reset)
        ResetPoseAndDynamics(model);
    // Layers of mode 2 and up read frame positions, so world matrices are brought up to date first
    // and again after the layers blend.
    UpdateFrameWorld(model->rootFrame);

    for (i32 i = 0; i < model->layerCount; ++i)
        if (model->layers[i] && model->layers[i]->set)
            UpdateLayer(model->layers[i], t, dt);
    UpdateFrameWorld(model->rootFrame);

    if (model->morphController) {
        // Cues come first so presets they pick are in place for the controller's update.
        FirePoseCues(model);
        UpdateMorphController(model->morphController, model, t);
    }
    if (model->materialAnimation)
        EvaluateMaterialAnimSet(model, t);
}

void SetModelMotion(ModelObject* model, i32 index)
{
    // The time being left is kept as the cross-fade's source.
    model->switchTime = model->time;
    model->currentMotion = ClampMotion(index);
    const MotionEntry& e = model->motions[model->currentMotion];
    model->remainingBlend = e.blendTime;
    model->time = e.speed > 0.0f ? e.start : e.end;
    // Unlike a reset during UpdateModel, this does no extra dynamics resets.
    if (e.reset == 1 && model->motionSet && model->rootFrame) {
        ApplyAnimationSetAt(model->motionSet, model->time);
        UpdateFrameWorld(model->rootFrame);
        ResetBoneDynamics(model->rootFrame);
    }
}

void SetModelMotionIfChanged(ModelObject* model, i32 index)
{
    // The index is compared before clamping, so an out-of-range index restarts the last motion
    // even when it is current.
    if (index != model->currentMotion)
        SetModelMotion(model, index);
}

void SetModelMorphPose(ModelObject* model, i32 pose)
{
    MorphControllerObject* controller = model->morphController;
    if (!controller)
        return;
    if (pose < 0)
        pose = 0;
    for (i32 i = 0; i < controller->setCount; ++i) {
        MorphSetObject* set = controller->sets[i];
        // Sets with too few poses keep theirs; a negative pose is treated as 0.
        if (set->poseCount > pose && set->currentPose != pose) {
            set->previousPose = set->currentPose;
            set->currentPose = pose;
        }
    }
}

f32 GetModelMotionParam(const ModelObject* model, i32 which, i32 motion)
{
    // which 0 to 4 picks speed, start, end, repeat count or next; any other gives -1.
    const MotionEntry& e = model->motions[ClampMotion(motion)];
    switch (which) {
    case 0:
        return e.speed;
    case 1:
        return e.start;
    case 2:
        return e.end;
    case 3:
        return static_cast<f32>(e.repeatCount);
    case 4:
        return static_cast<f32>(e.next);
    default:
        return -1.0f;
    }
}

f32 GetCurrentMotionParam(const ModelObject* model, i32 which)
{
    return GetModelMotionParam(model, which, model->currentMotion);
}
