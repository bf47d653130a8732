#include "scene/ik.h"

#include <cmath>
#include <cstring>

#include "platform/math/vector.h"
#include "scene/frame_math.h"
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

// AngleBetweenAxes and PlaneTurn, inlined into the solver's step: passed between calls,
// three-float vectors go through memory in pieces that the processor cannot read back
// whole without stalling.
[[gnu::always_inline]] inline void TurnBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* axis,
                                               f32* angle)
{
    const D3DXVECTOR3 na = Normalize3(a), nb = Normalize3(b);
    const D3DXVECTOR3 turnAxis = Normalize3(Cross3(nb, na));
    f32 dot = Dot3(na, nb);
    dot = dot < -1.0f ? -1.0f : dot > 1.0f ? 1.0f : dot;
    // Without an axis (a vanishing or opposite direction) nothing can turn, so no angle is
    // counted either: the joint limits sum only turns that happened.
    // acos(1) is +0 (directions a rounding apart): no library call for it.
    *angle = Dot3(turnAxis, turnAxis) > 0.0f ? -(dot == 1.0f ? 0.0f : std::acos(dot)) : 0.0f;
    *axis = turnAxis;
}

[[gnu::always_inline]] inline void TurnInPlane(D3DXVECTOR3 from, D3DXVECTOR3 to, i32 pass, D3DXVECTOR3* axis,
                                               f32* angle)
{
    // Both directions lie in the pass's plane, so the axis is that plane's normal: give it
    // a positive sign and the angle the turn's.
    if (pass == 0) {
        from.x = to.x = 0.0f;
        TurnBetween(from, to, axis, angle);
        if (axis->x < 0.0f) {
            axis->x = -axis->x;
            *angle = -*angle;
        }
    } else {
        from.y = to.y = 0.0f;
        TurnBetween(from, to, axis, angle);
        if (axis->y < 0.0f) {
            axis->y = -axis->y;
            *angle = -*angle;
        }
    }
}

// ClampJointAngle, telling whether the joint turned back.
f32 ClampJoint(FrameObject* joint, const D3DXVECTOR3& axis, double* accumulated, i32 pass, bool* turned)
{
    *turned = false;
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
    *turned = RotateFrame(joint, axis, static_cast<f32>(back), ROTATE_IN_FRAME);
    *accumulated = limit;
    return static_cast<f32>(-back);
}

// Which worlds of a solve's joint list are current. A world refresh computes world from
// local and the parent's world: when neither changed since the joint's world was last
// made, it gives the same matrix again, and the solver leaves it out. Every new world of
// joints[j] takes a fresh stamp; madeFrom[j] is the stamp of the parent's world it was
// made from (NOT_MADE until the solve made it). The parent of joints[n] lies outside the
// chain and keeps its world through the solve. A joint that turns toward the camera in
// the refresh, or whose parent is not the next entry, is always refreshed.
struct JointWorlds {
    static constexpr u32 NOT_MADE = 0xFFFFFFFF;
    FrameObject* const* joints;
    i32 n;
    u32 next = 1;
    u32 stamp[IK_MAX_CHAIN + 1];
    u32 madeFrom[IK_MAX_CHAIN + 1];
    bool tracked[IK_MAX_CHAIN + 1];
    // The last turn that left joints[j] as it was (local and world to the bit), with the
    // stamps of its world and its parent's then: while they hold, the same turn would
    // leave it as it is again.
    struct KeptTurn {
        bool set;
        u32 stamp, parentStamp;
        D3DXVECTOR3 axis;
        f32 angle;
    };
    KeptTurn kept[IK_MAX_CHAIN + 1];

