// The per-type releases that ReleaseObject dispatches to. Each subsystem defines its own;
// app/object_release_stubs.cpp holds the generic ones for types not yet built.
#pragma once
#include "core/object.h"

namespace plat { class Unknown; }

struct MeshObject;
struct MaterialObject;
struct MeshListObject;
struct LightObject;
struct FrameObject;
struct AnimTrackObject;
struct AnimSetObject;
struct MorphSetObject;
struct MorphControllerObject;
struct MaterialTrackObject;
struct MaterialAnimSetObject;
struct ModelObject;
struct ChipNodeObject;
struct ChipAnimationObject;

// Objects that hold exactly one layer interface right after their header: sprites
// (a texture) and sounds (a sound buffer). ReleaseSound serves types 2, 17 and 18.
struct InterfaceObject {
    ObjectHeader header;
    plat::Unknown* iface;
};

u32 ReleaseSound(void* object);
u32 ReleaseMesh(MeshObject* mesh);
u32 ReleaseMaterial(MaterialObject* material);
u32 ReleaseMeshList(MeshListObject* list);
u32 ReleaseLight(LightObject* light);
u32 ReleaseFrame(FrameObject* frame);
u32 ReleaseAnimationTrack(AnimTrackObject* track);
u32 ReleaseAnimationSet(AnimSetObject* set);
u32 ReleaseMorphSet(MorphSetObject* set);
u32 ReleaseMorphController(MorphControllerObject* controller);
u32 ReleaseMaterialTrack(MaterialTrackObject* track);
u32 ReleaseMaterialAnimSet(MaterialAnimSetObject* set);
u32 ReleaseModel(ModelObject* model);
u32 ReleaseChipNode(ChipNodeObject* node);
u32 ReleaseChipAnimation(ChipAnimationObject* animation);
