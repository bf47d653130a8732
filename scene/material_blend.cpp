// How a material is drawn: its transparency and the blend states of its diffuse alpha.
#include <cmath>

#include "core/graphics.h"
#include "platform/gfx/device.h"
#include "render/sprite.h"
#include "render/transforms.h"
#include "scene/material.h"

namespace {

// enable, source and dest go to the device's alpha blend states; alpha replaces the diffuse alpha
// in the copy handed to SetMaterial.
struct Blend {
    u32 enable, source, dest;
    f32 alpha;
};

// The first case that applies wins. A NaN alpha counts as 1.
Blend ChooseBlend(const MaterialObject* material)
{
    f32 a = material->d3dMaterial.Diffuse.a;
    if (std::isnan(a))
        a = 1.0f;
    // Opaque: blending off and alpha 1.
    if (!IsMaterialTransparent(material))
        return {0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1.0f};
    // Also reached with alpha near 1 when only the base texture's alpha makes the material
    // transparent.
    if (a >= 0.0001f && a <= 1.0001f)
        return {1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, a};
    // Additive: a = 1.5 gives destination ONE and alpha 0.5; a of 2 or more gives alpha 1.
    if (a > 1.0f)
        return {1, D3DBLEND_SRCALPHA, D3DBLEND_ONE, std::fmin(a - 1.0f, 1.0f)};
    // For a between -1.0001 and 0.0001 the source adds nothing and the target keeps its colour.
    if (a > -1.0001f)
        return {1, D3DBLEND_ZERO, D3DBLEND_ONE, 0.0f};
    // Example: a = -0.5 gives alpha 0.5 with destination INVSRCCOLOR.
    return {1, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, std::fmin(-a, 1.0f)};
}

}  // namespace

i32 IsMaterialTransparent(const MaterialObject* material)
{
    f32 a = material->d3dMaterial.Diffuse.a;
    if (a < 0.9999f || a > 1.0001f)
        return 1;
    const SpriteObject* base = material->textures[0];
    return base && base->hasAlpha == 1 ? 1 : 0;
}

void ApplyMaterial(const MaterialObject* material)
{
    if (!material || !g_Device)
        return;
    Blend blend = ChooseBlend(material);
    g_Device->SetRenderState(D3DRS_SPECULARENABLE, 1);
    g_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend.enable);
    g_Device->SetRenderState(D3DRS_SRCBLEND, blend.source);
    g_Device->SetRenderState(D3DRS_DESTBLEND, blend.dest);
    // A copy, so the material's own diffuse alpha keeps choosing the blend on later draws.
    D3DMATERIAL9 copy = material->d3dMaterial;
    copy.Diffuse.a = blend.alpha;
    g_Device->SetMaterial(&copy);
}
