// Shading parameters written by the model files, the script and the benchmark and read by
// the shading.
#pragma once
#include "platform/types.h"

extern f32 g_LightLevel;
extern f32 g_HdrPower;
extern f32 g_ShadowLightFov;
extern f32 g_ShadowLightNear;
extern f32 g_ShadowLightFar;
extern f32 g_ShadowBias;
