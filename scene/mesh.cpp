/*
 * Releases a mesh once its last reference goes, and manages its one counted material reference and
 * its vertex copy. The mesh's texture calls go to its material. Locking the vertices marks the
 * device buffer as out of date.
 */
#include "scene/mesh.h"

#include "core/memory.h"
#include "platform/gfx/device.h"
#include "scene/material.h"
#include "scene/scene_release.h"

u32 ReleaseMesh(MeshObject* mesh)
{
    if (!mesh)
        return 0;
    // While other references remain, only the count drops and the number left is returned.
    if (i32 left = DropObjectReference(&mesh->header); left > 0)
        return static_cast<u32>(left);
    // Bone and owner frames are not references.
    ReleaseMeshMaterial(mesh);
    MemFree(mesh->systemVertices);
    MemFree(mesh->vertexIds);
    plat::SafeRelease(mesh->vertexBuffer);
    plat::SafeRelease(mesh->indexBuffer);
    MemFree(mesh);
    return 0;
}

void SetMeshMaterial(MeshObject* mesh, MaterialObject* material)
{
    // The new reference is taken before the old one is given back, so setting the mesh's current
    // material again does not free it in between.
    if (material)
        AddRefObject(material);
    ReleaseMeshMaterial(mesh);
    mesh->material = material;
}

void ReleaseMeshMaterial(MeshObject* mesh)
{
    ReleaseObject(mesh->material);
    mesh->material = nullptr;
}

void SetMeshTexture(MeshObject* mesh, u32 slot, SpriteObject* texture)
{
    SetMaterialTexture(mesh->material, slot, texture);
}

void ClearMeshTexture(MeshObject* mesh, u32 slot) { ClearMaterialTexture(mesh->material, slot); }

i32 LockMeshVertices(MeshObject* mesh, u32* vertexCount, void** vertices)
{
    *vertexCount = mesh->vertexCount;
    *vertices = mesh->systemVertices;
    // The caller rewrites the copy in place, so it is marked stale here; UnlockMeshVertices then
    // has nothing to do.
    mesh->vertexBufferCurrent = 0;
    return 0;
}

i32 UnlockMeshVertices(MeshObject*) { return 0; }
