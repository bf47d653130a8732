#include "scene/ik.h"

#include <cmath>

#include "platform/math/vector.h"
#include "scene/bone_walk.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"

namespace {

constexpr i32 PASS_COUNT = 2;  // about x, then about y
constexpr i32 ITERATIONS = 3;
// The limits' degrees to radians, with pi as the stored models were tuned with.
constexpr double LIMIT_TO_RADIANS = 3.1415927 / 180.0;

// The chain: chain[k] is the (n - k)-th ancestor of the effector. Filling stops after the
// top entry below the scene root; the entries under it stay null.
void FillChain(FrameObject* effector, i32 n, FrameObject* chain[])
{
    FrameObject* joint = effector->parent;
    for (i32 k = n - 1; k >= 0 && joint; --k) {
        chain[k] = joint;
        if (!joint->parent || joint->parent == g_SceneRoot || joint->parent == joint)
            break;
        joint = joint->parent;
    }
}

}  // namespace

void AngleBetweenAxes(const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* axis, f32* angle)
{
    D3DXVECTOR3 na, nb;
    D3DXVec3Normalize(&na, &a);
    D3DXVec3Normalize(&nb, &b);
    D3DXVec3Cross(axis, &nb, &na);
    D3DXVec3Normalize(axis, axis);
    f32 dot = D3DXVec3Dot(&na, &nb);
    dot = dot < -1.0f ? -1.0f : dot > 1.0f ? 1.0f : dot;
    // Without an axis (a vanishing or opposite direction) nothing can turn, so no angle is
    // counted either: the joint limits sum only turns that happened.
    *angle = D3DXVec3LengthSq(axis) > 0.0f ? -std::acos(dot) : 0.0f;
}

void PlaneTurn(D3DXVECTOR3 from, D3DXVECTOR3 to, i32 pass, D3DXVECTOR3* axis, f32* angle)
{
    (pass == 0 ? from.x : from.y) = 0.0f;
    (pass == 0 ? to.x : to.y) = 0.0f;
    AngleBetweenAxes(from, to, axis, angle);
    // Both directions lie in the pass's plane, so the axis is that plane's normal: give it
    // a positive sign and the angle the turn's.
    f32& normal = pass == 0 ? axis->x : axis->y;
    if (normal < 0.0f) {
        normal = -normal;
        *angle = -*angle;
    }
}

void SolveIkSubtree(FrameObject* frame)
{
    if (!frame)
        return;
    for (i32 i = 0; i < frame->childCount; ++i)
        SolveIkSubtree(frame->children[i]);
    // A chain whose target frame was never resolved would be solved toward the effector's
    // own position: it keeps its pose, so rounding is given no chance to turn it.
    if (frame == g_SceneRoot || frame->parent == g_SceneRoot || frame->ikChainLength <= 0 || !frame->ikTarget)
        return;
    SolveCcdIk(frame, frame->ikChainLength, frame->ikOffset, frame->ikTarget);
}

void SolveCcdIk(FrameObject* effector, i32 chainLength, const D3DXVECTOR3& offset, FrameObject* target)
{
    if (!effector || chainLength <= 0)
        return;
    const i32 n = chainLength < IK_MAX_CHAIN ? chainLength : IK_MAX_CHAIN;

    FrameObject* goal = g_WorkFrame1;
    AssignWorldMatrix(goal, (target ? target : effector)->world);
    PlaceFrameIn(goal, g_SceneRoot, GetWorldPosition(goal) + offset);

    FrameObject* chain[IK_MAX_CHAIN + 1] = {};
    FillChain(effector, n, chain);
    FrameObject* joints[IK_MAX_CHAIN + 1] = {effector};
    for (i32 i = 1; i <= n; ++i)
        joints[i] = joints[i - 1] ? joints[i - 1]->parent : nullptr;

    double angles[PASS_COUNT][IK_MAX_CHAIN] = {};
    for (i32 pass = 0; pass < PASS_COUNT; ++pass) {
        for (i32 iteration = 0; iteration < ITERATIONS; ++iteration) {
            for (i32 s = 0; s <= n; ++s) {
                for (i32 k = n - s; k >= 0; --k) {
                    FrameObject* joint = chain[k];
                    if (!joint || joint == g_SceneRoot)
                        break;
                    const D3DXMATRIX jointInverse = ReferenceInverse(joint);
                    D3DXVECTOR3 axis;
                    f32 angle;
                    PlaneTurn(PositionIn(effector, jointInverse), PositionIn(goal, jointInverse), pass, &axis, &angle);
                    RotateChainJoint(joint, axis, angles[pass], pass, k, static_cast<double>(angle) / (n + 1));
                    // Refreshes from the (k + 1)-th joint above the effector, not from the
                    // turned joint: in chains longer than two the joints between keep their
                    // old world until a later step reaches them, as the models were tuned.
                    PropagateIkChain(joints, k + 1);
                }
            }
        }
    }
}

void RotateChainJoint(FrameObject* joint, const D3DXVECTOR3& axis, double angles[], i32 pass, i32 k, double angle)
{
    RotateFrame(joint, axis, static_cast<f32>(angle), ROTATE_IN_FRAME);
    angles[k] += angle;
    f32 excess = ClampJointAngle(joint, axis, &angles[k], pass);
    FrameObject* above = ParentBelowRoot(joint);
    if (excess != 0.0f && k >= 1 && above && above != g_SceneRoot)
        RotateChainJoint(above, axis, angles, pass, k - 1, excess);
}

f32 ClampJointAngle(FrameObject* joint, const D3DXVECTOR3& axis, double* accumulated, i32 pass)
{
    double maximum = (pass == 0 ? joint->angleMax.y : joint->angleMax.x) * LIMIT_TO_RADIANS;
    double minimum = (pass == 0 ? joint->angleMin.y : joint->angleMin.x) * LIMIT_TO_RADIANS;
    double limit;
    if (*accumulated > maximum)
        limit = maximum;
    else if (*accumulated < minimum)
        limit = minimum;
    else
        return 0.0f;
    double back = limit - *accumulated;
    RotateFrame(joint, axis, static_cast<f32>(back), ROTATE_IN_FRAME);
    *accumulated = limit;
    return static_cast<f32>(-back);
}

void PropagateIkChain(FrameObject* const joints[], i32 i)
{
    for (i32 j = i; j >= 0; --j) {
        FrameObject* joint = joints[j];
        if (!joint)
            continue;
        if (joint->flags & FRAME_FLAG_FACE_CAMERA)
            AimFrameAt(joint, g_CameraFrame);
        RefreshFrameWorld(joint);
    }
}
