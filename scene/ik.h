// Inverse kinematics: a frame with a chain length n turns its n ancestors so that it comes
// as close as it can to a target frame plus an offset. Cyclic coordinate descent in two
// passes (turns about each joint's x axis, then about its y axis) with per-joint limits.
#pragma once
#include "platform/math/types.h"

struct FrameObject;

constexpr i32 IK_MAX_CHAIN = 50;

// Post-order over the subtree: every frame below a model root with a chain length above 0
// and a resolved ikTarget is solved.
void SolveIkSubtree(FrameObject* frame);

// Moves g_WorkFrame1 to the goal (the target's position, or the effector's own when
// target is null, plus offset) and turns the effector's chain toward it. Chains longer
// than IK_MAX_CHAIN are solved as IK_MAX_CHAIN; a chain ends below the scene root.
void SolveCcdIk(FrameObject* effector, i32 chainLength, const D3DXVECTOR3& offset, FrameObject* target);
// SolveCcdIk, true when it ended with the world of the effector and of each of its
// (limited) chainLength ancestors current: what a world refresh of that frame would give
// it from its parent's world. False for a chain length of 0 or less.
bool SolveCcdIkChain(FrameObject* effector, i32 chainLength, const D3DXVECTOR3& offset, FrameObject* target);

// Turns joint by angle in its own axes and adds it to angles[k]; what the joint's limit
// cuts off is handed to the joint above (k - 1), up to the top of the chain.
void RotateChainJoint(FrameObject* joint, const D3DXVECTOR3& axis, double angles[], i32 pass, i32 k, double angle);

// Keeps an accumulated turn of a joint inside its limits (degrees; the pass about x uses
// the second components of angleMax and angleMin, the pass about y the first): the joint
// turns back by the excess and the excess is returned (0 when within the limits).
f32 ClampJointAngle(FrameObject* joint, const D3DXVECTOR3& axis, double* accumulated, i32 pass);

// The turn from direction a to direction b: axis = normalise(b x a), angle = minus the
// angle between them. Without an axis (a vanishing or opposite direction) the angle is 0.
void AngleBetweenAxes(const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* axis, f32* angle);

// The same turn within the plane of a pass: pass 0 drops the x components (a turn about
// x), pass 1 the y components (about y). The axis comes out along +x or +y, the sign in
// the angle.
void PlaneTurn(D3DXVECTOR3 from, D3DXVECTOR3 to, i32 pass, D3DXVECTOR3* axis, f32* angle);

// World refresh of joints[i] down to joints[0] (the effector); face-camera joints turn
// toward g_CameraFrame first. Null entries are skipped.
void PropagateIkChain(FrameObject* const joints[], i32 i);
