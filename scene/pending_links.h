// What the model code uses from work that has not landed yet (spring bones, material
// animation, the projection). app/object_release_stubs.cpp holds stand-ins until it does.
#pragma once
#include "platform/types.h"

struct FrameObject;
struct ModelObject;

// Rests the subtree's bone dynamics on its animated pose.
void ResetBoneDynamics(FrameObject* frame);
// Every material colour track of the model at t, or at its layer's time.
void EvaluateMaterialAnimSet(ModelObject* model, f32 t);
// The vertical field of view of the projection, radians.
extern f32 g_FieldOfView;
