// Stands in for the render code's transform cache, projection settings, graphics globals
// and model-texture sprites until that code exists; tests and performance programs link
// render_stand_in.cpp.
#pragma once
#include "platform/math/types.h"

struct SpriteObject;

extern f32 g_StandInFieldOfView;  // what SetFieldOfView was last given

// A registered model-texture sprite without a texture, one reference.
SpriteObject* MakeModelTexture(const char* name, u32 hasAlpha);
