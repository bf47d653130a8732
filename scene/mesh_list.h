// Mesh lists: the meshes hung on one frame (the frame's visual).
#pragma once
#include <cstddef>

#include "core/object.h"

struct MeshObject;

struct MeshListObject {
    ObjectHeader header;
    MeshObject** items;  // one counted reference each
    i32 itemCount;
    i32 itemCapacity;  // a multiple of 8
};
static_assert(offsetof(MeshListObject, header) == 0);

// 1 and an empty list with room for 8; 0 and null when the memory cannot be had.
i32 CreateMeshList(MeshListObject** out);
// Appends the mesh (the same mesh may come twice) and takes a reference; null is ignored.
void AddToMeshList(MeshListObject* list, MeshObject* mesh);
i32 GetMeshListCount(const MeshListObject* list);
// The mesh with one reference added, which the caller gives back; null outside the list.
MeshObject* GetMeshListItem(const MeshListObject* list, i32 i);
