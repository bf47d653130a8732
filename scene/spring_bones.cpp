#include "scene/spring_bones.h"

#include <cstdint>
#include <cstring>

#include "core/frame_clock.h"
#include "core/memory.h"
#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "scene/bone_collision.h"
#include "scene/bone_geometry.h"
#include "scene/frame_math.h"
#include "scene/bone_walk.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/ik.h"

namespace {

constexpr f32 MIN_POSE_OFFSET = 1e-4f;  // a bone shorter than this does not swing
constexpr f32 MAX_STEP = 1.0f;          // seconds; a longer frame is a hitch, not a step
constexpr f32 SHORT_STEP_RATIO = 5.0f;  // a frame this much shorter than the last restarts the bone
constexpr f32 SMOOTHING = 0.8f;
constexpr f32 GRAVITY_DIVISOR = 40.0f;
constexpr f32 CAPSULE_PATH_PULL = 1.05f;

f32 Length(const D3DXVECTOR3& v) { return D3DXVec3Length(&v); }

f32 Clamp(f32 v, f32 lo, f32 hi)
{
    v = v > hi ? hi : v;
    return v < lo ? lo : v;
}

// The frame's pose relative to its parent and to the scene root, from its world matrix.
void TakePose(FrameObject* frame, FrameObject* parent)
{
    D3DXMATRIX relative = frame->world * KeptReferenceInverse(parent);
    NormalizeFrameMatrix(&relative);
    frame->posePosition = {relative._41, relative._42, relative._43};
    frame->poseScale = GetFrameScale(frame);
    D3DXQuaternionRotationMatrix(&frame->poseRotation, &relative);
    frame->poseWorldPosition = GetWorldPosition(frame);
    D3DXMATRIX world = frame->world;
    NormalizeFrameMatrix(&world);
    D3DXQuaternionRotationMatrix(&frame->poseWorldRotation, &world);
}

// g_WorkFrame1 on the frame's animated pose relative to the scene root, keeping its own
// scale: what SetFrameQuaternion and SetFramePosition relative to the scene root give it,
// built at once (a mode-2 bone needs it twice a frame).
void PlaceWorkFrameOnPose(const FrameObject* frame)
{
    FrameObject* work = g_WorkFrame1;
    const D3DXVECTOR3 scale = GetFrameScale(work);
    D3DXMATRIX pose;
    D3DXMatrixRotationQuaternion(&pose, &frame->poseWorldRotation);
    const f32 keep[3] = {scale.x, scale.y, scale.z};
    for (int i = 0; i < 3; ++i) {
        D3DXVECTOR3 row = {pose.m[i][0], pose.m[i][1], pose.m[i][2]};
        f32 length = D3DXVec3Length(&row);
        for (int j = 0; j < 3; ++j)
            pose.m[i][j] = (length > 0.0f ? pose.m[i][j] / length : pose.m[i][j]) * keep[j];
    }
    pose._41 = frame->poseWorldPosition.x;
    pose._42 = frame->poseWorldPosition.y;
    pose._43 = frame->poseWorldPosition.z;
    AssignWorldMatrix(work, pose);
}

// Puts the frame at p relative to ref, moved toward ref's origin to at most limit from it.
void LimitDistance(FrameObject* frame, const FrameObject* ref, f32 limit)
{
    D3DXVECTOR3 p = GetPositionIn(frame, ref);
    f32 length = Length(p);
    if (length != 0.0f && limit < length)
        PlaceFrameIn(frame, ref, p * (limit / length));
}

void ResetBone(FrameObject* frame)
{
    FrameObject* parent = frame->parent;
    if (frame != g_SceneRoot && parent) {
        NormalizeFrameMatrix(&parent->world);
        frame->parentWorld = parent->world;
        if (frame->currentTrack) {
            PlaceFrameIn(frame, parent, frame->posePosition);
            SetFrameScale(frame, frame->poseScale);
            SetFrameQuaternion(frame, parent, frame->poseRotation);
        }
    }
    NormalizeFrameMatrix(&frame->parentWorld);
    RefreshFrameWorld(frame);

    D3DXVECTOR3 position = GetWorldPosition(frame);
    frame->springVelocity = {0.0f, 0.0f, 0.0f};
    frame->springPosition = frame->springPreviousPosition = frame->springSmoothedPosition = position;
    frame->collisionPoint = frame->collisionSegmentStart = position;
    frame->collisionAnchorPoint = frame->collisionSegmentEnd =
        GetWorldPosition(GetAncestorFrame(frame, frame->collisionDepth));
}

// The capsule's update after the frame's world refresh.
void MoveCapsule(FrameObject* f)
{
    D3DXVECTOR3 position = GetWorldPosition(f);
    // Pulls the velocity toward the line of the frame's path over the last two updates.
    D3DXVECTOR3 onPath;
    ClosestPointOnSegment(f->collisionPoint, f->collisionSegmentStart, position, &onPath, 1);
    f->springVelocity = f->springVelocity + (onPath - f->collisionPoint) * CAPSULE_PATH_PULL;
    f->collisionSegmentStart = f->collisionPoint;
    f->collisionSegmentEnd = f->collisionAnchorPoint;
    f->collisionPoint = position;
    f->collisionAnchorPoint = GetWorldPosition(GetAncestorFrame(f, f->collisionDepth));
}

// A chain bone the collision solver moved starts its next spring step at rest.
void ResetChainVelocity(FrameObject* f)
{
    if (f->chainMode != 0 && f->currentTrack && f->solverIndex >= 0)
        f->springVelocity = {0.0f, 0.0f, 0.0f};
}

}  // namespace

