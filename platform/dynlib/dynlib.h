// Shared libraries loaded by name at run time (the Ogg decoder, the system-information
// library): load, look up an exported function, free.
#pragma once

namespace plat {

struct Module;  // opaque handle of a loaded library

// Null when the library cannot be found or loaded.
Module* LoadLibrary(const char* name);
// Null when the library has no such export.
void* GetProcAddress(Module* module, const char* name);
void FreeLibrary(Module* module);

}  // namespace plat
