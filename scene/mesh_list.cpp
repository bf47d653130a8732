/*
 * Keeps a counted list of meshes that grows in steps of eight slots and holds one reference for
 * each appended mesh. All of them are given back when the list's own last reference goes. Reading
 * an item hands out a further reference, while SetMeshListOwnerFrame writes an uncounted frame
 * pointer into every mesh.
 */
#include "scene/mesh_list.h"

#include "core/memory.h"
#include "scene/frame_links.h"
#include "scene/mesh.h"
#include "scene/scene_array.h"
#include "scene/scene_release.h"

// ReleaseObject reaches the release of what this file makes through these.
[[maybe_unused]] static const bool kObjMeshListRelease =
    RegisterObjectRelease(OBJ_MESH_LIST, ReleaseAs<MeshListObject, ReleaseMeshList>);

namespace {
constexpr i32 ITEM_STEP = 8;
}

i32 CreateMeshList(MeshListObject** out)
{
    *out = AllocateWithArray(OBJ_MESH_LIST, &MeshListObject::items, &MeshListObject::itemCapacity, ITEM_STEP);
    return *out ? 1 : 0;
}

u32 ReleaseMeshList(MeshListObject* list)
{
    if (!list)
        return 0;
    if (i32 left = DropObjectReference(&list->header); left > 0)
        return static_cast<u32>(left);
    // The members are released only once the list itself is no longer referenced.
    ReleaseMembers(list->items, list->itemCount);
    MemFree(list);
    return 0;
}

void AddToMeshList(MeshListObject* list, MeshObject* mesh)
{
    if (mesh)
        AppendCounted(&list->items, &list->itemCount, &list->itemCapacity, ITEM_STEP, mesh);
}

i32 GetMeshListCount(const MeshListObject* list) { return list->itemCount; }

MeshObject* GetMeshListItem(const MeshListObject* list, i32 i)
{
    // A null slot also gives null, the same as an index outside the list.
    if (i < 0 || i >= list->itemCount || !list->items[i])
        return nullptr;
    return static_cast<MeshObject*>(AddRefObject(list->items[i]));
}

void SetMeshListOwnerFrame(MeshListObject* list, FrameObject* frame)
{
    // A null list is accepted here and does nothing, and null slots are skipped.
    for (i32 i = 0; list && i < list->itemCount; ++i)
        if (list->items[i])
            list->items[i]->ownerFrame = frame;
}
