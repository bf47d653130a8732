// The solvers leave out work whose result they can tell in advance (refreshes that would
// give the same worlds, turns already found, chains already on their goal); what they
// leave out must not change a bit. Each test runs the same rig through the solver and
// through the plain steps, with nothing left out, and compares every matrix bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/math/matrix.h"
#include "scene/bone_collision.h"
#include "scene/bone_walk.h"
#include "tests/scene/dynamics_fixture.h"

namespace {

using ExactDynamics = DynamicsTest;

constexpr f32 kFrame = 1.0f / 30.0f;

// SolveCcdIk step by step: every turn computed, every joint refreshed.
void PlainCcdIk(FrameObject* effector, i32 chainLength, FrameObject* target)
{
    const i32 n = chainLength < IK_MAX_CHAIN ? chainLength : IK_MAX_CHAIN;
    FrameObject* goal = g_WorkFrame1;
    AssignWorldMatrix(goal, target->world);
    PlaceFrameIn(goal, g_SceneRoot, GetWorldPosition(goal) + D3DXVECTOR3{0, 0, 0});
    FrameObject* chain[IK_MAX_CHAIN + 1] = {};
    FrameObject* joint = effector->parent;
    for (i32 k = n - 1; k >= 0 && joint; --k) {
        chain[k] = joint;
        if (!joint->parent || joint->parent == g_SceneRoot || joint->parent == joint)
            break;
        joint = joint->parent;
    }
    FrameObject* joints[IK_MAX_CHAIN + 1];
    joints[0] = effector;
    for (i32 i = 1; i <= n; ++i)
        joints[i] = joints[i - 1] ? joints[i - 1]->parent : nullptr;
    double angles[2][IK_MAX_CHAIN] = {};
    for (i32 pass = 0; pass < 2; ++pass)
        for (i32 iteration = 0; iteration < 3; ++iteration)
            for (i32 s = 0; s <= n; ++s)
                for (i32 k = n - s; k >= 0; --k) {
                    FrameObject* j = chain[k];
                    if (!j || j == g_SceneRoot)
                        break;
                    const D3DXMATRIX inverse = ReferenceInverse(j);
                    D3DXVECTOR3 axis;
                    f32 angle;
                    PlaneTurn(PositionIn(effector, inverse), PositionIn(goal, inverse), pass, &axis, &angle);
                    RotateChainJoint(j, axis, angles[pass], pass, k, static_cast<double>(angle) / (n + 1));
                    PropagateIkChain(joints, k + 1);
                }
}

// The matrices of a subtree in pre-order.
std::vector<D3DXMATRIX> Matrices(const FrameObject* frame)
{
    std::vector<D3DXMATRIX> out = {frame->local, frame->world, frame->parentWorld};
    for (i32 i = 0; i < frame->childCount; ++i)
        for (const D3DXMATRIX& m : Matrices(frame->children[i]))
            out.push_back(m);
    return out;
}

bool SameBits(const std::vector<D3DXMATRIX>& a, const std::vector<D3DXMATRIX>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(D3DXMATRIX)) == 0;
}

