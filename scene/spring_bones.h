// Spring bones: frames marked as chain members (chainMode 1 or 2) swing after the animated
// body as points pulled toward their animated positions by a damped spring with gravity;
// the simulated point then turns the bone. The state lives in the frames.
#pragma once
#include "platform/math/types.h"

struct FrameObject;

// The per-frame pass over a model's subtree, after the model update, the world update and
// the inverse kinematics. The switches are the current motion's dynamics-on and
// collisions-on values, acted on when exactly 1. The capsules move in any case.
void UpdateBoneDynamics(FrameObject* root, i32 dynamicsOn, i32 collisionsOn);

// Rests the subtree on its animated pose: no velocity, simulated points and capsules on
// the current positions.
void ResetBoneDynamics(FrameObject* frame);

// The steps of UpdateBoneDynamics, each over a subtree.
void CapturePose(FrameObject* frame);
void StepSpringSubtree(FrameObject* frame);
// One spring step of one bone, with the frame time of GetFrameDelta. No step (the bone put
// at its simulated point) when reset is 1, after the collision solver moved it, after a
// hitch above a second or on a frame under a fifth of the last.
void StepSpringBone(FrameObject* frame, i32 reset);
void FollowAnimatedChains(FrameObject* frame);
void RestoreChainPoses(FrameObject* frame);
void UpdateCollisionCapsules(FrameObject* frame);
void ResetAnimatedChainVelocity(FrameObject* frame);
void RefreshWorldMatrices(FrameObject* frame);

// Turns frame so that its direction from parent points toward goal's position, keeping
// its animated offset; its children keep their world poses. Nothing for the scene root
// as parent.
void AimBoneAtPoint(FrameObject* frame, FrameObject* parent, FrameObject* goal);

// The segment lengths of the frame and of its ancestors while they are chain members.
f32 SumChainLength(const FrameObject* frame);
