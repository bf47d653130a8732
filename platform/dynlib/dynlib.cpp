#include "platform/dynlib/dynlib.h"

#include <dlfcn.h>

namespace plat {

Module* LoadLibrary(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    // Local binding: two libraries of ours may export the same names.
    return static_cast<Module*>(dlopen(name, RTLD_NOW | RTLD_LOCAL));
}

void* GetProcAddress(Module* module, const char* name)
{
    if (!module || !name)
        return nullptr;
    return dlsym(module, name);
}

void FreeLibrary(Module* module)
{
    if (module)
        dlclose(module);
}

}  // namespace plat