void UpdateBoneDynamics(FrameObject* root, i32 dynamicsOn, i32 collisionsOn)
{
    if (!root)
        return;
    // The springs take the plain frame time, never the fast-forwarded one.
    u32 fastForwardAllowed = g_FastForwardAllowed;
    g_FastForwardAllowed = 0;
    CapturePose(root);
    if (dynamicsOn == 1) {
        StepSpringSubtree(root);
        FollowAnimatedChains(root);
        RestoreChainPoses(root);
    }
    // The chain poses' walk refreshed every world, parents first, and afterwards moved only
    // the work frame the mode-2 chains are placed against.
    if (dynamicsOn == 1)
        VisitRefreshedPreOrder(root, g_WorkFrame1, MoveCapsule);
    else
        UpdateCollisionCapsules(root);
    if (collisionsOn == 1) {
        RunCollisionPassesOnRefreshed(root);
        // Its last walk refreshed every world of the subtree, parents first, and nothing
        // has moved since: the two refresh walks below give each frame the same matrices
        // again, unless the root's own refresh changes its world (a root that is its own
        // parent multiplies its world by its local again). That refresh is the first of
        // the walks; the rest follow only when it changed the world.
        const D3DXMATRIX world = root->world;
        RefreshFrameWorld(root);
        const bool same = std::memcmp(&world, &root->world, sizeof world) == 0;
        const bool velocities = dynamicsOn == 1;
        VisitPreOrder(root, [root, same, velocities](FrameObject* f) {
            if (f != root && !same)
                RefreshFrameWorld(f);
            if (velocities)
                ResetChainVelocity(f);
        });
        if (velocities && !same)
            RefreshWorldMatrices(root);
    } else {
        if (dynamicsOn == 1)
            ResetAnimatedChainVelocity(root);
        RefreshWorldMatrices(root);
    }
    g_FastForwardAllowed = fastForwardAllowed;
}

void ResetBoneDynamics(FrameObject* frame)
{
    if (frame)
        VisitPreOrder(frame, ResetBone);
}

void CapturePose(FrameObject* frame)
{
    VisitPreOrder(frame, [](FrameObject* f) {
        // The world first: a frame below an effector the inverse kinematics just turned
        // still holds the world of its parent's old pose.
        RefreshFrameWorld(f);
        if (f == g_SceneRoot || !f->parent) {
            f->posePosition = f->poseWorldPosition = {0.0f, 0.0f, 0.0f};
            f->poseScale = {1.0f, 1.0f, 1.0f};
            D3DXQuaternionIdentity(&f->poseRotation);
            D3DXQuaternionIdentity(&f->poseWorldRotation);
        } else {
            TakePose(f, f->parent);
        }
        f->previousWorldPosition = GetWorldPosition(f);
    });
}

