/*
 * Defines the shadow projection, shadow bias and glow power globals with their start values.
 */
#include "shading/shading_values.h"

f32 g_ShadowLightFov = 0.35f;
f32 g_ShadowLightNear = 1.0f;
f32 g_ShadowLightFar = 400.0f;
f32 g_ShadowBias = 0.001f;
f32 g_HdrPower = 0.8f;
