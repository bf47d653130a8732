// The single release entry: dispatch on the type code to the owning subsystem's release.
#include "core/object_release.h"

u32 ReleaseObject(void* object)
{
    if (!object)
        return 0;
    auto* header = static_cast<ObjectHeader*>(object);
    switch (header->type) {
    case OBJ_MESH: return ReleaseMesh(static_cast<MeshObject*>(object));
    case OBJ_SPRITE:
    case OBJ_RESERVED_17:
    case OBJ_SOUND: return ReleaseSound(object);
    case OBJ_MATERIAL: return ReleaseMaterial(static_cast<MaterialObject*>(object));
    case OBJ_MESH_LIST: return ReleaseMeshList(static_cast<MeshListObject*>(object));
    case OBJ_LIGHT: return ReleaseLight(static_cast<LightObject*>(object));
    case OBJ_FRAME: return ReleaseFrame(static_cast<FrameObject*>(object));
    case OBJ_ANIM_TRACK: return ReleaseAnimationTrack(static_cast<AnimTrackObject*>(object));
    case OBJ_ANIM_SET: return ReleaseAnimationSet(static_cast<AnimSetObject*>(object));
    case OBJ_MORPH_SET: return ReleaseMorphSet(static_cast<MorphSetObject*>(object));
    case OBJ_MORPH_CONTROLLER: return ReleaseMorphController(static_cast<MorphControllerObject*>(object));
    case OBJ_MATERIAL_TRACK: return ReleaseMaterialTrack(static_cast<MaterialTrackObject*>(object));
    case OBJ_MATERIAL_ANIM_SET: return ReleaseMaterialAnimSet(static_cast<MaterialAnimSetObject*>(object));
    case OBJ_MODEL: ReleaseModel(static_cast<ModelObject*>(object)); return 0;
    case OBJ_CHP_NODE: ReleaseChipNode(static_cast<ChipNodeObject*>(object)); return 0;
    case OBJ_CHP_ANIMATION: ReleaseChipAnimation(static_cast<ChipAnimationObject*>(object)); return 0;
    default: return 0;
    }
}
