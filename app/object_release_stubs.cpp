// Generic releases for the object types whose subsystems are not built yet: one reference
// less, and at the last one the record is unregistered and freed. Each subsystem removes
// its entry here when it defines its own release.
#include "app/memory.h"
#include "app/object_release.h"
#include "scene/morph.h"
#include "scene/pending_links.h"

namespace {
u32 ReleasePlainRecord(void* object)
{
    auto* header = static_cast<ObjectHeader*>(object);
    i32 left = DropObjectReference(header);
    if (left == 0)
        MemFree(object);
    return static_cast<u32>(left);
}
}  // namespace

u32 ReleaseChipNode(ChipNodeObject* o) { return ReleasePlainRecord(o); }
u32 ReleaseChipAnimation(ChipAnimationObject* o) { return ReleasePlainRecord(o); }

// Morph playback, the projection's field of view and model textures, until their code
// lands.
void UpdateMorphController(MorphControllerObject*, ModelObject*, f32) {}
f32 g_FieldOfView = 0.25f;
int LoadModelTexture(SpriteObject** out, const char*)
{
    *out = nullptr;
    return 0;
}
