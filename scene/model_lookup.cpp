/*
 * Searches a frame tree depth first for meshes, materials and lights by ID, and turns the IDs
 * stored in frames and meshes into frame pointers. Each frame's own mesh list or light is checked
 * before its children. The resolve passes look every ID up over the whole tree from root, so they
 * must run after the tree is complete.
 */
#include "scene/model_lookup.h"

#include "scene/frame.h"
#include "scene/light.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "scene/mesh_list.h"

namespace {

// The first mesh of the subtree, in search order, that match accepts.
template <class Match>
MeshObject* SearchMeshes(FrameObject* frame, const Match& match)
{
    // Null entries in the list are skipped.
    if (const MeshListObject* list = frame->meshList)
        for (i32 i = 0; i < list->itemCount; ++i)
            if (list->items[i] && match(list->items[i]))
                return list->items[i];
    for (i32 i = 0; i < frame->childCount; ++i)
        if (MeshObject* found = SearchMeshes(frame->children[i], match))
            return found;
    return nullptr;
}

LightObject* FindLightById(FrameObject* frame, u32 id)
{
    if (frame->light && frame->light->id == id)
        return frame->light;
    for (i32 i = 0; i < frame->childCount; ++i)
        if (LightObject* found = FindLightById(frame->children[i], id))
            return found;
    return nullptr;
}

}  // namespace

MeshObject* FindMeshById(FrameObject* frame, u32 id)
{
    if (!frame)
        return nullptr;
    // With duplicate IDs, the mesh met first in search order is returned.
    return SearchMeshes(frame, [id](const MeshObject* m) { return m->id == id; });
}

void* FindObjectById(FrameObject* frame, u32 id, i32 kind)
{
    if (!frame)
        return nullptr;
    switch (kind) {
    case ID_KIND_FRAME:
        return FindFrameById(frame, id);
    case ID_KIND_MESH:
        return FindMeshById(frame, id);
    // A material is found through a mesh that holds it; the pointer comes back without an added
    // reference.
    case ID_KIND_MATERIAL: {
        MeshObject* mesh =
            SearchMeshes(frame, [id](const MeshObject* m) { return m->material && m->material->id == id; });
        return mesh ? mesh->material : nullptr;
    }
    case ID_KIND_LIGHT:
        return FindLightById(frame, id);
    default:
        return nullptr;
    }
}

void ResolveIkTargets(FrameObject* root, FrameObject* frame)
{
    // An ID of 0 leaves ikTarget as it was; any other ID stores whatever FindFrameById finds.
    if (frame->ikTargetId != 0)
        frame->ikTarget = FindFrameById(root, frame->ikTargetId);
    for (i32 i = 0; i < frame->childCount; ++i)
        ResolveIkTargets(root, frame->children[i]);
}

void ResolveBoneFrames(FrameObject* root, FrameObject* frame)
{
    if (const MeshListObject* list = frame->meshList) {
        for (i32 m = 0; m < list->itemCount; ++m) {
            MeshObject* mesh = list->items[m];
            // The count is capped at 128 so the loop stays inside the bone arrays; a null mesh
            // gives no iterations.
            u32 bones = mesh && mesh->boneCount < MESH_MAX_BONES ? mesh->boneCount : MESH_MAX_BONES;
            for (u32 b = 0; mesh && b < bones; ++b)
                if (mesh->boneIds[b] != 0)
                    mesh->boneFrames[b] = FindFrameById(root, mesh->boneIds[b]);
        }
    }
    for (i32 i = 0; i < frame->childCount; ++i)
        ResolveBoneFrames(root, frame->children[i]);
}
