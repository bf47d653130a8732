// The release of engine objects: the generic release of one-interface objects, and the table
// through which ReleaseObject reaches the release of each type's owning subsystem.
#pragma once
#include "core/object.h"

namespace plat {
class Unknown;
}

// Objects that hold exactly one layer interface right after their header: sprites
// (a texture) and sounds (a sound buffer). ReleaseSound serves types 2, 17 and 18.
struct InterfaceObject {
    ObjectHeader header;
    plat::Unknown* iface;
};

u32 ReleaseSound(void* object);

// The release of one object type; returns what ReleaseObject returns for it.
using ReleaseFunction = u32 (*)(void* object);

// The one call that runs down the floors: the subsystem that makes objects of a type
// registers their release here, beside the code that makes them (a static registrar), so
// that a program that can make such an object always links its release. Returns true.
bool RegisterObjectRelease(u32 type, ReleaseFunction release);

// A registrar's release for a record type whose release takes the record.
template <class T, auto Release>
u32 ReleaseAs(void* object)
{
    return static_cast<u32>(Release(static_cast<T*>(object)));
}

// The same for the types whose dispatch answers 0 whatever is left (models and CHP parts).
template <class T, auto Release>
u32 ReleaseAsZero(void* object)
{
    Release(static_cast<T*>(object));
    return 0;
}
