// Meshes: a managed vertex and 16-bit index buffer with a system copy of the vertices,
// a material, up to 128 bones, and the drawing settings and flag word of one piece of a
// model. Mesh lists hold the meshes hung on one frame.
#pragma once
#include <cstddef>

#include "core/object.h"
#include "platform/gfx/d3d_constants.h"
#include "platform/math/types.h"

namespace plat {
class VertexBuffer;
class IndexBuffer;
}  // namespace plat
struct FrameObject;
struct MaterialObject;
struct SpriteObject;

// The model vertex: each blend value holds a palette index plus 0.999 x its weight;
// palette entry 0 is the mesh's own world matrix, entry n bone n.
struct MeshVertex {
    D3DXVECTOR3 position;
    f32 blend[4];
    D3DXVECTOR3 normal;
    D3DCOLOR diffuse;
    D3DXVECTOR2 uv;
    D3DXVECTOR2 uv2;
};
static_assert(sizeof(MeshVertex) == 60);
static_assert(offsetof(MeshVertex, blend) == 12);
static_assert(offsetof(MeshVertex, normal) == 28);
static_assert(offsetof(MeshVertex, diffuse) == 40);
static_assert(offsetof(MeshVertex, uv) == 44);
static_assert(offsetof(MeshVertex, uv2) == 52);

constexpr u32 MESH_FVF = D3DFVF_XYZB4 | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;  // 0x25C
constexpr u32 MESH_MAX_BONES = 128;

// The mesh flag word.
constexpr u32 MESH_FLAG_TWO_SIDED = 0x1;
constexpr u32 MESH_FLAG_NO_ZTEST = 0x2;
constexpr u32 MESH_FLAG_NO_ZWRITE = 0x4;
constexpr u32 MESH_FLAG_OUTLINE_BIAS = 0x8;
constexpr u32 MESH_FLAG_SHADOW = 0x10;
constexpr u32 MESH_FLAG_FLIP_NORMALS = 0x20;
constexpr u32 MESH_FLAG_WIREFRAME = 0x40;
constexpr u32 MESH_FLAG_DOF_MASK = 0x80;
constexpr u32 MESH_FLAG_UNLIT = 0x100;
constexpr u32 MESH_FLAG_HIDDEN = 0x200;
constexpr u32 MESH_FLAG_BRIGHT = 0x400;
constexpr u32 MESH_FLAG_AFTER_POST = 0x800;

struct MeshObject {
    ObjectHeader header;
    u32 id;  // number in the model file
    u32 fvf;
    u32 vertexSize;
    plat::VertexBuffer* vertexBuffer;
    u8* systemVertices;       // the authoritative copy, vertexCount x vertexSize bytes
    u32 vertexBufferCurrent;  // 0: the buffer must be filled from the copy before a draw
    u32 vertexCount;
    plat::IndexBuffer* indexBuffer;
    u32 indexCount;
    u32* vertexIds;  // per-vertex numbers the morph targets refer to; may be null
    u32 vertexIdCount;
    MaterialObject* material;  // one counted reference
    f32 zBias;
    f32 sortValue;
    u32 flags;  // MESH_FLAG_*
    f32 lineWidth;
    u32 lineColour;  // bytes 0, 1, 2: x, y, z of the outline colour
    f32 overlayColour[4];
    FrameObject* ownerFrame;  // whose world places the mesh; not counted
    u32 boneCount;
    FrameObject* boneFrames[MESH_MAX_BONES];  // resolved from boneIds; not counted
    u32 boneIds[MESH_MAX_BONES];
    D3DXMATRIX boneOffsets[MESH_MAX_BONES];  // bind space into the bone's space
    u32 lightExcludeMask;
};
static_assert(offsetof(MeshObject, header) == 0);

// Bytes per vertex of a flexible vertex format: position, normal, colours and texture
// sets only.
u32 GetFvfVertexSize(u32 fvf);

// 0 (S_OK) and a new unnamed mesh without material in out; otherwise the failure code,
// nothing made and out null. Refused with D3DERR_INVALIDCALL: no device, sizes beyond
// 32 bits, missing data, or an index not below vertexCount.
HRESULT CreateMesh(MeshObject** out, u32 fvf, const void* vertices, u32 vertexCount, const u16* indices,
                   u32 indexCount);

// The mesh takes a reference to the new material before it gives back the old one.
void SetMeshMaterial(MeshObject* mesh, MaterialObject* material);
void ReleaseMeshMaterial(MeshObject* mesh);
// Texture slots 0..4 of the mesh's material; nothing without a material.
void SetMeshTexture(MeshObject* mesh, u32 slot, SpriteObject* texture);
void ClearMeshTexture(MeshObject* mesh, u32 slot);

// The system copy for in-place rewriting (morphs); the next draw uploads it.
i32 LockMeshVertices(MeshObject* mesh, u32* vertexCount, void** vertices);
i32 UnlockMeshVertices(MeshObject* mesh);

// Stores the bones (frames resolved later, from the ids). 0 and the mesh unchanged for
// more than 128 bones or missing data; 1 otherwise.
i32 SetMeshBones(MeshObject* mesh, u32 boneCount, const u32* boneIds, const D3DXMATRIX* boneOffsets);
// Transform-cache entry 256 = the owner frame's world (identity without one); entry
// 257 + i = bone i's offset x its frame's world, or the owner's world for a bone whose
// frame did not resolve.
void SetMeshTransforms(const MeshObject* mesh);