TEST_F(ExactDynamics, IkSolverMatchesThePlainDescent)
{
    // A four-joint arm toward targets far, near, a rounding step away and exactly on the
    // hand, with and without a tight elbow limit, and with the arm's worlds left stale by a
    // turn of the upper arm that its children have not followed yet (as the collision
    // solver hands chains over); each solved several times over, so that later solves
    // start on or next to the goal.
    struct Case {
        const char* name;
        D3DXVECTOR3 target;  // relative to the hand; (0, 0, 0) is on it
        f32 elbowLimit;
        bool stale;
    };
    const Case cases[] = {
        {"far", {6, -9, 4}, 180, false},
        {"near", {0.3f, 0.2f, -0.1f}, 180, false},
        {"rounding", {0, 1e-6f, 0}, 180, false},
        {"on the hand", {0, 0, 0}, 180, false},
        {"limited", {6, -9, 4}, 10, false},
        {"on the stale hand", {0, 0, 0}, 180, true},
        {"near the stale hand", {0.3f, 0.2f, -0.1f}, 180, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<D3DXMATRIX> results[2];
        for (int run = 0; run < 2; ++run) {
            FrameObject* model = Make();
            FrameObject* shoulder = Bone(model, {0, 30, 0});
            FrameObject* upper = Bone(shoulder, {4, 0, 1});
            FrameObject* elbow = Bone(upper, {0, -8, 0});
            FrameObject* wrist = Bone(elbow, {1, -7, 2});
            FrameObject* hand = Bone(wrist, {0, -3, 0});
            elbow->angleMax.y = c.elbowLimit;
            elbow->angleMin.y = -c.elbowLimit;
            FrameObject* target = Make(model);
            UpdateFrameWorld(g_SceneRoot);
            SetFramePosition(target, g_SceneRoot, GetWorldPosition(hand) + c.target);
            if (c.stale)
                RotateFrame(upper, {0, 0, 1}, 0.2f, ROTATE_IN_FRAME);
            for (FrameObject* work : {g_WorkFrame1, g_WorkFrame2})
                SetFrameLocalMatrix(work, &g_WorkFrame1->parentWorld);
            for (int solve = 0; solve < 4; ++solve) {
                if (run == 0)
                    SolveCcdIk(hand, 4, {0, 0, 0}, target);
                else
                    PlainCcdIk(hand, 4, target);
            }
            results[run] = Matrices(g_SceneRoot);
            ReleaseObject(model);
        }
        EXPECT_TRUE(SameBits(results[0], results[1]));
    }
}

// The collision passes as one loop over the pairs, each pair through ResolveBoneCollision.
void PlainCollisionPasses(FrameObject* root)
{
    FrameObject* list[MAX_COLLISION_FRAMES];
    i32 count = 0;
    GatherDynamicFrames(root, list, &count);
    for (int pass = 0; pass < 2; ++pass) {
        VisitPreOrder(root, [&](FrameObject* x) {
            if (x->parent)
                x->parentWorld = x->parent->world;
            D3DXMatrixMultiply(&x->world, &x->local, &x->parentWorld);
            if (x->dynamic != 1)
                return;
            for (i32 i = 0; i < count; ++i) {
                FrameObject* y = list[i];
                if (!(x->collisionPriority < y->collisionPriority))
                    continue;
                for (int attempt = 0; attempt < 4; ++attempt)
                    if (ResolveBoneCollision(y, GetAncestorFrame(y, y->collisionDepth), x,
                                             GetAncestorFrame(x, x->collisionDepth)) == 0)
                        break;
            }
            D3DXMatrixMultiply(&x->world, &x->local, &x->parentWorld);
        });
        PropagateWorldDown(root);
    }
}

// UpdateBoneDynamics step by step, every walk refreshing every world.
void PlainBoneDynamics(FrameObject* root)
{
    g_FastForwardAllowed = 0;
    CapturePose(root);
    StepSpringSubtree(root);
    FollowAnimatedChains(root);
    RestoreChainPoses(root);
    UpdateCollisionCapsules(root);
    PlainCollisionPasses(root);
    ResetAnimatedChainVelocity(root);
    RefreshWorldMatrices(root);
    g_FastForwardAllowed = 1;
}

TEST_F(ExactDynamics, BoneDynamicsMatchTheStepsRunOneByOne)
{
    // A swaying body with two capsules, a hair chain of each mode falling against them, a
    // leg reaching for a mark, run over the whole scene (the work frames in the walks).
    std::vector<D3DXMATRIX> results[2];
    std::vector<D3DXVECTOR3> velocities[2];
    int pushed[2] = {};
    for (int run = 0; run < 2; ++run) {
        FrameObject* model = Make();
        FrameObject* hips = Bone(model, {0, 40, 0});
        FrameObject* chest = Bone(hips, {0, 12, 0});
        FrameObject* head = Bone(chest, {0, 14, 0});
        FrameObject* thigh = Bone(hips, {5, -4, 0});
        FrameObject* knee = Bone(thigh, {0, -18, 0});
        FrameObject* foot = Bone(knee, {0, -18, 0});
        FrameObject* mark = Make(model);
        SetFramePosition(mark, g_SceneRoot, 7, 3, 4);
        foot->ikChainLength = 2;
        foot->ikTarget = mark;
        for (FrameObject* body : {chest, head}) {
            body->dynamic = 1;
            body->collisionRadius = 6;
            body->collisionPriority = 20;
            body->collisionDepth = 1;
        }
        for (i32 mode : {1, 2}) {
            FrameObject* tip = Chain(Bone(head, {mode == 1 ? -2.0f : 2.0f, 1, -5}), 5, {0, -3, -0.8f}, mode);
            for (FrameObject* f = tip; f->chainMode != 0; f = f->parent) {
                f->springStiffness = 30;
                f->dynamic = 1;
                f->collisionRadius = 1.5f;
                f->collisionDepth = 1;
            }
        }
        UpdateFrameWorld(g_SceneRoot);
        ResetBoneDynamics(model);
        for (FrameObject* work : {g_WorkFrame1, g_WorkFrame2})
            SetFrameLocalMatrix(work, &g_WorkFrame1->parentWorld);
        for (int frame = 0; frame < 40; ++frame) {
            g_FrameDelta = kFrame;
            // The body sways, so that the chains lag and touch it.
            SetFramePosition(hips, model, 4.0f * std::sin(frame * 0.4f), 40, 3.0f * std::cos(frame * 0.3f));
            UpdateFrameWorld(g_SceneRoot);
            SolveIkSubtree(g_SceneRoot);
            if (run == 0)
                UpdateBoneDynamics(g_SceneRoot, 1, 1);
            else
                PlainBoneDynamics(g_SceneRoot);
            VisitPreOrder(model, [&](FrameObject* f) { pushed[run] += f->solverIndex == 1 ? 1 : 0; });
        }
        results[run] = Matrices(g_SceneRoot);
        VisitPreOrder(model, [&](FrameObject* f) { velocities[run].push_back(f->springVelocity); });
        ReleaseObject(model);
    }
    EXPECT_GT(pushed[1], 0);  // the collisions did push bones
    EXPECT_EQ(pushed[0], pushed[1]);
    EXPECT_TRUE(SameBits(results[0], results[1]));
    ASSERT_EQ(velocities[0].size(), velocities[1].size());
    EXPECT_EQ(std::memcmp(velocities[0].data(), velocities[1].data(), velocities[0].size() * sizeof(D3DXVECTOR3)), 0);
}

TEST_F(ExactDynamics, TheBoxTestSettlesOnlyPairsThatTheFullTestsLeaveAlone)
{
    // An arm whose tip passes a pole at distances around the contact distance (sqrt 5), in
    // steps finer than the box test's slack, and with signed zeros in its coordinates: the
    // pair through ResolveBoneCollision (box test first) must end as through the full tests,
    // bones and hit flag alike.
    const f32 r = std::sqrt(5.0f);
    std::vector<f32> sides = {-0.0f, 0.0f, 1.0f, r - 0.01f, r, r + 0.01f};
    for (f32 d = r - 0.004f; d < r + 0.03f; d += 0.0005f)
        sides.push_back(d);
    int touched = 0;
    for (f32 side : sides) {
        for (f32 swept : {-0.0f, 6.0f}) {
            SCOPED_TRACE(testing::Message() << "side " << side << " swept " << swept);
            std::vector<D3DXMATRIX> results[2];
            i32 returned[2], hit[2];
            for (int run = 0; run < 2; ++run) {
                FrameObject* model = Make();
                FrameObject* base = Bone(model, {0, 10, 0});
                FrameObject* pole = Bone(base, {0, 10, 0}, 1);
                FrameObject* shoulder = Bone(model, {side, 15, -4});
                FrameObject* arm = Bone(shoulder, {0, 0, 4}, 1);
                for (FrameObject* f : {pole, arm}) {
                    f->dynamic = 1;
                    f->collisionDepth = 1;
                }
                pole->collisionRadius = 2;
                arm->collisionRadius = 1;
                UpdateFrameWorld(g_SceneRoot);
                ResetBoneDynamics(model);
                arm->collisionSegmentStart = GetWorldPosition(arm) + D3DXVECTOR3{0, 0, swept};
                for (FrameObject* work : {g_WorkFrame1, g_WorkFrame2})
                    SetFrameLocalMatrix(work, &g_WorkFrame1->parentWorld);
                returned[run] = run == 0 ? ResolveBoneCollision(pole, base, arm, shoulder)
                                         : ResolveTouchingBones(pole, base, arm, shoulder);
                hit[run] = arm->collisionHit;
                results[run] = Matrices(model);  // the work frames keep the full tests' scratch
                ReleaseObject(model);
            }
            touched += returned[1] != 0 ? 1 : 0;
            EXPECT_EQ(returned[0], returned[1]);
            EXPECT_EQ(hit[0], hit[1]);
            EXPECT_TRUE(SameBits(results[0], results[1]));
        }
    }
    EXPECT_GT(touched, 0);
}

// PlaceFrameIn, AssignWorldMatrix and GetPositionIn with every inverse taken afresh.
D3DXMATRIX FreshInverse(const D3DXMATRIX& m)
{
    D3DXMATRIX r = InverseFrameMatrix(m);
    NormalizeFrameMatrix(&r);
    return r;
}

void PlainPlace(FrameObject* frame, const FrameObject* ref, const D3DXVECTOR3& p)
{
    NormalizeFrameMatrix(&frame->parentWorld);
    const f32 point[4] = {p.x, p.y, p.z, 1.0f};
    const D3DXVECTOR3 inRef = TransformPoint(point, ref->world);
    const f32 inWorld[4] = {inRef.x, inRef.y, inRef.z, 1.0f};
    const D3DXVECTOR3 local = TransformPoint(inWorld, InverseFrameMatrix(frame->parentWorld));
    frame->local._41 = local.x, frame->local._42 = local.y, frame->local._43 = local.z;
    NormalizeFrameMatrix(&frame->local);
    D3DXMatrixMultiply(&frame->world, &frame->local, &frame->parentWorld);
    NormalizeFrameMatrix(&frame->world);
}

void PlainAssign(FrameObject* frame, const D3DXMATRIX& m)
{
    D3DXMATRIX world = m;
    NormalizeFrameMatrix(&world);
    frame->world = world;
    NormalizeFrameMatrix(&frame->parentWorld);
    const D3DXMATRIX inverse = InverseFrameMatrix(frame->parentWorld);
    D3DXMatrixMultiply(&frame->local, &world, &inverse);
    NormalizeFrameMatrix(&frame->local);
}

TEST_F(ExactDynamics, KeptInversesFollowEveryChangeOfTheWorld)
{
    // A parent whose world changes by a last bit (of the 3 x 3 part, then of the
    // translation alone), by the sign of a zero, to a singular matrix and back, with a child
    // placed, assigned and measured in it after each change (a child whose parentWorld is a
    // stale copy, and a frame out of the tree, too): the inverses kept between the calls
    // must give what fresh ones give.
    FrameObject* model = Make();
    FrameObject* parent[2] = {Bone(model, {1, 2, 3}), Bone(model, {1, 2, 3})};
    FrameObject* child[2] = {Bone(parent[0], {0, -4, 1}), Bone(parent[1], {0, -4, 1})};
    FrameObject* loose[2];
    for (FrameObject*& f : loose)
        CreateFrame(nullptr, &f);
    for (FrameObject* f : loose)
        RemoveChildFrame(g_SceneRoot, f);
    RotateFrame(parent[0], {0.3f, 1, 0.2f}, 0.7f, ROTATE_IN_FRAME);
    RotateFrame(parent[1], {0.3f, 1, 0.2f}, 0.7f, ROTATE_IN_FRAME);
    UpdateFrameWorld(g_SceneRoot);
    const D3DXMATRIX start = parent[0]->world;
    auto nextUp = [](f32 v) { return std::nextafter(v, 1e30f); };
    std::vector<D3DXMATRIX> worlds = {start, start, start, start, start, start};
    worlds[1]._22 = nextUp(worlds[1]._22);
    worlds[2] = worlds[1];  // the translation alone
    worlds[2]._41 = nextUp(worlds[2]._41);
    worlds[3]._14 = -0.0f;  // the same numbers, other bits
    worlds[4] = D3DXMATRIX{};  // singular: the identity
    for (size_t w = 0; w < worlds.size(); ++w) {
        SCOPED_TRACE(w);
        for (int run = 0; run < 2; ++run) {
            parent[run]->world = worlds[w];
            // The child follows its parent's world every other step; otherwise it keeps a
            // copy of the last one.
            if (w % 2 == 0)
                child[run]->parentWorld = parent[run]->world;
            loose[run]->parentWorld = worlds[w];
        }
        const D3DXVECTOR3 p = {2.5f, -1.25f, 7.0f};
        PlaceFrameIn(child[0], model, p);
        PlainPlace(child[1], model, p);
        AssignWorldMatrix(loose[0], start);
        PlainAssign(loose[1], start);
        AssignWorldMatrix(child[0], start);
        PlainAssign(child[1], start);
        const D3DXVECTOR3 in[2] = {GetPositionIn(child[0], parent[0]),
                                   PositionIn(child[1], FreshInverse(parent[1]->world))};
        EXPECT_EQ(std::memcmp(&in[0], &in[1], sizeof in[0]), 0);
        EXPECT_TRUE(SameBits(Matrices(child[0]), Matrices(child[1])));
        EXPECT_TRUE(SameBits(Matrices(loose[0]), Matrices(loose[1])));
    }
    for (FrameObject* f : loose)
        ReleaseObject(f);
    ReleaseObject(model);
}

}  // namespace