void StepSpringSubtree(FrameObject* frame)
{
    VisitPreOrder(frame, [](FrameObject* f) {
        f->previousWorldPosition = GetWorldPosition(f);
        if (f->chainMode != 0 && Length(f->posePosition) > MIN_POSE_OFFSET) {
            StepSpringBone(f, 0);
        } else {
            f->springPosition = GetWorldPosition(f);
            f->springVelocity = {0.0f, 0.0f, 0.0f};
        }
        f->solverIndex = -1;
    });
}

void StepSpringBone(FrameObject* frame, i32 reset)
{
    f32 dt = GetFrameDelta();
    if (!frame->currentTrack)
        return;
    if (reset == 1 || frame->solverIndex >= 0 || !(dt <= MAX_STEP))
        dt = 0.0f;
    if (dt != 0.0f && frame->springLastDelta != 0.0f && dt < frame->springLastDelta / SHORT_STEP_RATIO) {
        dt = 0.0f;
        frame->springLastDelta = 0.0f;
        frame->springVelocity = {0.0f, 0.0f, 0.0f};
    } else if (dt != 0.0f) {
        frame->springLastDelta = dt;
    }
    if (dt == 0.0f) {
        PlaceFrameIn(frame, g_SceneRoot, frame->springPosition);
        return;
    }

    RefreshFrameWorld(frame, false);
    const D3DXVECTOR3 pose = frame->poseWorldPosition, simulated = frame->springPosition;
    D3DXVECTOR3 velocity = frame->springVelocity, smoothed = frame->springSmoothedPosition;
    // The bone lags behind its animated movement since the smoothed position.
    PlaceFrameIn(frame, g_SceneRoot, simulated + velocity - (pose - smoothed));
    smoothed = smoothed + (pose - smoothed) * SMOOTHING;
    velocity = velocity - (simulated - pose) * (frame->springStiffness * dt * dt);
    if (f32 speed = Length(velocity); speed > 0.0f)
        velocity = velocity - velocity * (frame->springDamping * dt / speed);
    velocity.y -= SumChainLength(frame) * dt / GRAVITY_DIVISOR;
    frame->springVelocity = velocity;
    frame->springSmoothedPosition = smoothed;

    if (frame->chainMode == 1 && frame->parent) {
        // Never longer than its animated offset from the parent.
        LimitDistance(frame, frame->parent, Length(frame->posePosition));
    } else if (frame->chainMode == 2) {
        // Never farther than followFactor from its animated position.
        PlaceWorkFrameOnPose(frame);
        LimitDistance(frame, g_WorkFrame1, frame->followFactor);
    }
    frame->springPreviousPosition = simulated;
    frame->springPosition = GetWorldPosition(frame);
}

void FollowAnimatedChains(FrameObject* frame)
{
    FrameObject* parent = frame->parent;
    if (parent) {
        NormalizeFrameMatrix(&parent->world);
        frame->parentWorld = parent->world;
    }
    AssignWorldMatrix(frame, frame->world);

    for (i32 i = 0; i < frame->childCount; ++i)
        FollowAnimatedChains(frame->children[i]);

    if (frame->chainMode != 1 || !parent)
        return;
    if (frame->currentTrack) {
        D3DXVECTOR3 p = GetPositionIn(frame, parent);
        PlaceFrameIn(frame, parent, frame->posePosition + (p - frame->posePosition) * frame->followFactor);
    }
    AssignWorldMatrix(g_WorkFrame2, frame->world);  // the simulated pose
    PlaceFrameIn(frame, parent, frame->posePosition);
    AimBoneAtPoint(frame, parent, g_WorkFrame2);
}

