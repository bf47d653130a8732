/*
 * Exercises the frame tree: the fixed frames under the root, a new frame's defaults, growth of the
 * child array, reparenting and the refusal to close a loop, removal, ancestor walks,
 * reference-counted release of subtrees, world updates down the tree, hidden subtrees, and the
 * references held by visual and light attachments. Frames come from the SceneTest fixture's Make,
 * which hangs them under the root unless a parent is given. A test that takes a frame out of the
 * tree must release that frame itself, since a release starting at the root no longer reaches it.
 */
#include <gtest/gtest.h>

#include "core/memory.h"
#include "platform/math/matrix.h"
#include "scene/frame_links.h"
#include "tests/scene/scene_fixture.h"

namespace {

using FrameTree = SceneTest;

// Returns a fresh identity matrix for comparisons.
D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    return *D3DXMatrixIdentity(&m);
}

TEST_F(FrameTree, FixedFramesHangUnderTheRoot)
{
    EXPECT_STREQ(g_SceneRoot->header.name, "SceneFrame");
    // The root is its own parent; every other frame's parent chain ends at this self-link.
    EXPECT_EQ(g_SceneRoot->parent, g_SceneRoot);
    FrameObject* expected[] = {g_CameraFrame, g_WorkFrame1, g_WorkFrame2, g_LightFrame};
    const char* names[] = {"CameraFrame", "NULL01_Frame", "NULL02_Frame", "LightFrame"};
    // There are exactly four fixed children, in this order.
    ASSERT_EQ(GetChildCount(g_SceneRoot), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(GetChildFrame(g_SceneRoot, i), expected[i]);
        EXPECT_STREQ(expected[i]->header.name, names[i]);
    }
    // The camera stands at (0, 12, -125) looking along +z with +y up.
    D3DXMATRIX camera = Identity();
    camera._42 = 12;
    camera._43 = -125;
    ExpectMatrixNear(g_CameraFrame->world, camera);

    auto* found = FindObject<FrameObject>("CameraFrame", OBJ_FRAME);
    EXPECT_EQ(found, g_CameraFrame);
    // The found pointer is released at once, balancing the reference the test treats the lookup as
    // taking.
    ReleaseObject(found);
}

TEST_F(FrameTree, NewFrameStartsUnderTheRootWithDefaults)
{
    FrameObject* frame = Make();
    EXPECT_EQ(frame->parent, g_SceneRoot);
    // A new frame is appended as the root's last child.
    EXPECT_EQ(GetChildFrame(g_SceneRoot, GetChildCount(g_SceneRoot) - 1), frame);
    ExpectMatrixNear(frame->local, Identity(), 0);
    ExpectMatrixNear(frame->world, Identity(), 0);
    ExpectMatrixNear(frame->parentWorld, Identity(), 0);
    EXPECT_EQ(frame->header.refCount, 1);
    EXPECT_EQ(frame->angleMax.y, 180.0f);
    EXPECT_EQ(frame->angleMin.z, -180.0f);
    EXPECT_EQ(frame->springStiffness, 5.0f);
    EXPECT_EQ(frame->springDamping, 0.4f);
    EXPECT_EQ(frame->followFactor, 2.0f);
    EXPECT_EQ(frame->collisionPriority, 10.0f);
    EXPECT_EQ(frame->solverIndex, -1);
}

TEST_F(FrameTree, NewChildSeesItsParentOnlyAfterTheWorldUpdate)
{
    FrameObject* parent = Make();
    SetFramePosition(parent, g_SceneRoot, 5, 0, 0);
    // Make runs no world update, so the child's world and parentWorld are still the identity.
    FrameObject* child = Make(parent);
    ExpectMatrixNear(child->world, Identity(), 0);
    ExpectMatrixNear(child->parentWorld, Identity(), 0);
    UpdateFrameWorld(g_SceneRoot);
    // After the update from the root, the child's identity local gives a world equal to its
    // parent's world.
    ExpectMatrixNear(child->world, parent->world, 0);
}

TEST_F(FrameTree, ChildArrayGrowsWhenCountPlusOneReachesCapacity)
{
    FrameObject* parent = Make();
    EXPECT_EQ(parent->childCapacity, 0);
    // The capacity goes from 0 to 8 with the first child and stays 8 through the seventh. At the
    // eighth child the count before adding is 7, and 7 + 1 reaches 8, so the array doubles to 16.
    const int expectedCapacity[] = {8, 8, 8, 8, 8, 8, 8, 16, 16};
    for (int i = 0; i < 9; ++i) {
        Make(parent);
        EXPECT_EQ(parent->childCapacity, expectedCapacity[i]) << "after child " << i + 1;
    }
    EXPECT_EQ(GetChildCount(parent), 9);
}

