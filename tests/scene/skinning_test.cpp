/*
 * Tests the mesh bone API. SetMeshBones stores up to 128 bone ids and offset matrices.
 * SetMeshTransforms then writes a palette into the transform table: the owner frame's world at
 * index 256, and each bone's offset times its frame's world at 257 plus its index. Missing frames
 * fall back to the owner's world, or to identity when there is no owner. Before each call the
 * tests fill the table with marker matrices, so any entry that still holds a marker was not
 * written.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/graphics.h"
#include "platform/math/matrix.h"
#include "render/transforms.h"
#include "scene/mesh.h"
#include "tests/platform/math/math_expect.h"
#include "tests/scene/device_fixture.h"
#include "tests/scene/mesh_fixtures.h"

namespace {

using Skinning = SceneDeviceTest;

// D3DXMatrixTranslation returns the pointer it was given, so dereferencing it yields the filled
// matrix.
D3DXMATRIX Translation(f32 x, f32 y, f32 z)
{
    D3DXMATRIX m;
    return *D3DXMatrixTranslation(&m, x, y, z);
}

D3DXMATRIX Cached(int index)
{
    D3DXMATRIX m;
    // Each read also checks the accessor's result, so an index outside 0..1000 fails the test
    // instead of returning an untouched matrix.
    EXPECT_EQ(GetCachedTransform(index, &m), 1);
    return m;
}

// Marks cache entries so that a test can see which ones were written.
void FillCache(int first, int last, f32 marker)
{
    // The marker sits in the translation row, so a test only has to check _41 to tell a written
    // entry from an untouched one.
    D3DXMATRIX m = Translation(marker, marker, marker);
    for (int i = first; i <= last; ++i)
        SetCachedTransform(i, &m);
}

struct Bones {
    std::vector<u32> ids;
    std::vector<D3DXMATRIX> offsets;
};

Bones BoneData(u32 count)
{
    Bones b;
    for (u32 i = 0; i < count; ++i) {
        // Bone i gets id 100 + i and an offset that moves it down by i in y; for example, bone 127
        // gets id 227.
        b.ids.push_back(100 + i);
        b.offsets.push_back(Translation(0.0f, -static_cast<f32>(i), 0.0f));
    }
    return b;
}

TEST_F(Skinning, MoreThan128BonesAreRefused)
{
    MeshObject* mesh = MakeQuadMesh();
    Bones many = BoneData(129);
    // 129 is one over the limit: the call returns 0 and stores no bones.
    EXPECT_EQ(SetMeshBones(mesh, 129, many.ids.data(), many.offsets.data()), 0);
    EXPECT_EQ(mesh->boneCount, 0u);
    EXPECT_EQ(SetMeshBones(mesh, 128, many.ids.data(), many.offsets.data()), 1);
    EXPECT_EQ(mesh->boneCount, 128u);
    EXPECT_EQ(mesh->boneIds[127], 227u);
    // A null id array is refused as well, and the 128 bones from the previous call stay, so a
    // failing call changes nothing.
    EXPECT_EQ(SetMeshBones(mesh, 3, nullptr, many.offsets.data()), 0);
    EXPECT_EQ(mesh->boneCount, 128u);
    ReleaseObject(mesh);
}

// Entry 256 is the owner's world; 257 + i bone i's offset times its frame's world.
TEST_F(Skinning, ThePaletteHoldsTheOwnerThenEachBone)
{
    FrameObject* owner = Make(nullptr, "Body");
    SetFramePosition(owner, g_SceneRoot, 5.0f, 0.0f, 0.0f);
    std::vector<FrameObject*> boneFrames;
    for (int i = 0; i < 3; ++i) {
        FrameObject* bone = Make(owner);
        SetFramePosition(bone, g_SceneRoot, 5.0f, 2.0f * i, 1.0f);
        boneFrames.push_back(bone);
    }
    MeshObject* mesh = MakeQuadMesh();
    mesh->ownerFrame = owner;
    Bones bones = BoneData(3);
    ASSERT_EQ(SetMeshBones(mesh, 3, bones.ids.data(), bones.offsets.data()), 1);
    for (int i = 0; i < 3; ++i)
        mesh->boneFrames[i] = boneFrames[i];

    // Entries 256 to 300 are marked, so entry 260, one past the third bone, shows that nothing
    // beyond 259 was written.
    FillCache(256, 300, 99.0f);
    SetMeshTransforms(mesh);
    ExpectMatrixNear(Cached(256), owner->world);
    for (int i = 0; i < 3; ++i)
        ExpectMatrixNear(Cached(257 + i), bones.offsets[i] * boneFrames[i]->world);
    // The owner is at (5, 0, 0) and bone 2's frame at (5, 4, 1). Its offset moves it by -2 in y,
    // so its palette translation has y = 2.
    ExpectMatrixNear(Cached(260), Translation(99, 99, 99));
    // Bone i's offset moves it down by i, its frame up by 2i: a net +i in y.
    EXPECT_NEAR(Cached(259)._42, 2.0f, 1e-5f);
    ReleaseObject(mesh);
}

TEST_F(Skinning, UnresolvedFramesFallBackToTheOwnerOrIdentity)
{
    FrameObject* owner = Make(nullptr, "Body");
    SetFramePosition(owner, g_SceneRoot, 0.0f, 3.0f, 0.0f);
    FrameObject* bone = Make(owner);
    MeshObject* mesh = MakeQuadMesh();
    Bones bones = BoneData(2);
    SetMeshBones(mesh, 2, bones.ids.data(), bones.offsets.data());
    // Bone 0's frame is left unresolved, so its entry 257 gets the owner's world with no offset
    // applied.
    mesh->boneFrames[1] = bone;  // bone 0 did not resolve

    mesh->ownerFrame = owner;
    SetMeshTransforms(mesh);
    ExpectMatrixNear(Cached(257), owner->world);
    ExpectMatrixNear(Cached(258), bones.offsets[1] * bone->world);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // With neither an owner nor bone 0's frame, entries 256 and 257 both become identity.
    mesh->ownerFrame = nullptr;
    SetMeshTransforms(mesh);
    ExpectMatrixNear(Cached(256), identity);
    ExpectMatrixNear(Cached(257), identity);
    ReleaseObject(mesh);
}

TEST_F(Skinning, BoneCountsSetTheWrittenRange)
{
    FrameObject* owner = Make(nullptr, "Body");
    struct Case {
        u32 bones;
        int lastWritten;
    } cases[] = {{0, 256}, {1, 257}, {60, 316}, {128, 384}};
    for (const Case& c : cases) {
        MeshObject* mesh = MakeQuadMesh();
        mesh->ownerFrame = owner;
        Bones bones = BoneData(c.bones);
        SetMeshBones(mesh, c.bones, bones.ids.data(), bones.offsets.data());
        for (u32 i = 0; i < c.bones; ++i)
            mesh->boneFrames[i] = owner;
        FillCache(256, 400, 99.0f);
        SetMeshTransforms(mesh);
        EXPECT_NE(Cached(c.lastWritten)._41, 99.0f) << c.bones;
        EXPECT_EQ(Cached(c.lastWritten + 1)._41, 99.0f) << c.bones;
        // Even a count written past the limit never reaches beyond bone 128.
        mesh->boneCount = 500;
        FillCache(256, 400, 99.0f);
        SetMeshTransforms(mesh);
        // Entry 385 is 257 + 128, the first entry past the largest allowed palette.
        EXPECT_EQ(Cached(385)._41, 99.0f);
        ReleaseObject(mesh);
    }
    EXPECT_EQ(recorder->CountCalls("SetTransform"), 0u);  // world and bones stay in the cache
}

}  // namespace
