#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/matrix.h"
#include "tests/scene/dynamics_fixture.h"

namespace {

using InverseKinematics = DynamicsTest;

constexpr f32 kDegree = 3.1415927f / 180.0f;

// A straight leg without animation: hip 20 up, knee and foot 10 below each other, and a
// target frame for the foot.
struct Leg {
    FrameObject* model;
    FrameObject* hip;
    FrameObject* knee;
    FrameObject* foot;
    FrameObject* target;
};

// A frame at offset from its parent, without a track.
FrameObject* Joint(FrameObject* parent, const D3DXVECTOR3& offset)
{
    FrameObject* joint = SceneTest::Make(parent);
    UpdateFrameWorld(joint);
    SetFramePosition(joint, parent, offset);
    return joint;
}

Leg MakeLeg(const D3DXVECTOR3& target)
{
    Leg leg;
    leg.model = SceneTest::Make();
    leg.hip = Joint(leg.model, {0, 20, 0});
    leg.knee = Joint(leg.hip, {0, -10, 0});
    leg.foot = Joint(leg.knee, {0, -10, 0});
    leg.target = SceneTest::Make(leg.model);
    SetFramePosition(leg.target, g_SceneRoot, target);
    leg.foot->ikChainLength = 2;
    leg.foot->ikTarget = leg.target;
    UpdateFrameWorld(g_SceneRoot);
    return leg;
}

void Solve()
{
    UpdateFrameWorld(g_SceneRoot);
    SolveIkSubtree(g_SceneRoot);
    UpdateFrameWorld(g_SceneRoot);
}

f32 KneeBendDegrees(const Leg& leg)
{
    D3DXVECTOR3 thigh = WorldPos(leg.knee) - WorldPos(leg.hip), shin = WorldPos(leg.foot) - WorldPos(leg.knee);
    f32 cosine = D3DXVec3Dot(&thigh, &shin) / (D3DXVec3Length(&thigh) * D3DXVec3Length(&shin));
    return std::acos(std::fmin(cosine, 1.0f)) / kDegree;
}

TEST_F(InverseKinematics, OneSolveFollowsTheTwoJointDescent)
{
    // Foot positions from a planar model of the descent (three rounds of steps of a third
    // of the missing angle: knee, hip, hip), worked out apart from the engine.
    struct Case {
        D3DXVECTOR3 target, foot;
    };
    const Case cases[] = {
        {{0, 1, 2}, {0, 0.13168f, 2.04840f}},
        {{0, 5, 8}, {0, 2.87406f, 9.02183f}},
        {{0, 1, -3}, {0, 0.29046f, -3.04332f}},
    };
    for (const Case& c : cases) {
        Leg leg = MakeLeg(c.target);
        Solve();
        ExpectVectorNear(WorldPos(leg.foot), c.foot, 2e-3f);
        EXPECT_NEAR(Distance(WorldPos(leg.hip), {0, 20, 0}), 0.0f, 1e-4f);
        ReleaseObject(leg.model);
    }
}

TEST_F(InverseKinematics, LegReachesAReachableTargetOverFrames)
{
    Leg leg = MakeLeg({0, 5, 8});
    f32 error = Distance(WorldPos(leg.foot), WorldPos(leg.target));
    for (int frame = 0; frame < 40; ++frame) {
        Solve();
        f32 now = Distance(WorldPos(leg.foot), WorldPos(leg.target));
        // Closer every frame, up to rounding once it is there.
        ASSERT_LE(now, error + 1e-3f) << "frame " << frame;
        error = now;
    }
    EXPECT_LT(error, 0.05f);
    // The bones keep their lengths.
    EXPECT_NEAR(Distance(WorldPos(leg.foot), WorldPos(leg.knee)), 10.0f, 1e-3f);
    EXPECT_NEAR(Distance(WorldPos(leg.knee), WorldPos(leg.hip)), 10.0f, 1e-3f);
}

TEST_F(InverseKinematics, KneeLimitHandsTheRestToTheHip)
{
    // The pass about x reads the second components, the pass about y the first.
    for (D3DXVECTOR3 target : {D3DXVECTOR3{0, 0, 30}, D3DXVECTOR3{0, 20, -100}, D3DXVECTOR3{20, 0, 30}}) {
        Leg leg = MakeLeg(target);
        leg.knee->angleMax = {0, 10, 180};
        leg.knee->angleMin = {0, -10, -180};
        Solve();
        EXPECT_NEAR(KneeBendDegrees(leg), 10.0f, 1e-2f);
        // Out of reach: the hip swings the leg far toward it.
        D3DXVECTOR3 leg1 = WorldPos(leg.foot) - WorldPos(leg.hip), toTarget = target - WorldPos(leg.hip);
        f32 cosine = D3DXVec3Dot(&leg1, &toTarget) / (D3DXVec3Length(&leg1) * D3DXVec3Length(&toTarget));
        EXPECT_GT(cosine, std::cos(60 * kDegree));
        ReleaseObject(leg.model);
    }
}

TEST_F(InverseKinematics, ClampJointAngleTurnsBackTheExcess)
{
    struct Case {
        i32 pass;
        double accumulated;
        f32 excess;
        double after;
    };
    // angleMax (5, 10, 99) and angleMin (-20, -30, -99) degrees.
    const Case cases[] = {
        {0, 0.5, static_cast<f32>(0.5 - 10 * kDegree), 10 * kDegree},
        {0, -1.0, static_cast<f32>(-1.0 + 30 * kDegree), -30 * kDegree},
        {0, 0.1, 0.0f, 0.1},
        {1, 0.5, static_cast<f32>(0.5 - 5 * kDegree), 5 * kDegree},
        {1, -0.3, 0.0f, -0.3},
    };
    for (const Case& c : cases) {
        FrameObject* joint = Make(Make());
        joint->angleMax = {5, 10, 99};
        joint->angleMin = {-20, -30, -99};
        RotateFrame(joint, {1, 0, 0}, static_cast<f32>(c.accumulated), ROTATE_IN_FRAME);
        double accumulated = c.accumulated;
        EXPECT_NEAR(ClampJointAngle(joint, {1, 0, 0}, &accumulated, c.pass), c.excess, 1e-6f);
        EXPECT_NEAR(accumulated, c.after, 1e-6);
        // The joint now stands at the clamped angle.
        D3DXMATRIX expected;
        D3DXMatrixRotationX(&expected, static_cast<f32>(c.after));
        ExpectMatrixNear(joint->local, expected, 1e-5f);
    }
}

TEST_F(InverseKinematics, ChainsThatMustNotMove)
{
    struct Case {
        const char* name;
        void (*arrange)(Leg&);
    };
    const Case cases[] = {
        {"target where the foot is", [](Leg& leg) { SetFramePosition(leg.target, g_SceneRoot, WorldPos(leg.foot)); }},
        {"no target resolved", [](Leg& leg) { leg.foot->ikTarget = nullptr; }},
        {"no chain", [](Leg& leg) { leg.foot->ikChainLength = 0; }},
        {"model root as effector",
         [](Leg& leg) {
             leg.foot->ikChainLength = 0;
             leg.model->ikChainLength = 2;
             leg.model->ikTarget = leg.target;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Leg leg = MakeLeg({0, 5, 8});
        c.arrange(leg);
        D3DXMATRIX hip = leg.hip->world, knee = leg.knee->world, model = leg.model->world;
        Solve();
        ExpectMatrixNear(leg.hip->world, hip, 1e-5f);
        ExpectMatrixNear(leg.knee->world, knee, 1e-5f);
        ExpectMatrixNear(leg.model->world, model, 1e-5f);
        ReleaseObject(leg.model);
    }
}

TEST_F(InverseKinematics, LongChainsStopBelowTheSceneRoot)
{
    // A chain of 80 asked of a leg three frames deep turns the model root at most.
    Leg leg = MakeLeg({5, 5, 8});
    leg.foot->ikChainLength = 80;
    f32 start = Distance(WorldPos(leg.foot), WorldPos(leg.target));
    for (int frame = 0; frame < 5; ++frame)
        Solve();
    ExpectMatrixNear(g_SceneRoot->world, MakeMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 0);
    ExpectMatrixNear(g_SceneRoot->local, MakeMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 0);
    EXPECT_LT(Distance(WorldPos(leg.foot), WorldPos(leg.target)), start - 2.0f);
    EXPECT_TRUE(IsSubtreeFinite(g_SceneRoot));

    // Fifty joints at most: the joints above them keep their pose.
    FrameObject* top = Make();
    FrameObject* bone = top;
    FrameObject* joints[60];
    for (int i = 0; i < 60; ++i)
        bone = joints[i] = Joint(bone, {0, -1, 0});
    FrameObject* target = Make();
    SetFramePosition(target, g_SceneRoot, 0, -30, 30);
    UpdateFrameWorld(g_SceneRoot);
    D3DXMATRIX above = joints[8]->world;
    SolveCcdIk(bone, 80, {0, 0, 0}, target);
    ExpectMatrixNear(joints[8]->world, above, 0);
    EXPECT_LT(joints[9]->local._22, 1.0f);
    EXPECT_TRUE(IsSubtreeFinite(g_SceneRoot));
}

TEST_F(InverseKinematics, JointsStayRigidThroughManyTurns)
{
    // The solvers turn one joint thousands of times in a frame: rounding must not build up
    // into a scale that moves the joint or skews it.
    FrameObject* joint = Joint(Make(), {1, 2, 3});
    u32 seed = 5;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        f32 angle = static_cast<f32>(seed >> 8) / 16777216.0f - 0.5f;
        RotateFrame(joint, i % 4 < 2 ? D3DXVECTOR3{1, 0, 0} : D3DXVECTOR3{0, 1, 0}, angle, ROTATE_IN_FRAME);
        RotateFrame(joint, i % 4 < 2 ? D3DXVECTOR3{1, 0, 0} : D3DXVECTOR3{0, 1, 0}, -angle * 0.5f, ROTATE_IN_FRAME);
    }
    ExpectVectorNear(Row(joint->local, 3), {1, 2, 3}, 1e-4f);
    D3DXVECTOR3 x = Row(joint->local, 0), y = Row(joint->local, 1), z = Row(joint->local, 2);
    EXPECT_NEAR(D3DXVec3Dot(&x, &y), 0.0f, 1e-4f);
    EXPECT_NEAR(D3DXVec3Dot(&y, &z), 0.0f, 1e-4f);
    ExpectVectorNear(GetFrameScale(joint), {1, 1, 1}, 1e-4f);

    // A scaled joint turns in place too.
    FrameObject* scaled = Joint(Make(), {1, 2, 3});
    SetFrameScale(scaled, 2, 2, 2);
    D3DXVECTOR3 position = WorldPos(scaled);
    RotateFrame(scaled, {0, 1, 0}, 0.5f, ROTATE_IN_FRAME);
    ExpectVectorNear(WorldPos(scaled), position, 1e-5f);
    ExpectVectorNear(GetFrameScale(scaled), {2, 2, 2}, 1e-5f);
}

TEST_F(InverseKinematics, PlaneTurnGivesAPositiveAxisAndASafeAngle)
{
    struct Case {
        D3DXVECTOR3 from, to;
        i32 pass;
        D3DXVECTOR3 axis;
        f32 angle;
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}, 0, {1, 0, 0}, -kDegree * 90},
        {{0, 1, 0}, {0, 0, 1}, 0, {1, 0, 0}, kDegree * 90},
        {{1, 5, 0}, {0, -2, 3}, 1, {0, 1, 0}, -kDegree * 90},
        {{0, 0, 1}, {0, 0, 2}, 0, {0, 0, 0}, 0},
        {{1, 0, 0}, {0, 1, 1}, 0, {0, 0, 0}, 0},   // no direction left in the plane
        {{0, 0, 1}, {0, 0, -1}, 0, {0, 0, 0}, 0},  // opposite: no axis to turn about
        {{0, 0, 0}, {0, 0, 0}, 1, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 axis;
        f32 angle;
        PlaneTurn(c.from, c.to, c.pass, &axis, &angle);
        ExpectVectorNear(axis, c.axis, 1e-6f);
        EXPECT_NEAR(angle, c.angle, 1e-5f);
    }
}

}  // namespace
