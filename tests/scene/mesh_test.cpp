/*
 * Tests creating model meshes through the recording device fixture, which lets them check the
 * exact device calls and make chosen calls fail. They cover vertex sizes taken from format bits,
 * the fixed flag bit values, creation defaults and buffer contents, refusal of bad input and
 * device failures, and vertex locking. The rest check the reference counts that tie meshes to
 * materials, textures, mesh lists and frames, with the final release expected to return 0.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/device.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "scene/mesh_list.h"
#include "tests/scene/device_fixture.h"
#include "tests/scene/mesh_fixtures.h"

namespace {

using Meshes = SceneDeviceTest;

TEST(MeshFormat, VertexSizesFollowTheFormatBits)
{
    // GetFvfVertexSize adds up the parts the bits name; for the model vertex 0x25C that is
    // position with four blend floats (28), normal (12), diffuse (4) and two texture pairs (16),
    // 60 in all, the same layout the MDT tests find from version 3.
    struct Case {
        u32 fvf, size;
    } cases[] = {
        {0x25C, 60},  // the model vertex
        {0x112, 32},  // position, normal, one texture set
        {0x142, 24},  // position, diffuse, one texture set
        {0x144, 28},  // pre-transformed sprite vertex
        {0x002, 12}, {0x004, 16}, {0x006, 16}, {0x008, 20},
        {0x00A, 24}, {0x00C, 28}, {0x00E, 32}, {0x0C2, 20},  // diffuse and specular
        {0x802, 76},                                         // eight texture sets
        {0x000, 0},  {0x4002, 0},                            // no position, or one the table does not know
        {0x022, 12},                                         // point size adds nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFvfVertexSize(c.fvf), c.size) << std::hex << c.fvf;
}

// The flag word is stored in the model files, so its bits are fixed.
TEST(MeshFormat, FlagBitsKeepTheirStoredValues)
{
    const u32 flags[] = {MESH_FLAG_TWO_SIDED, MESH_FLAG_NO_ZTEST,     MESH_FLAG_NO_ZWRITE, MESH_FLAG_OUTLINE_BIAS,
                         MESH_FLAG_SHADOW,    MESH_FLAG_FLIP_NORMALS, MESH_FLAG_WIREFRAME, MESH_FLAG_DOF_MASK,
                         MESH_FLAG_UNLIT,     MESH_FLAG_HIDDEN,       MESH_FLAG_BRIGHT,    MESH_FLAG_AFTER_POST};
    // The i-th name must be bit i, so this list is in bit order and a new flag can only go at its
    // end.
    for (u32 i = 0; i < std::size(flags); ++i)
        EXPECT_EQ(flags[i], 1u << i);
    EXPECT_EQ(MESH_FVF, 0x25Cu);
}

TEST_F(Meshes, ACreatedMeshHoldsItsDataAndTheCreationDefaults)
{
    // Three rows of two give 6 vertices and two quads of 6 indices give 12, hence buffers of 6 ×
    // 60 = 360 and 12 × 2 = 24 bytes.
    std::vector<MeshVertex> vertices = StripVertices(3, 2.0f, [](int r) { return static_cast<u32>(r); });
    std::vector<u16> indices = StripIndices(3);
    MeshObject* mesh = MakeMesh(vertices, indices);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->header.refCount, 1);
    EXPECT_EQ(mesh->header.name[0], '\0');
    EXPECT_EQ(mesh->fvf, MESH_FVF);
    EXPECT_EQ(mesh->vertexSize, 60u);
    EXPECT_EQ(mesh->vertexCount, 6u);
    EXPECT_EQ(mesh->indexCount, 12u);
    // 0x18 is bits 3 and 4, the outline bias and shadow flags by the order tested above.
    EXPECT_EQ(mesh->flags, 0x18u);
    EXPECT_EQ(mesh->lineWidth, 1.0f);
    EXPECT_EQ(mesh->material, nullptr);
    EXPECT_EQ(mesh->vertexBufferCurrent, 1u);
    EXPECT_EQ(std::memcmp(mesh->systemVertices, vertices.data(), 6 * 60), 0);

    void* data = nullptr;
    // Both device buffers, like the system copy, must hold the given data byte for byte.
    ASSERT_EQ(mesh->vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), S_OK);
    EXPECT_EQ(std::memcmp(data, vertices.data(), 6 * 60), 0);
    mesh->vertexBuffer->Unlock();
    ASSERT_EQ(mesh->indexBuffer->Lock(0, 0, &data, 0), S_OK);
    EXPECT_EQ(std::memcmp(data, indices.data(), 12 * 2), 0);
    mesh->indexBuffer->Unlock();

    const std::vector<plat::RecordedCall> calls = recorder->calls();
    // Gives the arguments of the first recorded call with that name, or an empty list if there is
    // none.
    auto created = [&](const char* name) {
        for (const plat::RecordedCall& call : calls)
            if (call.name == name)
                return call.args;
        return std::vector<u64>{};
    };
    EXPECT_EQ(created("CreateVertexBuffer"), (std::vector<u64>{360, 0, MESH_FVF, D3DPOOL_MANAGED}));
    EXPECT_EQ(created("CreateIndexBuffer"),
              (std::vector<u64>{24, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED}));
    EXPECT_EQ(ReleaseObject(mesh), 0u);
}

TEST_F(Meshes, BadInputCreatesNothing)
{
    std::vector<MeshVertex> vertices = StripVertices(2, 1.0f, [](int) { return 0u; });
    std::vector<u16> indices = StripIndices(2);
    const u16 outside[] = {0, 1, 4};
    struct Case {
        const char* what;
        const void* vertices;
        u32 vertexCount;
        const u16* indices;
        u32 indexCount;
    } cases[] = {
        {"index past the vertices", vertices.data(), 4, outside, 3},
        {"index equal to the count", vertices.data(), 3, indices.data(), 6},
        {"no vertex data", nullptr, 4, indices.data(), 6},
        {"no index data", vertices.data(), 4, nullptr, 6},
        {"no vertices", vertices.data(), 0, indices.data(), 0},
        {"size beyond 32 bits", vertices.data(), 0x08000000, indices.data(), 6},
    };
    // The last case is 2^27 vertices of 60 bytes, more than 2^32 bytes; none of the cases gets as
    // far as an index buffer.
    for (const Case& c : cases) {
        // Starts non-null so the check shows that a failed creation sets the output to null.
        MeshObject* mesh = reinterpret_cast<MeshObject*>(1);
        EXPECT_TRUE(FAILED(CreateMesh(&mesh, MESH_FVF, c.vertices, c.vertexCount, c.indices, c.indexCount))) << c.what;
        EXPECT_EQ(mesh, nullptr) << c.what;
    }
    EXPECT_EQ(recorder->CountCalls("CreateIndexBuffer"), 0u);

    // With no device at all creation gives D3DERR_INVALIDCALL; the global is put back for the
    // tests after.
    plat::Device* device = g_Device;
    g_Device = nullptr;
    MeshObject* mesh;
    EXPECT_EQ(CreateMesh(&mesh, MESH_FVF, vertices.data(), 4, indices.data(), 6), D3DERR_INVALIDCALL);
    g_Device = device;
}

// A failing device call gives its code back, and whatever was made before it goes again
// (the sanitizer build sees a leak).
TEST_F(Meshes, DeviceFailuresGiveTheirCodeAndLeaveNothing)
{
    std::vector<MeshVertex> vertices = StripVertices(2, 1.0f, [](int) { return 0u; });
    std::vector<u16> indices = StripIndices(2);
    // Each named call is made to fail in turn, and its code must come back unchanged.
    for (const char* call : {"CreateVertexBuffer", "VertexBuffer::Lock", "CreateIndexBuffer", "IndexBuffer::Lock"}) {
        recorder->FailCall(call, D3DERR_OUTOFVIDEOMEMORY);
        MeshObject* mesh = reinterpret_cast<MeshObject*>(1);
        EXPECT_EQ(CreateMesh(&mesh, MESH_FVF, vertices.data(), 4, indices.data(), 6), D3DERR_OUTOFVIDEOMEMORY) << call;
        EXPECT_EQ(mesh, nullptr);
    }
}

TEST_F(Meshes, LockingTheVerticesMarksTheBufferStale)
{
    MeshObject* mesh = MakeQuadMesh();
    u32 count = 0;
    void* vertices = nullptr;
    EXPECT_EQ(LockMeshVertices(mesh, &count, &vertices), 0);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(vertices, mesh->systemVertices);
    // Locking hands out the system copy itself and clears vertexBufferCurrent, marking the device
    // buffer as no longer matching it.
    EXPECT_EQ(mesh->vertexBufferCurrent, 0u);
    static_cast<MeshVertex*>(vertices)[3].position.x = 7.0f;
    EXPECT_EQ(UnlockMeshVertices(mesh), 0);
    ReleaseObject(mesh);
}

TEST_F(Meshes, TheMeshHoldsItsMaterialAndItsMaterialsTextures)
{
    MeshObject* mesh = MakeQuadMesh();
    MaterialObject* material;
    CreateMaterial(&material);
    SetMeshMaterial(mesh, material);
    SetMeshMaterial(mesh, material);  // the same material again keeps it
    // One reference from the creator and one from the mesh; setting the same material again adds
    // none.
    EXPECT_EQ(material->header.refCount, 2);

    SpriteObject* texture = MakeModelTexture("skin.bmp", 0);
    SetMeshTexture(mesh, 5, texture);
    EXPECT_EQ(material->usedTextureSlots, 0u);
    SetMeshTexture(mesh, 0, texture);
    SetMeshTexture(mesh, 1, texture);
    SetMeshTexture(mesh, 3, texture);
    // usedTextureSlots is one past the highest slot set, not a count: slots 0, 1 and 3 give 4 and
    // clearing 3 leaves 2, while slot 5 changed nothing.
    EXPECT_EQ(material->usedTextureSlots, 4u);
    ClearMeshTexture(mesh, 3);
    EXPECT_EQ(material->usedTextureSlots, 2u);
    ReleaseObject(texture);

    ReleaseMeshMaterial(mesh);
    EXPECT_EQ(mesh->material, nullptr);
    SetMeshTexture(mesh, 0, texture);  // without a material: nothing
    SetMeshMaterial(mesh, material);
    ReleaseObject(material);
    // The mesh held the last reference to the material, which held the texture, so all three are
    // gone and the name lookup finds nothing.
    EXPECT_EQ(ReleaseObject(mesh), 0u);  // the material, and with it the texture, go too
    EXPECT_EQ(FindObjectByName("skin.bmp", OBJ_SPRITE), nullptr);
}

TEST_F(Meshes, ListsGrowByEightAndHandOutCountedItems)
{
    MeshListObject* list;
    ASSERT_EQ(CreateMeshList(&list), 1);
    EXPECT_EQ(list->itemCapacity, 8);
    MeshObject* mesh = MakeQuadMesh();
    for (int i = 0; i < 7; ++i)
        AddToMeshList(list, mesh);
    // Capacity stays 8 after 7 adds and doubles to 16 on the 8th; the null add is ignored, so the
    // count is 8 and the mesh has its own reference plus 8.
    EXPECT_EQ(list->itemCapacity, 8);
    AddToMeshList(list, mesh);
    EXPECT_EQ(list->itemCapacity, 16);
    AddToMeshList(list, nullptr);
    EXPECT_EQ(GetMeshListCount(list), 8);
    EXPECT_EQ(mesh->header.refCount, 9);

    for (i32 i : {-1, 8, 100})
        EXPECT_EQ(GetMeshListItem(list, i), nullptr) << i;
    // Items are handed out with a reference added (9 to 10), which the caller releases;
    // out-of-range indices give null.
    MeshObject* item = GetMeshListItem(list, 7);
    EXPECT_EQ(item, mesh);
    EXPECT_EQ(mesh->header.refCount, 10);
    ReleaseObject(item);

    ReleaseObject(mesh);
    EXPECT_EQ(ReleaseObject(list), 0u);  // frees the mesh with its last reference
}

TEST_F(Meshes, AFrameRecordsItselfAsTheOwnerOfItsVisualsMeshes)
{
    MeshListObject* list;
    CreateMeshList(&list);
    MeshObject* meshes[2] = {MakeQuadMesh(), MakeQuadMesh()};
    for (MeshObject* mesh : meshes) {
        AddToMeshList(list, mesh);
        ReleaseObject(mesh);
    }
    FrameObject* frame = Make(nullptr, "Body");
    SetFrameVisual(frame, list);
    // From here the frame holds the list's only reference, and the list holds the meshes'.
    ReleaseObject(list);
    EXPECT_EQ(meshes[0]->ownerFrame, frame);
    EXPECT_EQ(meshes[1]->ownerFrame, frame);
    SetFrameVisual(frame, list);  // the same list again keeps it
    EXPECT_EQ(list->header.refCount, 1);
    ReleaseObject(frame);  // the list and its meshes go with the frame
}

}  // namespace
