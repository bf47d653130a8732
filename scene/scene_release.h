// The releases of the scene's object types; ReleaseObject reaches them through the
// registrars beside the code that makes each type.
#pragma once
#include "core/object_release.h"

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
// Releases everything the model holds.
u32 ReleaseModel(ModelObject* model);
