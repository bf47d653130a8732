// Shading settings that model files, scripts and the benchmark write: the self shadow's
// light projection and the glow power.
#pragma once
#include "platform/types.h"

extern f32 g_ShadowLightFov;  // radians
extern f32 g_ShadowLightNear;
extern f32 g_ShadowLightFar;
extern f32 g_ShadowBias;
extern f32 g_HdrPower;
