/*
 * Tests the spring-bone simulation at three levels. Whole rigs run frame by frame under gravity
 * and sudden moves of the model. Single calls to StepSpringBone check its time-step guards and one
 * step's arithmetic. Separate tests cover ResetBoneDynamics, the switches of UpdateBoneDynamics,
 * and AimBoneAtPoint's turn and limits. Each rig is built from the DynamicsTest fixture's Bone and
 * Chain, and ResetBoneDynamics runs after the per-bone settings, with CapturePose before any
 * single step, so that every spring starts on its pose.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/matrix.h"
#include "tests/scene/dynamics_fixture.h"

namespace {

using SpringBones = DynamicsTest;

// One 60th of a second, so 600 frames are ten seconds of simulation.
constexpr f32 kFrame = 1.0f / 60.0f;

// A ponytail of three 5-unit members sticking out backward (+z) from a head 100 up.
struct Ponytail {
    FrameObject* model;
    FrameObject* head;
    FrameObject* tip;
};

Ponytail MakePonytail(DynamicsTest& t, f32 stiffness)
{
    Ponytail p;
    p.model = SceneTest::Make();
    p.head = t.Bone(p.model, {0, 100, 0});
    p.tip = t.Chain(p.head, 3, {0, 0, 5}, 1);
    // The walk goes up from the tip and stops at the head, so only the three chain members get the
    // stiffness and the head keeps following its animation.
    for (FrameObject* b = p.tip; b != p.head; b = b->parent)
        b->springStiffness = stiffness;
    ResetBoneDynamics(p.model);
    return p;
}

TEST_F(SpringBones, ChainSettlesUnderGravityAndSwingsBackAfterAJerk)
{
    // A stiffer spring than the default, so that the chain settles within seconds.
    Ponytail p = MakePonytail(*this, 50.0f);
    // Measuring the tip from the head removes the head's own movement, so only the tail's swing
    // and hang are left.
    auto tipFromHead = [&] { return WorldPos(p.tip) - WorldPos(p.head); };

    // The first ten seconds are left to settle; the next five seconds record the lowest and
    // highest tip height.
    for (int f = 0; f < 600; ++f)
        RunFrame(p.model, kFrame);
    f32 low = 1e9f, high = -1e9f;
    for (int f = 0; f < 300; ++f) {
        RunFrame(p.model, kFrame);
        D3DXVECTOR3 tip = tipFromHead();
        low = std::fmin(low, tip.y);
        high = std::fmax(high, tip.y);
        // Gravity acts only in y and nothing pushes sideways, so the tip's x is expected to stay
        // exactly zero.
        EXPECT_EQ(tip.x, 0.0f);
    }
    // Hangs below its animated line, and only trembles there.
    EXPECT_LT(high, -0.5f);
    EXPECT_GT(low, -5.0f);
    EXPECT_LT(high - low, 0.6f);

    // The head jumps sideways: the tail swings out, always within its length of the head,
    // and comes back to hang as before.
    SetFramePosition(p.model, g_SceneRoot, 3, 0, 0);
    // The widest swing is taken only over the first 120 frames (two seconds) after the jump; the
    // later frames check that it comes back.
    f32 widest = 0.0f;
    for (int f = 0; f < 900; ++f) {
        RunFrame(p.model, kFrame);
        D3DXVECTOR3 tip = tipFromHead();
        if (f < 120)
            widest = std::fmax(widest, std::fabs(tip.x));
        // 15 is the three 5-unit members end to end, so the tip may never get farther than the
        // chain's full length from the head.
        ASSERT_LE(D3DXVec3Length(&tip), 15.0f + 1e-3f) << "frame " << f;
        ASSERT_TRUE(IsSubtreeFinite(g_SceneRoot)) << "frame " << f;
    }
    EXPECT_GT(widest, 2.0f);
    D3DXVECTOR3 tip = tipFromHead();
    // After fifteen seconds the tail hangs straight behind the head again, in the same height band
    // as before the jump.
    EXPECT_LT(std::fabs(tip.x), 0.3f);
    EXPECT_LT(tip.y, -0.5f);
    EXPECT_GT(tip.y, -5.0f);
}

TEST_F(SpringBones, MembersStayWithinTheirChainModeLimits)
{
    FrameObject* model = Make();
    FrameObject* head = Bone(model, {0, 50, 0});
    // The last argument of Chain is the chain mode, so tip1 heads a mode-1 chain and tip2 a mode-2
    // chain.
    FrameObject* tip1 = Chain(head, 4, {0, -2, 4}, 1);
    FrameObject* tip2 = Chain(head, 4, {1, -4, 1}, 2);
    for (FrameObject* b = tip2; b != head; b = b->parent)
        b->followFactor = 1.5f;
    ResetBoneDynamics(model);

    u32 seed = 12345;
    // The top 24 bits of the state, divided by 2^24, give a value in [0, 1); subtracting 0.5
    // centres it on zero.
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<f32>(seed >> 8) / 16777216.0f - 0.5f;
    };
    for (int f = 0; f < 300; ++f) {
        // Every seventh frame the model jumps to a random point within 10 of the origin on each
        // axis.
        if (f % 7 == 0)
            SetFramePosition(model, g_SceneRoot, random() * 20, random() * 20, random() * 20);
        RunFrame(model, kFrame, 1, 0);
        for (FrameObject* b = tip1; b != head; b = b->parent)
            ASSERT_LE(Distance(b->springPosition, b->parent->springPosition), D3DXVec3Length(&b->posePosition) + 1e-3f);
        for (FrameObject* b = tip2; b != head; b = b->parent)
            ASSERT_LE(Distance(b->springPosition, b->poseWorldPosition), 1.5f + 1e-3f);
    }
    EXPECT_TRUE(IsSubtreeFinite(g_SceneRoot));
}

// One mode-2 bone far from any limit, on its pose, with a known simulation state.
struct SingleBone {
    FrameObject* model;
    FrameObject* bone;
};

SingleBone MakeSingleBone(DynamicsTest& t)
{
    SingleBone s;
    s.model = SceneTest::Make();
    s.bone = t.Bone(s.model, {0, 0, 5}, 2);
    // A follow factor of 1000 keeps the mode-2 limit out of reach. The spring state is set after
    // the reset and the pose capture, so the bone starts away from its pose at (0, 0, 5).
    s.bone->followFactor = 1000.0f;
    ResetBoneDynamics(s.model);
    CapturePose(s.model);
    s.bone->springPosition = {3, 4, 5};
    s.bone->springVelocity = {0.5f, 0, 0};
    return s;
}

TEST_F(SpringBones, TimeStepGuardsHoldTheBoneAtItsSimulatedPoint)
{
    struct Case {
        const char* name;
        f32 dt, lastDelta;
        i32 reset, solverIndex;
        bool advances;
        f32 lastDeltaAfter;
        bool velocityCleared;
    };
    // 0.003 is below a fifth of the last step, 0.02 / 5 = 0.004, so the step clears the velocity
    // and sets springLastDelta to 0. A 1.5-second hitch is skipped but keeps its last delta. A
    // previous delta of 0 counts as a first step and advances.
    const Case cases[] = {
        {"plain step", 0.02f, 0.02f, 0, -1, true, 0.02f, false},
        {"first step", 0.02f, 0.0f, 0, -1, true, 0.02f, false},
        {"hitch above a second", 1.5f, 0.02f, 0, -1, false, 0.02f, false},
        {"a fifth of the last", 0.003f, 0.02f, 0, -1, false, 0.0f, true},
        {"reset", 0.02f, 0.02f, 1, -1, false, 0.02f, false},
        {"moved by the collision solver", 0.02f, 0.02f, 0, 0, false, 0.02f, false},
        {"no frame time", 0.0f, 0.02f, 0, -1, false, 0.02f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SingleBone s = MakeSingleBone(*this);
        s.bone->springLastDelta = c.lastDelta;
        s.bone->solverIndex = c.solverIndex;
        g_FrameDelta = c.dt;
        StepSpringBone(s.bone, c.reset);

        EXPECT_FLOAT_EQ(s.bone->springLastDelta, c.lastDeltaAfter);
        if (c.advances) {
            EXPECT_NE(s.bone->springVelocity.x, 0.5f);
            ExpectVectorNear(s.bone->springPreviousPosition, {3, 4, 5});
        } else {
            // A bone that does not advance is still placed at its simulated point (3, 4, 5), not
            // at its pose (0, 0, 5).
            ExpectVectorNear(WorldPos(s.bone), {3, 4, 5}, 1e-4f);
            ExpectVectorNear(s.bone->springPosition, {3, 4, 5});
            ExpectVectorNear(s.bone->springVelocity,
                             c.velocityCleared ? D3DXVECTOR3{0, 0, 0} : D3DXVECTOR3{0.5f, 0, 0});
        }
    }
}

// One step by the numbers: the pose moved by D = (1, 0, 0) since the smoothed point was
// taken, so the bone goes to S + V - D; the spring pulls V by (S - P) k dt^2, damping takes
// d dt off its length, and gravity 5 dt / 40 off its height.
TEST_F(SpringBones, OneStepMovesByTheVelocityAndUpdatesItByTheNumbers)
{
    SingleBone s = MakeSingleBone(*this);  // S (3, 4, 5), V (0.5, 0, 0), M (0, 0, 5)
    s.bone->springStiffness = 50.0f;
    s.bone->springDamping = 2.0f;
    // The model moves by (1, 0, 0) after the pose was captured, so the new pose P is (1, 0, 5).
    // The smoothed point is still at (0, 0, 5), which gives D = (1, 0, 0).
    SetFramePosition(s.model, g_SceneRoot, 1, 0, 0);
    UpdateFrameWorld(s.model);
    CapturePose(s.model);  // P (1, 0, 5)
    g_FrameDelta = 0.02;
    StepSpringBone(s.bone, 0);

    // V = (0.5, 0, 0) - (2, 4, 0) x 50 x 0.0004 = (0.46, -0.08, 0); then less 0.04 of its
    // length along itself; then y less 0.0025.
    ExpectVectorNear(s.bone->springVelocity, {0.4205915f, -0.0756464f, 0}, 1e-6f);
    // 2.5 = 3 + 0.5 - 1: the move uses the velocity from before this step's update, minus D.
    ExpectVectorNear(s.bone->springPosition, {2.5f, 4, 5}, 1e-5f);
    ExpectVectorNear(WorldPos(s.bone), {2.5f, 4, 5}, 1e-5f);
    ExpectVectorNear(s.bone->springPreviousPosition, {3, 4, 5});
    // The smoothed point goes from (0, 0, 5) to 0.8 of the way toward P.
    ExpectVectorNear(s.bone->springSmoothedPosition, {0.8f, 0, 5}, 1e-6f);
}

TEST_F(SpringBones, AfterAShortFrameTheNextStepStartsFresh)
{
    SingleBone s = MakeSingleBone(*this);
    s.bone->springLastDelta = 0.02f;
    g_FrameDelta = 0.003;
    // The first short step zeroes springLastDelta. The second step then sees 0, advances like a
    // first step from (3, 4, 5), and records 0.003.
    StepSpringBone(s.bone, 0);
    g_FrameDelta = 0.003;
    StepSpringBone(s.bone, 0);
    EXPECT_FLOAT_EQ(s.bone->springLastDelta, 0.003f);
    ExpectVectorNear(s.bone->springPreviousPosition, {3, 4, 5});
}

TEST_F(SpringBones, BoneWithoutTrackIsLeftAlone)
{
    FrameObject* model = Make();
    // This bone is made with Make rather than the fixture's Bone, and its chain mode is set by
    // hand afterwards.
    FrameObject* bone = Make(model);
    SetFramePosition(bone, model, 0, 0, 5);
    bone->chainMode = 1;
    ResetBoneDynamics(model);
    D3DXMATRIX local = bone->local;
    bone->springPosition = {7, 7, 7};
    g_FrameDelta = 0.02;
    StepSpringBone(bone, 0);
    // A tolerance of 0 requires the local matrix to be left bit for bit.
    ExpectMatrixNear(bone->local, local, 0);
    EXPECT_EQ(bone->springLastDelta, 0.0f);

    // Nor does the whole pass swing it while its head moves about.
    for (int f = 0; f < 30; ++f) {
        SetFramePosition(model, g_SceneRoot, f * 0.5f, 0, 0);
        RunFrame(model, kFrame);
        // The model moves half a unit each frame, while the bone stays at (0, 0, 5) in the model's
        // space.
        ExpectVectorNear(GetFramePosition(bone, model), {0, 0, 5}, 1e-4f);
    }
}

TEST_F(SpringBones, GravityGrowsWithTheChainLengthAbove)
{
    FrameObject* model = Make();
    FrameObject* tip = Chain(Make(model), 3, {0, 0, 10}, 1);
    ResetBoneDynamics(model);
    CapturePose(model);
    g_FrameDelta = 0.02;
    StepSpringBone(tip, 0);
    // At rest on its pose: neither spring nor damping acts, only 30 x dt / 40 of gravity.
    ExpectVectorNear(tip->springVelocity, {0, -30 * 0.02f / 40, 0}, 1e-7f);
    // A member's chain length adds its own length to those of the members above it, so the three
    // 10-unit members give 10, 20 and 30. The model is not a member and gives 0.
    EXPECT_FLOAT_EQ(SumChainLength(tip), 30.0f);
    EXPECT_FLOAT_EQ(SumChainLength(tip->parent->parent), 10.0f);
    EXPECT_FLOAT_EQ(SumChainLength(model), 0.0f);
}

TEST_F(SpringBones, FirstStepAfterResetLagsBehindTheAnimatedMove)
{
    SingleBone s = MakeSingleBone(*this);
    // The reset zeroes the velocity and puts S on the pose, (0, 0, 5). The move makes D = (2, -1,
    // 3), so the bone lands at S - D = (-2, 1, 2).
    ResetBoneDynamics(s.model);
    D3DXVECTOR3 before = WorldPos(s.bone);
    SetFramePosition(s.model, g_SceneRoot, 2, -1, 3);
    UpdateFrameWorld(s.model);
    CapturePose(s.model);
    g_FrameDelta = 0.02;
    StepSpringBone(s.bone, 0);
    ExpectVectorNear(s.bone->springPosition, before - D3DXVECTOR3{2, -1, 3}, 1e-4f);
}

TEST_F(SpringBones, FastForwardDoesNotReachTheSprings)
{
    SingleBone s = MakeSingleBone(*this);
    g_FrameDelta = 0.2;  // eight times as much would be a hitch
    g_FastForward = 1;
    g_FastForwardAllowed = 1;
    // With fast-forward on, the springs still step with 0.2 and record it, and the fast-forward
    // flag is left as it was.
    UpdateBoneDynamics(s.model, 1, 0);
    EXPECT_FLOAT_EQ(s.bone->springLastDelta, 0.2f);
    EXPECT_EQ(g_FastForwardAllowed, 1u);
}

TEST_F(SpringBones, SwitchesOffKeepTheSpringsButMoveTheCapsules)
{
    SingleBone s = MakeSingleBone(*this);
    D3DXVECTOR3 point = WorldPos(s.bone);
    SetFramePosition(s.model, g_SceneRoot, 0, 4, 0);
    UpdateFrameWorld(s.model);
    g_FrameDelta = 0.02;
    // With the second switch at 0, the spring point and springLastDelta stay as they were. The
    // collision segment starts at the old point, and the collision point and the bone move with
    // the model by (0, 4, 0).
    UpdateBoneDynamics(s.model, 0, 0);
    ExpectVectorNear(s.bone->springPosition, {3, 4, 5});
    EXPECT_EQ(s.bone->springLastDelta, 0.0f);
    ExpectVectorNear(s.bone->collisionSegmentStart, point);
    ExpectVectorNear(s.bone->collisionPoint, point + D3DXVECTOR3{0, 4, 0});
    ExpectVectorNear(WorldPos(s.bone), point + D3DXVECTOR3{0, 4, 0});
}

TEST_F(SpringBones, ResetPutsTheBonesBackOnTheirPoseAtRest)
{
    FrameObject* model = Make();
    FrameObject* tip = Chain(Make(model), 2, {0, 0, 5}, 1);
    // The tip is disturbed in depth, rotation, offset and velocity, so the reset has all of these
    // to undo.
    tip->collisionDepth = 2;
    RotateFrame(tip, {1, 0, 0}, 0.7f, ROTATE_IN_FRAME);
    SetFramePosition(tip, tip->parent, 1, 2, 3);
    tip->springVelocity = {1, 2, 3};
    ResetBoneDynamics(model);

    // Only the pose offset of 5 along z is left: the rotation and the (1, 2, 3) offset are gone.
    ExpectMatrixNear(tip->local, MakeMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}), 1e-5f);
    D3DXVECTOR3 position = WorldPos(tip);
    ExpectVectorNear(position, {0, 0, 10});
    ExpectVectorNear(tip->springVelocity, {0, 0, 0});
    for (const D3DXVECTOR3& v : {tip->springPosition, tip->springPreviousPosition, tip->springSmoothedPosition,
                                 tip->collisionPoint, tip->collisionSegmentStart})
        ExpectVectorNear(v, position);
    // The anchor and the segment end are taken from the frame two levels above the tip, the first
    // member of the chain.
    ExpectVectorNear(tip->collisionAnchorPoint, WorldPos(tip->parent->parent));
    ExpectVectorNear(tip->collisionSegmentEnd, WorldPos(tip->parent->parent));
}

// A bone 5 along z from its parent, with many children.
struct AimRig {
    FrameObject* parent;
    FrameObject* bone;
    FrameObject* goal;
};

AimRig MakeAimRig(DynamicsTest& t, i32 children)
{
    AimRig r;
    r.parent = t.Bone(SceneTest::Make(), {0, 10, 0});
    r.bone = t.Bone(r.parent, {0, 0, 5});
    for (i32 i = 0; i < children; ++i)
        t.Bone(r.bone, {static_cast<f32>(i % 7), 1, static_cast<f32>(i / 7)});
    r.goal = SceneTest::Make();
    SetFramePosition(r.goal, g_SceneRoot, 0, 5, 5);  // 45 degrees down from the bone's line
    return r;
}

TEST_F(SpringBones, AimingTurnsTheBoneAndKeepsEveryChildWhereItWas)
{
    AimRig r = MakeAimRig(*this, 120);
    D3DXMATRIX parentWorld = r.parent->world;
    D3DXVECTOR3 position = WorldPos(r.bone);
    D3DXMATRIX childWorlds[120];
    for (int i = 0; i < 120; ++i)
        childWorlds[i] = r.bone->children[i]->world;

    // The goal direction is measured from the parent at (0, 10, 0): (0, -5, 5), normalised to (0,
    // -0.7071, 0.7071). From the bone at (0, 10, 5) it would point straight down.
    AimBoneAtPoint(r.bone, r.parent, r.goal);

    // Only the bone turns. The parent's world is unchanged, and every child's world is restored
    // within 1e-4.
    ExpectMatrixNear(r.parent->world, parentWorld, 1e-5f);
    ExpectVectorNear(WorldPos(r.bone), position, 1e-4f);
    // The bone's z axis (the third row of its world matrix) along the goal's direction.
    ExpectVectorNear(Row(r.bone->world, 2), {0, -0.70710677f, 0.70710677f}, 1e-4f);
    for (int i = 0; i < 120; ++i)
        ExpectMatrixNear(r.bone->children[i]->world, childWorlds[i], 1e-4f);
}

TEST_F(SpringBones, AimingLimitsActOnTheAxisAndNeverOnTheSceneRoot)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 axisMin, axisMax;
        bool viaRoot;
        bool turns;
    };
    // Turning toward the goal is a turn about x, so a limit of 0 on x leaves the bone on its line.
    // A limit of 0.5 still turns it fully. With the scene root as parent the bone does not turn.
    const Case cases[] = {
        {"default limits", {-180, -180, -180}, {180, 180, 180}, false, true},
        {"a limit of 0 removes the x component", {0, -180, -180}, {0, 180, 180}, false, false},
        {"a limit below 1 keeps the direction", {-0.5f, -180, -180}, {0.5f, 180, 180}, false, true},
        {"the scene root as parent", {-180, -180, -180}, {180, 180, 180}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AimRig r = MakeAimRig(*this, 0);
        r.bone->angleMin = c.axisMin;
        r.bone->angleMax = c.axisMax;
        FrameObject* parent = r.parent;
        if (c.viaRoot) {
            // The bone is moved under the scene root and placed back at its world point (0, 10,
            // 5).
            AddChildFrame(g_SceneRoot, r.bone);
            SetFramePosition(r.bone, g_SceneRoot, 0, 10, 5);
            parent = g_SceneRoot;
        }
        AimBoneAtPoint(r.bone, parent, r.goal);
        if (c.turns)
            ExpectVectorNear(Row(r.bone->world, 2), {0, -0.70710677f, 0.70710677f}, 1e-4f);
        else
            ExpectVectorNear(Row(r.bone->world, 2), {0, 0, 1}, 1e-5f);
        // A tolerance of 0 requires the scene root's world to stay exactly identity in every case.
        ExpectMatrixNear(g_SceneRoot->world, MakeMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 0);
    }
}

}  // namespace