    JointWorlds(FrameObject* const* list, i32 count) : joints(list), n(count)
    {
        for (i32 j = 0; j <= n; ++j) {
            FrameObject* joint = joints[j];
            stamp[j] = 0;
            madeFrom[j] = NOT_MADE;
            kept[j].set = false;
            tracked[j] = joint && joint->parent && joint->parent != joint && !(joint->flags & FRAME_FLAG_FACE_CAMERA) &&
                         (j == n || joint->parent == joints[j + 1]);
        }
    }
    u32 ParentStamp(i32 j) const { return j == n ? 0 : stamp[j + 1]; }
    // joints[j]'s world was just made from its parent's current world.
    void Made(i32 j)
    {
        stamp[j] = next++;
        madeFrom[j] = tracked[j] ? ParentStamp(j) : NOT_MADE;
    }
    // joints[j] was turned from its parent's current world and its local and world came out
    // the same to the bit: it is current, and what was made from its world still holds.
    void Kept(i32 j, const D3DXVECTOR3& axis, f32 angle)
    {
        madeFrom[j] = ParentStamp(j);
        kept[j] = {true, stamp[j], ParentStamp(j), axis, angle};
    }
    bool KeepsPose(i32 j, const D3DXVECTOR3& axis, f32 angle) const
    {
        const KeptTurn& t = kept[j];
        return t.set && t.stamp == stamp[j] && t.parentStamp == ParentStamp(j) &&
               std::memcmp(&t.axis, &axis, sizeof axis) == 0 && std::memcmp(&t.angle, &angle, sizeof angle) == 0;
    }
    bool Current(i32 j) const { return tracked[j] && madeFrom[j] != NOT_MADE && madeFrom[j] == ParentStamp(j); }
    bool AllCurrent() const
    {
        for (i32 j = 0; j <= n; ++j)
            if (!Current(j))
                return false;
        return true;
    }
};

// The effector's position is the goal's, to the bit: both give the same point in any
// joint's axes, so the step's turn has no axis and no angle.
bool AtGoal(const FrameObject* effector, const FrameObject* goal)
{
    return std::memcmp(effector->world.m[3], goal->world.m[3], sizeof effector->world.m[3]) == 0;
}

// A step's turn depends only on the joint's world, the effector's and the goal's (which
// stays put through the solve): while neither world was made again since the joint's last
// step in this pass, the step finds the same turn, and it is taken from here. Chains that
// have reached their goal repeat such steps many times.
struct StepTurns {
    struct Turn {
        bool set;
        u32 jointStamp, effectorStamp;
        D3DXVECTOR3 axis;
        f32 angle;
    };
    Turn turns[IK_MAX_CHAIN + 1];
    explicit StepTurns(i32 n)
    {
        for (i32 j = 0; j <= n; ++j)
            turns[j].set = false;
    }
};

// RotateChainJoint, noting each joint that turned: chain[k] is joints[n - k].
void TurnChainJoint(FrameObject* joint, const D3DXVECTOR3& axis, double angles[], i32 pass, i32 k, double angle,
                    JointWorlds* worlds)
{
    // A turn by a rounding-size angle often leaves the joint as it was to the bit (a settled
    // chain takes dozens of them a solve): then nothing made from its world is stale, and
    // the same turn again, from the same worlds, is left out.
    const i32 j = worlds->n - k;
    const f32 turn = static_cast<f32>(angle);
    if (!worlds->tracked[j]) {
        if (RotateFrame(joint, axis, turn, ROTATE_IN_FRAME))
            worlds->Made(j);
    } else if (!worlds->KeepsPose(j, axis, turn)) {
        const D3DXMATRIX local = joint->local, world = joint->world;
        if (RotateFrame(joint, axis, turn, ROTATE_IN_FRAME)) {
            if (std::memcmp(&local, &joint->local, sizeof local) == 0 &&
                std::memcmp(&world, &joint->world, sizeof world) == 0)
                worlds->Kept(j, axis, turn);
            else
                worlds->Made(j);
        }
    }
    angles[k] += angle;
    bool turned;
    f32 excess = ClampJoint(joint, axis, &angles[k], pass, &turned);
    if (turned)
        worlds->Made(worlds->n - k);
    FrameObject* above = ParentBelowRoot(joint);
    if (excess != 0.0f && k >= 1 && above && above != g_SceneRoot)
        TurnChainJoint(above, axis, angles, pass, k - 1, excess, worlds);
}

// PropagateIkChain, leaving out the refreshes that would give the same worlds again.
void RefreshIkChain(JointWorlds* worlds, i32 i)
{
    FrameObject* const* joints = worlds->joints;
    for (i32 j = i; j >= 0; --j) {
        FrameObject* joint = joints[j];
        if (!joint || worlds->Current(j))
            continue;
        if (joint->flags & FRAME_FLAG_FACE_CAMERA)
            AimFrameAt(joint, g_CameraFrame);
        RefreshFrameWorld(joint);
        worlds->Made(j);
    }
}

}  // namespace

