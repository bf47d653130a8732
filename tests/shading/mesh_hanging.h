// Hanging meshes on frames for the drawing tests and the performance program.
#pragma once
#include "core/object.h"
#include "scene/frame.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "scene/mesh_list.h"

// A new material of the given diffuse colour on the mesh (which holds its only reference).
inline void GiveMaterial(MeshObject* mesh, D3DCOLORVALUE diffuse)
{
    MaterialObject* material = nullptr;
    CreateMaterial(&material);
    material->d3dMaterial.Diffuse = diffuse;
    SetMeshMaterial(mesh, material);
    ReleaseObject(material);
}

// Appends the mesh to the frame's mesh list (made on first use) and hands the caller's
// reference to the list; the mesh is placed by the frame.
inline void HangMesh(FrameObject* frame, MeshObject* mesh)
{
    mesh->ownerFrame = frame;
    if (!frame->meshList) {
        MeshListObject* list = nullptr;
        CreateMeshList(&list);
        SetFrameVisual(frame, list);
        ReleaseObject(list);
    }
    AddToMeshList(frame->meshList, mesh);
    ReleaseObject(mesh);
}
