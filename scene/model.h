// A loaded model: its frame tree, motion timeline, animation layers, morphs, material colour
// animation, the 256-entry motion table and the trailer's cues and captions. Every motion
// is a time range of the one motion set; UpdateModel advances the time and applies the
// table's end rules once a frame.
#pragma once
#include <cstddef>

#include "core/object.h"
#include "scene/motion_table.h"
#include "scene/scene_release.h"

struct AnimSetObject;
struct FrameObject;
struct MorphControllerObject;
struct MaterialAnimSetObject;
struct PosePreset;

constexpr i32 POSE_CUE_GROUPS = 10;

// One animation set blended over the motion.
struct AnimLayer {
    AnimSetObject* set;  // null: the layer does nothing
    f32 weight;          // 0..1
    i32 mode;            // 0 follows the model's time, 1 its own, 2 and up steered by the camera
    f32 minimumTime;
    f32 maximumTime;
    i32 runFlag;
    FrameObject* target;  // null: g_SceneRoot
    i32 centreFlag;
};

struct ModelObject {
    ObjectHeader header;       // the reference count is not used for models
    AnimSetObject* motionSet;  // may be null
    FrameObject* rootFrame;    // a child of g_SceneRoot
    MorphControllerObject* morphController;
    MaterialAnimSetObject* materialAnimation;  // null without material tracks
    AnimLayer** layers;                        // one separately allocated layer per entry
    i32 layerCount;
    i32 currentMotion;   // 0..255
    f32 time;            // on the motion set's time axis
    f32 previousTime;    // before the last update
    f32 remainingBlend;  // cross-fade still to run, in time units
    f32 switchTime;      // the time when the current motion was chosen
    i32 repeatCounter;
    i32 randomCounter;
    MotionEntry motions[MOTION_TABLE_SIZE];
    i32 poseCueCounts[POSE_CUE_GROUPS];
    PoseCue* poseCues[POSE_CUE_GROUPS];
    i32 captionCount;
    CaptionEntry* captions;
    i32 cameraCueCount;
    CameraCue* cameraCues;
};
static_assert(offsetof(ModelObject, header) == 0);

// One frame of the model; dt in seconds, 0 to pose without advancing. Nothing without a
// root frame and a motion set.
void UpdateModel(ModelObject* model, f32 dt);
// Chooses a motion (index clamped to 0..255) and starts its cross-fade.
void SetModelMotion(ModelObject* model, i32 index);
void SetModelMotionIfChanged(ModelObject* model, i32 index);
// Every morph set with more poses than pose (negative counts as 0) takes it; a set whose
// pose changes keeps the old one as its previous pose, so that it cross-fades.
void SetModelMorphPose(ModelObject* model, i32 pose);
// The preset's poses go, in order, to the controller's morph sets of the preset's group; a
// set whose pose changes keeps the old one as its previous pose.
void ApplyPosePreset(MorphControllerObject* controller, const PosePreset& preset);
// which: 0 speed, 1 start, 2 end, 3 repeat count, 4 next motion; anything else -1. The
// motion index is clamped to the table.
f32 GetModelMotionParam(const ModelObject* model, i32 which, i32 motion);
f32 GetCurrentMotionParam(const ModelObject* model, i32 which);