TEST_F(FrameTree, AttachingTakesTheNewParentsPose)
{
    FrameObject* a = Make();
    FrameObject* b = Make();
    FrameObject* child = Make(a);
    SetFramePosition(a, g_SceneRoot, 10, 0, 0);
    SetFramePosition(child, a, 0, 5, 0);
    D3DXMATRIX before = child->local;

    AddChildFrame(a, child);  // already its parent: nothing happens
    ExpectMatrixNear(child->local, before, 0);
    EXPECT_EQ(GetChildCount(a), 1);

    RotateFrame(b, {0, 1, 0}, 1.0f, 1);
    SetFramePosition(b, g_SceneRoot, -3, 2, 7);
    // The child drops its old offset and pose: its local becomes the identity and its world
    // becomes b's world.
    AddChildFrame(b, child);
    EXPECT_EQ(child->parent, b);
    EXPECT_EQ(GetChildCount(a), 0);
    EXPECT_EQ(GetChildFrame(b, 0), child);
    ExpectMatrixNear(child->world, b->world);
    ExpectMatrixNear(child->local, Identity());
}

TEST_F(FrameTree, AttachingCannotCloseALoop)
{
    FrameObject* a = Make();
    FrameObject* b = Make(a);
    FrameObject* c = Make(b);
    // Each call would make a frame its own ancestor: a under its grandchild c, a under itself, and
    // the root under c. All three are refused, so every parent link stays as it was.
    AddChildFrame(c, a);
    AddChildFrame(a, a);
    AddChildFrame(c, g_SceneRoot);
    EXPECT_EQ(a->parent, g_SceneRoot);
    EXPECT_EQ(GetChildCount(c), 0);
    EXPECT_EQ(g_SceneRoot->parent, g_SceneRoot);
}

TEST_F(FrameTree, RemovingKeepsTheOrderOfTheRest)
{
    FrameObject* parent = Make();
    FrameObject* kids[3] = {Make(parent), Make(parent), Make(parent)};
    FrameObject* stranger = Make();

    // Removing a frame that is not this parent's child changes neither the parent nor the frame.
    RemoveChildFrame(parent, stranger);
    EXPECT_EQ(GetChildCount(parent), 3);
    EXPECT_EQ(stranger->parent, g_SceneRoot);

    // The later children shift down to close the gap, and indexes outside 0 to count - 1 give
    // null. The removed frame is left with a null parent.
    RemoveChildFrame(parent, kids[1]);
    EXPECT_EQ(GetChildCount(parent), 2);
    EXPECT_EQ(GetChildFrame(parent, 0), kids[0]);
    EXPECT_EQ(GetChildFrame(parent, 1), kids[2]);
    EXPECT_EQ(GetChildFrame(parent, 2), nullptr);
    EXPECT_EQ(GetChildFrame(parent, -1), nullptr);
    EXPECT_EQ(kids[1]->parent, nullptr);
    ReleaseObject(kids[1]);  // out of the tree, so the root would not free it
}

TEST_F(FrameTree, AncestorWalkStopsAtTheRoot)
{
    FrameObject* a = Make();
    FrameObject* b = Make(a);
    FrameObject* c = Make(b);
    struct Case {
        FrameObject* from;
        i32 n;
        FrameObject* expected;
    };
    // An n of zero or less returns the frame itself, and steps past the root stay at the root.
    const Case cases[] = {
        {c, 0, c}, {c, -3, c}, {c, 1, b}, {c, 2, a}, {c, 3, g_SceneRoot}, {a, 5, g_SceneRoot},
    };
    for (const Case& k : cases)
        EXPECT_EQ(GetAncestorFrame(k.from, k.n), k.expected) << "n = " << k.n;

    RemoveChildFrame(g_SceneRoot, a);
    EXPECT_EQ(GetAncestorFrame(c, 5), a);  // a detached subtree ends at its top
    ReleaseObject(a);
}

TEST_F(FrameTree, ReleasingAFrameFreesItsSubtree)
{
    FrameObject* a = Make(nullptr, "A");
    FrameObject* b = Make(a, "B");
    Make(b, "C");
    // The release frees a together with its subtree, so three frames leave the registry and the
    // root loses one child.
    i32 registered = g_RegistryCount[OBJ_FRAME];
    i32 rootChildren = GetChildCount(g_SceneRoot);
    EXPECT_EQ(ReleaseObject(a), 0u);
    EXPECT_EQ(g_RegistryCount[OBJ_FRAME], registered - 3);
    EXPECT_EQ(GetChildCount(g_SceneRoot), rootChildren - 1);
    EXPECT_EQ(FindObjectByName("B", OBJ_FRAME), nullptr);
}

