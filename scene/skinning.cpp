// Bones of a mesh and the matrices the skinning effects read from the transform cache.
#include <cstring>

#include "core/graphics.h"
#include "platform/gfx/d3d_constants.h"
#include "platform/math/matrix.h"
#include "render/transforms.h"
#include "scene/frame.h"
#include "scene/mesh.h"

i32 SetMeshBones(MeshObject* mesh, u32 boneCount, const u32* boneIds, const D3DXMATRIX* boneOffsets)
{
    if (boneCount > MESH_MAX_BONES || (boneCount > 0 && (!boneIds || !boneOffsets)))
        return 0;
    mesh->boneCount = boneCount;
    std::memset(mesh->boneFrames, 0, sizeof mesh->boneFrames);
    if (boneCount > 0) {
        std::memcpy(mesh->boneIds, boneIds, boneCount * sizeof(u32));
        std::memcpy(mesh->boneOffsets, boneOffsets, boneCount * sizeof(D3DXMATRIX));
    }
    return 1;
}

void SetMeshTransforms(const MeshObject* mesh)
{
    D3DXMATRIX ownerWorld;
    if (mesh->ownerFrame)
        ownerWorld = mesh->ownerFrame->world;
    else
        D3DXMatrixIdentity(&ownerWorld);
    SetCachedTransform(D3DTS_WORLD, &ownerWorld);

    u32 bones = mesh->boneCount < MESH_MAX_BONES ? mesh->boneCount : MESH_MAX_BONES;
    for (u32 i = 0; i < bones; ++i) {
        // A bone whose frame did not resolve keeps its vertices with the mesh.
        D3DXMATRIX palette = ownerWorld;
        if (const FrameObject* bone = mesh->boneFrames[i])
            D3DXMatrixMultiply(&palette, &mesh->boneOffsets[i], &bone->world);
        SetCachedTransform(static_cast<int>(D3DTS_WORLDMATRIX(i + 1)), &palette);
    }
}
