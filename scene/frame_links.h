// What frames need from the records that hang on them (defined by the mesh-list and
// light code).
#pragma once

struct FrameObject;
struct MeshListObject;
struct LightObject;

// Records frame (or null) as the ownerFrame of every mesh in the list.
void SetMeshListOwnerFrame(MeshListObject* list, FrameObject* frame);
// Records frame (or null) as the light's ownerFrame.
void SetLightOwnerFrame(LightObject* light, FrameObject* frame);