TEST_F(FrameTree, HeldChildSurvivesUnderTheRoot)
{
    FrameObject* a = Make();
    FrameObject* b = Make(a);
    FrameObject* grandchild = Make(b);
    Make(a);
    SetFramePosition(a, g_SceneRoot, 4, 4, 4);
    // An extra reference keeps b alive through its parent's release.
    AddRefObject(b);

    // a and its other child are freed. The held b moves to the end of the root's children with its
    // world reset to the identity, not to a's (4, 4, 4), and its count drops from 2 to 1.
    ReleaseObject(a);
    EXPECT_EQ(b->header.refCount, 1);
    EXPECT_EQ(b->parent, g_SceneRoot);
    EXPECT_EQ(GetChildFrame(g_SceneRoot, GetChildCount(g_SceneRoot) - 1), b);
    ExpectMatrixNear(b->world, Identity());
    EXPECT_EQ(GetChildFrame(b, 0), grandchild);  // its own subtree goes with it
}

TEST_F(FrameTree, ReleasingTheRootOnlyDetachesHeldFrames)
{
    FrameObject* held = Make();
    FrameObject* below = Make(held);
    AddRefObject(held);
    // With the root gone, the held frame is not re-hung anywhere: its parent is null, its own
    // child stays below it, and the test's final release frees it.
    ReleaseFixedFrames();
    EXPECT_EQ(held->header.refCount, 1);
    EXPECT_EQ(held->parent, nullptr);
    EXPECT_EQ(below->parent, held);
    EXPECT_EQ(ReleaseObject(held), 0u);
}

TEST_F(FrameTree, WorldUpdateComposesDownTheTree)
{
    FrameObject* a = Make();
    FrameObject* b = Make(a);
    D3DXMATRIX r, t;
    D3DXMatrixRotationY(&r, 3.14159265f / 2);
    D3DXMatrixTranslation(&t, 1, 2, 3);
    D3DXMATRIX la = r * t;
    SetFrameLocalMatrix(a, &la);
    D3DXMatrixTranslation(&t, 1, 0, 0);
    // b's local is written directly, so only the update from the root composes it with a's world.
    b->local = t;
    UpdateFrameWorld(g_SceneRoot);
    ExpectMatrixNear(b->parentWorld, a->world);
    ExpectVectorNear(Row(b->world, 3), {1, 2, 2});  // (1, 0, 0) turned to (0, 0, -1), moved
}

TEST_F(FrameTree, HiddenSubtreeKeepsItsWorld)
{
    FrameObject* a = Make();
    FrameObject* b = Make(a);
    SetFramePosition(a, g_SceneRoot, 1, 0, 0);
    UpdateFrameWorld(g_SceneRoot);
    D3DXMATRIX keptA = a->world, keptB = b->world;

    // hidden equal to 1 skips a and everything below it, so neither world picks up the new locals,
    // even though b itself is not hidden.
    a->hidden = 1;
    b->hidden = 0;
    a->local._41 = 50;
    b->local._42 = 60;
    UpdateFrameWorld(g_SceneRoot);
    ExpectMatrixNear(a->world, keptA, 0);
    ExpectMatrixNear(b->world, keptB, 0);

    a->hidden = 2;  // only exactly 1 hides
    UpdateFrameWorld(g_SceneRoot);
    // With a visible again, b's world translation is its local (0, 60, 0) moved by a's world
    // translation (50, 0, 0), giving (50, 60, 0).
    ExpectVectorNear(Row(b->world, 3), {50, 60, 0});
}

// Stand-ins for records of other kinds: the header and zeros behind it.
ObjectHeader* MakeRecord(u32 type)
{
    auto* header = static_cast<ObjectHeader*>(MemAlloc(1024));
    // The record starts with one reference, which the test holds, so the frame's own reference
    // brings the count to 2.
    InitObjectHeader(header, type);
    return header;
}

TEST_F(FrameTree, AttachmentsHoldOneReference)
{
    FrameObject* frame = Make();
    auto* list = reinterpret_cast<MeshListObject*>(MakeRecord(OBJ_MESH_LIST));
    auto* listHeader = reinterpret_cast<ObjectHeader*>(list);
    SetFrameVisual(frame, list);
    EXPECT_EQ(listHeader->refCount, 2);
    SetFrameVisual(frame, list);  // the same list again neither frees nor adds
    EXPECT_EQ(listHeader->refCount, 2);
    // After the test gives back its reference, the frame still points at the list, which its
    // remaining reference keeps alive.
    ReleaseObject(list);
    EXPECT_EQ(frame->meshList, list);

    auto* first = reinterpret_cast<LightObject*>(MakeRecord(OBJ_LIGHT));
    auto* second = reinterpret_cast<LightObject*>(MakeRecord(OBJ_LIGHT));
    SetFrameLight(frame, first);
    // Setting the same light again adds no second reference.
    SetFrameLight(frame, first);
    EXPECT_EQ(reinterpret_cast<ObjectHeader*>(first)->refCount, 2);
    SetFrameLight(frame, second);  // the light it replaces is given back
    EXPECT_EQ(reinterpret_cast<ObjectHeader*>(first)->refCount, 1);
    EXPECT_EQ(frame->light, second);
    ReleaseObject(first);
    ReleaseObject(second);
    // The frame's release gives back the last references of both.
}

}  // namespace
