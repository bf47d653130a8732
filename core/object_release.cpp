// The single release entry: dispatch on the type code to the release its owner registered.
#include "core/object_release.h"

namespace {

// Constant-initialised, so registrars running at static initialisation find it ready.
constinit ReleaseFunction g_ReleaseFunctions[OBJECT_TYPE_SLOTS] = {
    nullptr, nullptr, ReleaseSound, nullptr, nullptr, nullptr, nullptr, nullptr,      nullptr,      nullptr,
    nullptr, nullptr, nullptr,      nullptr, nullptr, nullptr, nullptr, ReleaseSound, ReleaseSound,
};

}  // namespace

bool RegisterObjectRelease(u32 type, ReleaseFunction release)
{
    if (type < OBJECT_TYPE_SLOTS)
        g_ReleaseFunctions[type] = release;
    return true;
}

u32 ReleaseObject(void* object)
{
    if (!object)
        return 0;
    const u32 type = static_cast<ObjectHeader*>(object)->type;
    if (type >= OBJECT_TYPE_SLOTS || !g_ReleaseFunctions[type])
        return 0;
    return g_ReleaseFunctions[type](object);
}
