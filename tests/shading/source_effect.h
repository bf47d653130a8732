// The shipped effect files compiled straight from data/Ef for the drawing tests and the
// performance program.
#pragma once
#include "platform/types.h"

namespace plat {
class Device;
class Effect;
}  // namespace plat

// Compiles data/Ef/<name> for the device; null when it does not compile.
plat::Effect* LoadSourceEffect(plat::Device* device, const char* name);
