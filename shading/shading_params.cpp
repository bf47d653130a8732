/*
 * Holds the shading parameters and switches with their start values. When a model carries a shadow
 * projection or a glow power, it copies those values in.
 */
#include "shading/shading_params.h"

#include "scene/model_load.h"

f32 g_LightLevel = 1.0f;
f32 g_HdrPower = 0.8f;
f32 g_ShadowLightFov = 0.35f;
f32 g_ShadowLightNear = 1.0f;
f32 g_ShadowLightFar = 400.0f;
f32 g_ShadowBias = 0.001f;

i32 g_OutlineOn = 1;
i32 g_SelfShadowOn = 0;
i32 g_SecondTextureOn = 1;
i32 g_HdrOn = 0;
i32 g_SoftFilterOn = 0;
i32 g_DepthOfFieldOn = 0;

void ApplyModelShading(const ModelShading& shading)
{
    // The four shadow values are taken together or not at all.
    if (shading.hasShadow) {
        g_ShadowLightFov = shading.shadowFov;
        g_ShadowLightNear = shading.shadowNear;
        g_ShadowLightFar = shading.shadowFar;
        g_ShadowBias = shading.shadowBias;
    }
    if (shading.hasHdrPower)
        g_HdrPower = shading.hdrPower;
}