void AngleBetweenAxes(const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* axis, f32* angle)
{
    TurnBetween(a, b, axis, angle);
}

void PlaneTurn(D3DXVECTOR3 from, D3DXVECTOR3 to, i32 pass, D3DXVECTOR3* axis, f32* angle)
{
    TurnInPlane(from, to, pass, axis, angle);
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
    SolveCcdIkChain(effector, chainLength, offset, target);
}

bool SolveCcdIkChain(FrameObject* effector, i32 chainLength, const D3DXVECTOR3& offset, FrameObject* target)
{
    if (!effector || chainLength <= 0)
        return false;
    const i32 n = chainLength < IK_MAX_CHAIN ? chainLength : IK_MAX_CHAIN;

    FrameObject* goal = g_WorkFrame1;
    AssignWorldMatrix(goal, (target ? target : effector)->world);
    PlaceFrameIn(goal, g_SceneRoot, GetWorldPosition(goal) + offset);

    // Only the entries up to n are used: the rest are left as they are.
    FrameObject* chain[IK_MAX_CHAIN + 1];
    FrameObject* joints[IK_MAX_CHAIN + 1];
    double angles[PASS_COUNT][IK_MAX_CHAIN];
    for (i32 i = 0; i <= n; ++i)
        chain[i] = nullptr;
    FillChain(effector, n, chain);
    joints[0] = effector;
    for (i32 i = 1; i <= n; ++i)
        joints[i] = joints[i - 1] ? joints[i - 1]->parent : nullptr;
    for (double(&passAngles)[IK_MAX_CHAIN] : angles)
        for (i32 i = 0; i < n; ++i)
            passAngles[i] = 0.0;

    JointWorlds worlds(joints, n);
    for (i32 pass = 0; pass < PASS_COUNT; ++pass) {
        StepTurns steps(n);
        for (i32 iteration = 0; iteration < ITERATIONS; ++iteration) {
            for (i32 s = 0; s <= n; ++s) {
                for (i32 k = n - s; k >= 0; --k) {
                    FrameObject* joint = chain[k];
                    if (!joint || joint == g_SceneRoot)
                        break;
                    // With every world current and the effector on the goal, each step left
                    // finds no turn: nothing turns and no refresh has anything to do (the limits
                    // only hand an axis-less turn up the chain, which turns nothing either).
                    // Most chains the collision solver hands back to their ends end here.
                    const bool atGoal = AtGoal(effector, goal);
                    if (atGoal && worlds.AllCurrent())
                        return true;
                    StepTurns::Turn& turn = steps.turns[n - k];
                    if (atGoal) {
                        turn.axis = {0.0f, 0.0f, 0.0f};
                        turn.angle = 0.0f;
                        turn.set = true;
                        turn.jointStamp = worlds.stamp[n - k];
                        turn.effectorStamp = worlds.stamp[0];
                    } else if (!turn.set || turn.jointStamp != worlds.stamp[n - k] ||
                               turn.effectorStamp != worlds.stamp[0]) {
                        const D3DXMATRIX jointInverse = ReferenceInverse(joint);
                        TurnInPlane(PositionIn(effector, jointInverse), PositionIn(goal, jointInverse), pass,
                                    &turn.axis, &turn.angle);
                        turn.set = true;
                        turn.jointStamp = worlds.stamp[n - k];
                        turn.effectorStamp = worlds.stamp[0];
                    }
                    const D3DXVECTOR3 axis = turn.axis;
                    const f32 angle = turn.angle;
                    TurnChainJoint(joint, axis, angles[pass], pass, k, static_cast<double>(angle) / (n + 1),
                                   &worlds);
                    // Refreshes from the (k + 1)-th joint above the effector, not from the
                    // turned joint: in chains longer than two the joints between keep their
                    // old world until a later step reaches them, as the models were tuned.
                    RefreshIkChain(&worlds, k + 1);
                }
            }
        }
    }
    return worlds.AllCurrent();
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
    bool turned;
    return ClampJoint(joint, axis, accumulated, pass, &turned);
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
