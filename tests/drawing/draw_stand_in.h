// The render globals and entries the scene drawing uses, for its tests and performance
// program until the render code exists: effects and textures the test sets, an open
// scene, and a surface copy through the device.
#pragma once
#include "platform/types.h"

namespace plat { class Device; class Effect; }

extern i32 g_StandInSceneOpen;  // what IsInScene answers
extern i32 g_StandInSurfaceCopies;

// Compiles data/Ef/<name> for the device; null when it does not compile.
plat::Effect* LoadSourceEffect(plat::Device* device, const char* name);
