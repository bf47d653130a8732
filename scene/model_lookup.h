// Lookups by model-file ID over a frame subtree: depth first, the frame before its
// children, children in order, meshes in list order; the first match wins and no
// reference is added. And the passes that turn a loaded model's IDs into frame pointers.
#pragma once
#include "platform/types.h"

struct FrameObject;
struct MeshObject;

enum ObjectIdKind : i32 {
    ID_KIND_FRAME = 0,
    ID_KIND_MESH = 1,
    ID_KIND_MATERIAL = 2,  // the material of a mesh
    ID_KIND_LIGHT = 3,     // the frame's light
};

MeshObject* FindMeshById(FrameObject* frame, u32 id);
// The frame, mesh, material or light of that ID, or null.
void* FindObjectById(FrameObject* frame, u32 id, i32 kind);

// Every frame of the subtree with an IK target ID gets the frame of that ID below root
// (null when none has it).
void ResolveIkTargets(FrameObject* root, FrameObject* frame);
// Each mesh's bones with a non-zero ID get the frame of that ID below root.
void ResolveBoneFrames(FrameObject* root, FrameObject* frame);
