#include "scene/mesh_list.h"

#include "app/memory.h"
#include "app/object_release.h"
#include "scene/frame_links.h"
#include "scene/mesh.h"
#include "scene/scene_array.h"

namespace {
constexpr i32 ITEM_STEP = 8;
}

i32 CreateMeshList(MeshListObject** out)
{
    *out = nullptr;
    auto* list = MemAllocRecord<MeshListObject>();
    if (!list)
        return 0;
    if (!GrowSceneArray(&list->items, &list->itemCapacity, ITEM_STEP)) {
        MemFree(list);
        return 0;
    }
    InitObjectHeader(list, OBJ_MESH_LIST);
    *out = list;
    return 1;
}

u32 ReleaseMeshList(MeshListObject* list)
{
    if (!list)
        return 0;
    if (i32 left = DropObjectReference(&list->header); left > 0)
        return static_cast<u32>(left);
    for (i32 i = 0; i < list->itemCount; ++i)
        ReleaseObject(list->items[i]);
    MemFree(list->items);
    MemFree(list);
    return 0;
}

void AddToMeshList(MeshListObject* list, MeshObject* mesh)
{
    if (!mesh)
        return;
    if (list->itemCount + 1 >= list->itemCapacity && !GrowSceneArray(&list->items, &list->itemCapacity, ITEM_STEP))
        return;
    list->items[list->itemCount++] = static_cast<MeshObject*>(AddRefObject(mesh));
}

i32 GetMeshListCount(const MeshListObject* list)
{
    return list->itemCount;
}

MeshObject* GetMeshListItem(const MeshListObject* list, i32 i)
{
    if (i < 0 || i >= list->itemCount || !list->items[i])
        return nullptr;
    return static_cast<MeshObject*>(AddRefObject(list->items[i]));
}

void SetMeshListOwnerFrame(MeshListObject* list, FrameObject* frame)
{
    for (i32 i = 0; list && i < list->itemCount; ++i)
        if (list->items[i])
            list->items[i]->ownerFrame = frame;
}
