#include <gtest/gtest.h>

#include <cmath>

#include "scene/bone_collision.h"
#include "scene/bone_geometry.h"
#include "tests/scene/dynamics_fixture.h"

namespace {

using BoneCollision = DynamicsTest;

constexpr f32 kFrame = 1.0f / 60.0f;

// Distance from p to the segment [a, b].
f32 SegmentDistance(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 nearest;
    ClosestPointOnSegment(p, a, b, &nearest, 0);
    return Distance(p, nearest);
}

void MakeDynamic(FrameObject* frame, f32 radius, f32 priority, i32 depth = 1)
{
    frame->dynamic = 1;
    frame->collisionRadius = radius;
    frame->collisionPriority = priority;
    frame->collisionDepth = depth;
}

TEST(BoneGeometry, ClosestPointOnSegment)
{
    struct Case {
        D3DXVECTOR3 p, a, b;
        i32 unlimited;
        D3DXVECTOR3 out;
        i32 result;
    };
    const Case cases[] = {
        {{1, 5, 0}, {0, 0, 0}, {2, 0, 0}, 0, {1, 0, 0}, 1},
        {{7, 1, 0}, {0, 0, 0}, {2, 0, 0}, 0, {2, 0, 0}, 0},  // beyond b, limited
        {{7, 1, 0}, {0, 0, 0}, {2, 0, 0}, 1, {7, 0, 0}, 0},  // beyond b, on the line
        {{-3, 1, 0}, {0, 0, 0}, {2, 0, 0}, 0, {0, 0, 0}, 0},
        {{1, 1, 1}, {0, 0, 0}, {2, 0, 0}, 1, {1, 0, 0}, 1},
        {{4, 4, 4}, {1, 2, 3}, {1, 2, 3}, 0, {1, 2, 3}, 0},  // no segment
        {{4, 4, 4}, {1, 2, 3}, {1, 2, 3}, 1, {1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 out;
        EXPECT_EQ(ClosestPointOnSegment(c.p, c.a, c.b, &out, c.unlimited), c.result);
        ExpectVectorNear(out, c.out);
    }
}

TEST(BoneGeometry, ClosestPointsSegmentsFindsWhereTheyPassEachOther)
{
    // Crossing segments meet at the crossing; skew ones at the point above the other.
    ExpectVectorNear(ClosestPointsSegments({-1, 0, 0}, {3, 0, 0}, {1, -2, 0}, {1, 2, 0}), {1, 0, 0}, 1e-5f);
    ExpectVectorNear(ClosestPointsSegments({-1, 0, 0}, {3, 0, 0}, {2, -2, 1}, {2, 2, 1}), {2, 0, 0}, 1e-5f);
    // Apart along their line: the end nearest the other segment.
    ExpectVectorNear(ClosestPointsSegments({0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0}), {1, 0, 0}, 1e-5f);
}

TEST(BoneGeometry, PushOutOfSphere)
{
    struct Case {
        D3DXVECTOR3 p;
        f32 r;
        D3DXVECTOR3 out;
        i32 result;
    };
    const Case cases[] = {
        {{0, 2, 0}, 3, {0, 3, 0}, 1},         // inside: out to the surface
        {{0, 4, 0}, 3, {0, 3, 0}, 0},         // outside: onto the surface, but no contact
        {{0, 3.00005f, 0}, 3, {0, 3, 0}, 1},  // on it, within rounding
        {{0, 0, 0}, 3, {0, 0, 0}, 0},         // at the centre: no direction
        {{0, 2, 0}, 0, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 out;
        EXPECT_EQ(PushOutOfSphere(c.p, {0, 0, 0}, c.r, &out), c.result);
        ExpectVectorNear(out, c.out);
    }
}

TEST(BoneGeometry, CastRayOnSphereReportsWhereItEntersOrPassesBy)
{
    struct Case {
        D3DXVECTOR3 a, b;
        i32 result;
        D3DXVECTOR3 out;
    };
    const Case cases[] = {
        {{-10, 0, 0}, {-9, 0, 0}, 1, {-2, 0, 0}},  // straight at the centre
        {{-10, 1, 0}, {0, 1, 0}, 1, {-std::sqrt(3.0f), 1, 0}},
        // Passes by at h = 5: X = (-sqrt(21), 5, 0), d = sqrt(46), out = X d / r.
        {{-10, 5, 0}, {0, 5, 0}, 1, {-std::sqrt(21.0f) * std::sqrt(46.0f) / 2, 5 * std::sqrt(46.0f) / 2, 0}},
        {{-10, 2, 0}, {0, 2, 0}, 1, {0, 2, 0}},     // grazes
        {{-10, 0, 0}, {-11, 0, 0}, -1, {9, 9, 9}},  // points away
        {{-10, 0, 0}, {-10, 0, 0}, 0, {9, 9, 9}},   // no direction
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 out = {9, 9, 9};
        EXPECT_EQ(CastRayOnSphere({0, 0, 0}, 2, c.a, c.b, &out), c.result);
        ExpectVectorNear(out, c.out, 1e-4f);
    }
    D3DXVECTOR3 out = {9, 9, 9};
    EXPECT_EQ(CastRayOnSphere({0, 0, 0}, 0, {-10, 5, 0}, {0, 5, 0}, &out), 0) << "a sphere of radius 0";
}

// An upright pole (its capsule from 20 up down to its base at 10) and an arm reaching
// across it from the side; both can turn about their anchors.
struct Crossing {
    FrameObject* model;
    FrameObject* pole;
    FrameObject* arm;
};

Crossing MakeCrossing(DynamicsTest& t, f32 poleRadius, f32 polePriority, f32 armRadius, f32 armPriority, f32 armZ)
{
    Crossing c;
    c.model = SceneTest::Make();
    FrameObject* base = t.Bone(c.model, {0, 10, 0});
    c.pole = t.Bone(base, {0, 10, 0}, 1);
    MakeDynamic(c.pole, poleRadius, polePriority);
    FrameObject* shoulder = t.Bone(c.model, {-4, 15, armZ});
    c.arm = t.Bone(shoulder, {4, 0, 0}, 1);
    MakeDynamic(c.arm, armRadius, armPriority);
    ResetBoneDynamics(c.model);
    return c;
}

TEST_F(BoneCollision, OnlyTheLowerPriorityYields)
{
    struct Case {
        const char* name;
        f32 poleRadius, polePriority, armRadius, armPriority, armZ;
        bool poleMoves, armMoves;
    };
    const Case cases[] = {
        {"arm yields", 2, 10, 1, 5, 1, false, true},
        {"pole yields", 2, 5, 1, 10, 1, true, false},
        {"equal priorities", 2, 10, 1, 10, 1, false, false},
        {"both radii 0", 0, 10, 0, 5, 1, false, false},
        {"apart", 2, 10, 1, 5, 6, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Crossing x = MakeCrossing(*this, c.poleRadius, c.polePriority, c.armRadius, c.armPriority, c.armZ);
        D3DXVECTOR3 pole = WorldPos(x.pole), arm = WorldPos(x.arm);
        RunFrame(x.model, kFrame, 0, 1);
        EXPECT_EQ(Distance(WorldPos(x.pole), pole) > 0.1f, c.poleMoves);
        EXPECT_EQ(Distance(WorldPos(x.arm), arm) > 0.1f, c.armMoves);
        EXPECT_EQ(x.pole->solverIndex, c.poleMoves ? 1 : -1);
        EXPECT_EQ(x.arm->solverIndex, c.armMoves ? 1 : -1);
        if (c.armMoves) {
            f32 contact = std::sqrt(c.poleRadius * c.poleRadius + c.armRadius * c.armRadius);
            EXPECT_GT(SegmentDistance(WorldPos(x.arm), WorldPos(x.pole), WorldPos(x.pole->parent)), contact - 0.05f);
        }
    }
}

// The arm lies 6 behind the pole now, apart for the static test, but since the last update
// its tip swept through the pole from 6 in front: only the swept test (odd k) finds it,
// and the arm is turned back out of the pole toward the side it came from.
TEST_F(BoneCollision, SweptTestCatchesABoneThatPassedThroughBetweenUpdates)
{
    for (bool swept : {false, true}) {
        SCOPED_TRACE(swept ? "swept through" : "resting behind");
        Crossing x = MakeCrossing(*this, 2, 10, 1, 5, 6);
        FrameObject* shoulder = x.arm->parent;
        const D3DXVECTOR3 tip = WorldPos(x.arm);  // (0, 15, 6)
        if (swept)
            x.arm->collisionSegmentStart = {0.5f, 15, -6};
        x.pole->collisionSegmentStart = WorldPos(x.pole);
        x.pole->collisionSegmentEnd = WorldPos(x.pole->parent);
        x.arm->collisionSegmentEnd = WorldPos(shoulder);
        x.arm->collisionMoved = 0;
        x.arm->solverIndex = -1;

        D3DXVECTOR3 unused;
        EXPECT_EQ(CollideBones(x.arm, x.pole, x.pole->parent, &unused), 0) << "the anchor stayed put";
        EXPECT_EQ(ResolveBoneCollision(x.pole, x.pole->parent, x.arm, shoulder), swept ? 1 : 0);
        EXPECT_EQ(x.arm->collisionMoved, swept ? 1 : 0);
        EXPECT_EQ(x.arm->solverIndex, swept ? 1 : -1);
        EXPECT_EQ(x.arm->collisionHit, swept ? 1 : 0);
        if (!swept) {
            ExpectVectorNear(WorldPos(x.arm), tip, 1e-4f);
            continue;
        }
        // Turned about the shoulder, keeping its length, toward -z (where it came from).
        EXPECT_NEAR(Distance(WorldPos(x.arm), WorldPos(shoulder)), 4.0f, 1e-3f);
        EXPECT_LT(WorldPos(x.arm).z, tip.z - 1.0f);
        EXPECT_TRUE(IsSubtreeFinite(g_SceneRoot));
    }
}

// The arm's anchor swept through the pole since the last update (from (1.5, 15, -3) to
// (-0.5, 15, 3), passing 0.47 from the axis): CollideBones gives the point on the contact
// sphere around the pole's nearest point, and ResolveBoneCollision reaches the anchor's
// chain for it and reports 0 (the arm itself is not counted as moved).
TEST_F(BoneCollision, AnchorThatSweptThroughIsReachedBackOut)
{
    FrameObject* model = Make();
    FrameObject* base = Bone(model, {0, 10, 0});
    FrameObject* pole = Bone(base, {0, 10, 0}, 1);
    MakeDynamic(pole, 2, 10);
    FrameObject* torso = Bone(model, {-0.5f, 15, -4});
    FrameObject* shoulder = Bone(torso, {0, 0, 7}, 1);
    FrameObject* arm = Bone(shoulder, {0, 0, 4}, 1);
    MakeDynamic(arm, 1, 5);
    ResetBoneDynamics(model);
    pole->collisionSegmentStart = WorldPos(pole);
    pole->collisionSegmentEnd = WorldPos(base);
    arm->collisionSegmentStart = WorldPos(arm);
    arm->collisionSegmentEnd = {1.5f, 15, -3};
    ExpectVectorNear(WorldPos(shoulder), {-0.5f, 15, 3});

    const f32 r = std::sqrt(5.0f);
    D3DXVECTOR3 goal;
    ASSERT_EQ(CollideBones(arm, pole, base, &goal), 1);
    // c = (0.45, 15, 0.15), the path's point nearest the axis, pushed out to r from (0, 15, 0).
    const D3DXVECTOR3 expected =
        D3DXVECTOR3{0.45f, 0, 0.15f} * (r / std::sqrt(0.45f * 0.45f + 0.15f * 0.15f)) + D3DXVECTOR3{0, 15, 0};
    ExpectVectorNear(goal, expected, 1e-3f);

    const f32 before = Distance(WorldPos(shoulder), goal);
    arm->solverIndex = -1;
    EXPECT_EQ(ResolveBoneCollision(pole, base, arm, shoulder), 0);
    EXPECT_LT(Distance(WorldPos(shoulder), goal), before - 1.0f) << "the anchor's chain reached for the goal";
    EXPECT_NEAR(Distance(WorldPos(shoulder), WorldPos(torso)), 7.0f, 1e-3f);
    EXPECT_EQ(arm->solverIndex, -1);
    EXPECT_EQ(arm->collisionMoved, 0);

    // An anchor that stayed where it was touches nothing.
    arm->collisionSegmentEnd = WorldPos(shoulder);
    EXPECT_EQ(CollideBones(arm, pole, base, &goal), 0);
}

TEST_F(BoneCollision, HairIsPushedOutOfTheBody)
{
    // A body capsule of radius 4 (chest 100 up to hips at 0) whose axis lies 3 from a
    // ponytail hanging from the head; hair radius 1, so the contact distance is 4.12.
    FrameObject* model = Make();
    FrameObject* hips = Make(model);
    SetFramePosition(hips, g_SceneRoot, 0, 0, -3);
    FrameObject* chest = Bone(hips, {0, 100, 0});
    MakeDynamic(chest, 4, 20);
    FrameObject* head = Bone(model, {0, 60, -6});
    FrameObject* tip = Chain(head, 3, {0, -6, 0}, 1);
    for (FrameObject* b = tip; b != head; b = b->parent) {
        MakeDynamic(b, 1, 10);
        b->springStiffness = 50;
    }
    ResetBoneDynamics(model);

    for (int frame = 0; frame < 10; ++frame) {
        RunFrame(model, kFrame);
        int member = 0;
        for (FrameObject* b = head->children[0];; b = b->children[0], ++member) {
            f32 d = SegmentDistance(WorldPos(b), WorldPos(chest), WorldPos(hips));
            // Every member leaves its animated place inside; the upper two leave the body.
            EXPECT_GT(d, 3.5f) << "member " << member;
            if (member < 2) {
                EXPECT_GT(d, 4.0f) << "member " << member;
            }
            if (b == tip)
                break;
        }
    }
    EXPECT_TRUE(IsSubtreeFinite(g_SceneRoot));

    // Without collisions the hair stays inside.
    RunFrame(model, kFrame, 1, 0);
    EXPECT_NEAR(SegmentDistance(WorldPos(tip), WorldPos(chest), WorldPos(hips)), 3.0f, 1e-3f);
}

TEST_F(BoneCollision, GatheringTakesChildrenFirstAndAtMostAThousand)
{
    FrameObject* model = Make();
    FrameObject* parent = Make(model);
    FrameObject* child = Make(parent);
    for (FrameObject* f : {parent, child}) {
        f->dynamic = 1;
        f->posePosition = {0, 1, 0};
    }
    FrameObject* still = Make(model);  // no offset from its parent: no capsule
    still->dynamic = 1;
    FrameObject* list[MAX_COLLISION_FRAMES];
    i32 count = 0;
    GatherDynamicFrames(model, list, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0], child);
    EXPECT_EQ(list[1], parent);

    FrameObject* crowd = Make(model);
    for (int i = 0; i < 1005; ++i) {
        FrameObject* f = Make(crowd);
        f->dynamic = 1;
        f->posePosition = {1, 0, 0};
    }
    count = 0;
    GatherDynamicFrames(model, list, &count);
    ASSERT_EQ(count, MAX_COLLISION_FRAMES);
    EXPECT_EQ(list[0], child);
    EXPECT_EQ(list[2], crowd->children[0]);
    EXPECT_EQ(list[999], crowd->children[997]);
}

TEST_F(BoneCollision, LeavesAndDynamicChains)
{
    FrameObject* model = Make();
    FrameObject* first = Make(model);
    FrameObject* second = Make(first);
    FrameObject* third = Make(second);
    for (FrameObject* f : {first, second, third})
        f->chainMode = 1;
    for (int i = 0; i < 40; ++i)
        Make(third);

    EXPECT_EQ(CountDynamicChain(third, 0), 3);
    EXPECT_EQ(CountDynamicChain(model, 0), 0);
    second->collisionMoved = 1;
    EXPECT_EQ(CountDynamicChain(third, 0), 1);
    EXPECT_EQ(CountDynamicChain(second, 5), 7);

    FrameObject* leaves[MAX_COLLISION_LEAVES];
    i32 depths[MAX_COLLISION_LEAVES];
    i32 count = 0;
    CollectLeafFrames(first, leaves, depths, &count, 0);
    ASSERT_EQ(count, MAX_COLLISION_LEAVES);
    EXPECT_EQ(leaves[0], third->children[0]);
    EXPECT_EQ(depths[0], 3);
    count = 0;
    CollectLeafFrames(third->children[0], leaves, depths, &count, 0);
    EXPECT_EQ(count, 0);  // the start is never its own leaf
}

TEST_F(BoneCollision, DamagedRigsStayFinite)
{
    // Bones of no length, capsules on top of each other, radii of 0 and of hundreds,
    // anchors far above the root, limits that leave no axis, and frame times from 0 to hitches.
    FrameObject* model = Make();
    FrameObject* root = Bone(model, {0, 0, 0});
    u32 seed = 99;
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<f32>(seed >> 8) / 16777216.0f;
    };
    FrameObject* bones[40] = {root};
    for (int i = 1; i < 40; ++i) {
        FrameObject* parent = bones[static_cast<int>(random() * i)];
        D3DXVECTOR3 offset =
            i % 5 == 0 ? D3DXVECTOR3{0, 0, 0} : D3DXVECTOR3{random() * 4 - 2, -random() * 4, random() * 4 - 2};
        FrameObject* b = bones[i] = Bone(parent, offset, i % 3);
        MakeDynamic(b, i % 4 == 0 ? 0.0f : random() * (i % 7 == 0 ? 300 : 3), random() * 20, i % 6 == 0 ? 1000 : i % 3);
        b->followFactor = random() * 3;
        if (i % 8 == 0)
            b->angleMax = b->angleMin = {0, 0, 0};
        b->ikChainLength = i % 9 == 0 ? 60 : 0;
        b->ikTarget = bones[i / 2];
    }
    ResetBoneDynamics(model);
    const f32 steps[] = {kFrame, 0.0f, 1.5f, 0.003f, kFrame, 1.0f / 30, kFrame};
    for (int frame = 0; frame < 30; ++frame) {
        if (frame % 11 == 0)
            SetFramePosition(model, g_SceneRoot, random() * 30, random() * 30, random() * 30);
        RunFrame(model, steps[frame % 7]);
        ASSERT_TRUE(IsSubtreeFinite(g_SceneRoot)) << "frame " << frame;
    }
}

}  // namespace
