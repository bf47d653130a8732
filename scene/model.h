// A loaded model: its frame tree, motion timeline, animation layers and material colour
// animation. Only the fields the scene code reads so far; the model loader completes the
// record.
#pragma once
#include <cstddef>

#include "app/object.h"

struct AnimSetObject;
struct FrameObject;
struct MorphControllerObject;
struct MaterialAnimSetObject;

// One animation set blended over the motion.
struct AnimLayer {
    AnimSetObject* set;  // null: the layer does nothing
    f32 weight;  // 0..1
    i32 mode;  // 0 follows the model's time, 1 its own, 2 and up steered by the camera
    f32 minimumTime;
    f32 maximumTime;
    i32 runFlag;
    FrameObject* target;  // null: g_SceneRoot
    i32 centreFlag;
};

struct ModelObject {
    ObjectHeader header;  // the reference count is not used for models
    AnimSetObject* motionSet;  // may be null
    FrameObject* rootFrame;  // a child of g_SceneRoot
    MorphControllerObject* morphController;
    MaterialAnimSetObject* materialAnimation;  // null without material tracks
    AnimLayer** layers;  // one separately allocated layer per entry
    i32 layerCount;
};
static_assert(offsetof(ModelObject, header) == 0);