void AimBoneAtPoint(FrameObject* frame, FrameObject* parent, FrameObject* goal)
{
    // Turning the scene root would move the whole scene.
    if (!frame || !parent || !goal || parent == frame || parent == g_SceneRoot)
        return;

    // Every child's world is kept, however many there are.
    constexpr i32 INLINE_CHILDREN = 16;
    D3DXMATRIX inlineWorlds[INLINE_CHILDREN];
    D3DXMATRIX* childWorlds = inlineWorlds;
    const i32 childCount = frame->childCount;
    if (childCount > INLINE_CHILDREN) {
        if (static_cast<u64>(childCount) * sizeof(D3DXMATRIX) > UINT32_MAX - 64)
            return;
        childWorlds = static_cast<D3DXMATRIX*>(MemAlloc(static_cast<u32>(childCount * sizeof(D3DXMATRIX))));
        if (!childWorlds)
            return;
    }
    for (i32 i = 0; i < childCount; ++i)
        childWorlds[i] = frame->children[i]->world;
    const D3DXMATRIX parentWorld = parent->world;

    for (i32 pass = 0; pass < 2; ++pass) {
        D3DXVECTOR3 axis;
        f32 angle;
        // The second pass inverts the turned parent, whose world goes back afterwards: that
        // inverse is not kept in place of the posed one.
        const D3DXMATRIX parentInverse = pass == 0 ? KeptReferenceInverse(parent) : ReferenceInverse(parent);
        PlaneTurn(PositionIn(frame, parentInverse), PositionIn(goal, parentInverse), pass, &axis, &angle);
        // The bone's limits bound the axis as raw numbers: a limit of 0 removes that
        // component, one of magnitude 1 or more leaves a unit axis as it is.
        axis = {Clamp(axis.x, frame->angleMin.x, frame->angleMax.x),
                Clamp(axis.y, frame->angleMin.y, frame->angleMax.y),
                Clamp(axis.z, frame->angleMin.z, frame->angleMax.z)};
        RotateFrame(parent, axis, angle, ROTATE_IN_FRAME);
        double turned = angle;
        ClampJointAngle(parent, axis, &turned, pass);
        frame->parentWorld = parent->world;
        MultiplyMatrices(&frame->world, frame->local, frame->parentWorld);
    }

    // The parent goes back to its pose; the bone keeps the turned one in its local matrix.
    AssignWorldMatrix(parent, parentWorld);
    frame->parentWorld = parent->world;
    AssignWorldMatrix(frame, frame->world);

    // Only the orientation changes: the bone keeps its animated direction from the parent
    // at the length it had.
    if (frame->currentTrack) {
        f32 length = Length(GetPositionIn(frame, parent)), animated = Length(frame->posePosition);
        PlaceFrameIn(frame, parent, animated != 0.0f ? frame->posePosition * (length / animated) : frame->posePosition);
    }

    NormalizeFrameMatrix(&frame->world);
    for (i32 i = 0; i < childCount; ++i) {
        FrameObject* child = frame->children[i];
        child->parentWorld = frame->world;
        AssignWorldMatrix(child, childWorlds[i]);
    }
    if (childWorlds != inlineWorlds)
        MemFree(childWorlds);
}

void RestoreChainPoses(FrameObject* frame)
{
    VisitPreOrder(frame, [](FrameObject* f) {
        RefreshFrameWorld(f);
        FrameObject* parent = f->parent;
        if (f->chainMode == 0 || !parent)
            return;
        if (f->chainMode == 1) {
            PlaceFrameIn(f, parent, f->posePosition);
        } else if (f->chainMode == 2) {
            SetFrameQuaternion(f, g_SceneRoot, f->poseWorldRotation);
            // Never behind the parent along the animated z axis.
            PlaceWorkFrameOnPose(f);
            const D3DXMATRIX poseInverse = ReferenceInverse(g_WorkFrame1);
            D3DXVECTOR3 a = PositionIn(f, poseInverse), b = PositionIn(parent, poseInverse);
            if (b.z > a.z)
                a.z = b.z < 0.0f ? b.z : 0.0f;
            PlaceFrameIn(f, g_WorkFrame1, a);
        }
        RefreshFrameWorld(f);
    });
}

void UpdateCollisionCapsules(FrameObject* frame)
{
    VisitPreOrder(frame, [](FrameObject* f) {
        RefreshFrameWorld(f);
        MoveCapsule(f);
    });
}

void ResetAnimatedChainVelocity(FrameObject* frame)
{
    VisitPreOrder(frame, [](FrameObject* f) {
        RefreshFrameWorld(f);
        ResetChainVelocity(f);
    });
}

void RefreshWorldMatrices(FrameObject* frame)
{
    VisitPreOrder(frame, [](FrameObject* f) { RefreshFrameWorld(f); });
}

f32 SumChainLength(const FrameObject* frame)
{
    f32 sum = 0.0f;
    for (const FrameObject* f = frame; f && f->chainMode != 0; f = ParentBelowRoot(f))
        sum += f->segmentLength;
    return sum;
}
