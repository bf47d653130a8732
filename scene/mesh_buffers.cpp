// Creating a mesh: its device vertex and index buffers and the system copy.
#include <cstring>

#include "core/graphics.h"
#include "core/memory.h"
#include "platform/gfx/device.h"
#include "render/transforms.h"
#include "scene/mesh.h"
#include "scene/scene_release.h"

// ReleaseObject reaches the release of what this file makes through these.
[[maybe_unused]] static const bool kObjMeshRelease =
    RegisterObjectRelease(OBJ_MESH, ReleaseAs<MeshObject, ReleaseMesh>);

namespace {

// Bytes of the position part: 12 for three floats, 16 with RHW or one blend value, and 4 more for
// each further blend value; 0 for any other position code.
u32 PositionSize(u32 fvf)
{
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
        return 12;
    case D3DFVF_XYZRHW:
        return 16;
    case D3DFVF_XYZB1:
        return 16;
    case D3DFVF_XYZB2:
        return 20;
    case D3DFVF_XYZB3:
        return 24;
    case D3DFVF_XYZB4:
        return 28;
    case D3DFVF_XYZB5:
        return 32;
    default:
        return 0;
    }
}

// With vertexCount 0 any index fails; with indexCount 0 the check passes.
bool IndicesInRange(const u16* indices, u32 indexCount, u32 vertexCount)
{
    for (u32 i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount)
            return false;
    return true;
}

// Offset and size 0 lock the whole buffer; a failed lock is returned before anything is copied.
template <class Buffer>
HRESULT FillBuffer(Buffer* buffer, const void* data, u32 size)
{
    void* target = nullptr;
    if (HRESULT hr = buffer->Lock(0, 0, &target, 0); FAILED(hr))
        return hr;
    std::memcpy(target, data, size);
    return buffer->Unlock();
}

// Each failure returns at once and leaves what was already made in the mesh, so CreateMesh's
// ReleaseMesh frees it. The flag is set right after the upload, because the system copy made next
// holds the same bytes.
HRESULT FillMesh(MeshObject* mesh, const void* vertices, u32 vertexBytes, const u16* indices, u32 indexBytes)
{
    HRESULT hr = g_Device->CreateVertexBuffer(vertexBytes, 0, mesh->fvf, D3DPOOL_MANAGED, &mesh->vertexBuffer);
    if (FAILED(hr) || FAILED(hr = FillBuffer(mesh->vertexBuffer, vertices, vertexBytes)))
        return hr;
    mesh->vertexBufferCurrent = 1;
    mesh->systemVertices = static_cast<u8*>(MemAlloc(vertexBytes));
    if (!mesh->systemVertices)
        return E_OUTOFMEMORY;
    std::memcpy(mesh->systemVertices, vertices, vertexBytes);
    hr = g_Device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                     &mesh->indexBuffer);
    if (FAILED(hr))
        return hr;
    return FillBuffer(mesh->indexBuffer, indices, indexBytes);
}

}  // namespace

// Example: MESH_FVF gives 28 for XYZB4, plus 12 for the normal, 4 for diffuse and 2 x 8 for two
// texture sets, 60 bytes in all, as MeshVertex asserts.
u32 GetFvfVertexSize(u32 fvf)
{
    u32 size = PositionSize(fvf);
    if (fvf & D3DFVF_NORMAL)
        size += 12;
    if (fvf & D3DFVF_DIFFUSE)
        size += 4;
    if (fvf & D3DFVF_SPECULAR)
        size += 4;
    return size + 8 * ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
}

HRESULT CreateMesh(MeshObject** out, u32 fvf, const void* vertices, u32 vertexCount, const u16* indices, u32 indexCount)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    u32 vertexSize = GetFvfVertexSize(fvf);
    // The products are taken in 64 bits so the size checks cannot wrap. The values are narrowed to
    // u32 only after both checks pass.
    u64 vertexBytes = static_cast<u64>(vertexSize) * vertexCount;
    u64 indexBytes = static_cast<u64>(indexCount) * 2;
    if (!g_Device || !vertices || !indices || vertexBytes > UINT32_MAX - 64 || indexBytes > UINT32_MAX - 64 ||
        !IndicesInRange(indices, indexCount, vertexCount))
        return D3DERR_INVALIDCALL;

    auto* mesh = MemAllocRecord<MeshObject>();
    if (!mesh)
        return E_OUTOFMEMORY;
    InitObjectHeader(mesh, OBJ_MESH);
    mesh->fvf = fvf;
    mesh->vertexSize = vertexSize;
    mesh->vertexCount = vertexCount;
    mesh->indexCount = indexCount;
    if (HRESULT hr = FillMesh(mesh, vertices, static_cast<u32>(vertexBytes), indices, static_cast<u32>(indexBytes));
        FAILED(hr)) {
        ReleaseMesh(mesh);  // the only reference: frees what was made
        return hr;
    }
    mesh->flags = MESH_FLAG_OUTLINE_BIAS | MESH_FLAG_SHADOW;
    mesh->lineWidth = 1.0f;
    *out = mesh;
    return S_OK;
}
