// What the model code uses from work that has not landed yet (spring bones, the
// projection). app/object_release_stubs.cpp holds stand-ins until it does.
#pragma once
#include "platform/types.h"

struct FrameObject;

// Rests the subtree's bone dynamics on its animated pose.
void ResetBoneDynamics(FrameObject* frame);
// The vertical field of view of the projection, radians.
extern f32 g_FieldOfView;
