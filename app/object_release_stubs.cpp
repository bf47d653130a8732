// Generic releases for the object types whose subsystems are not built yet: one reference
// less, and at the last one the record is unregistered and freed. Each subsystem removes
// its entry here when it defines its own release.
#include "app/memory.h"
#include "app/object_release.h"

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
