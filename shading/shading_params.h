// Shading parameters and switches written by the model files, the script, the settings
// and the benchmark, and read by the mesh shading.
#pragma once
#include "platform/types.h"

struct ModelShading;

extern f32 g_LightLevel;  // multiplies the ambient and light colours of every mesh draw
extern f32 g_HdrPower;
extern f32 g_ShadowLightFov;
extern f32 g_ShadowLightNear;
extern f32 g_ShadowLightFar;
extern f32 g_ShadowBias;

// Run-time switches copied from the settings by start-up and the setup dialog.
extern i32 g_OutlineOn;
extern i32 g_SelfShadowOn;
extern i32 g_SecondTextureOn;
extern i32 g_HdrOn;
// The soft filter and the depth of field: the setup dialog sets them, the benchmark's
// cameras switch the depth of field.
extern i32 g_SoftFilterOn;
extern i32 g_DepthOfFieldOn;

// The values a model or motion file carried, into the globals above (those it had).
void ApplyModelShading(const ModelShading& shading);
