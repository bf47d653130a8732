/*
 * Creates and releases the global render targets, depth surfaces and default textures.
 * CreateRenderTargets first releases everything and resets the shadow-map size. It then makes each
 * group only when its effect has loaded and its setting holds exactly 1. A failed creation leaves
 * nulls and skips the steps that depend on it. KeptTargetSurface maps a target texture back to the
 * surface fetched with it, so callers can reuse that one surface object.
 */
#include "render/render_targets.h"

#include <utility>

#include "core/graphics.h"
#include "core/settings.h"
#include "render/effects.h"
#include "render/surface_ops.h"

using plat::SafeRelease;
using plat::Surface;
using plat::Texture;

Texture* g_WhiteTexture = nullptr;
Texture* g_DefaultStage2Texture = nullptr;
Texture* g_ShadowMapTexture = nullptr;
Surface* g_ShadowMapSurface = nullptr;
Surface* g_ShadowDepthSurface = nullptr;
Texture* g_ScreenWorkTexture1 = nullptr;
Surface* g_ScreenWorkSurface1 = nullptr;
Texture* g_ScreenWorkTexture2 = nullptr;
Surface* g_ScreenWorkSurface2 = nullptr;
Texture* g_HdrSourceTexture = nullptr;
Surface* g_HdrSourceSurface = nullptr;
Texture* g_HdrDownScaleTexture = nullptr;
Surface* g_HdrDownScaleSurface = nullptr;
Texture* g_HdrBloomTexture = nullptr;
Surface* g_HdrBloomSurface = nullptr;
Texture* g_StarTextures[STAR_TARGETS] = {};
Surface* g_StarSurfaces[STAR_TARGETS] = {};
Surface* g_BackBufferCopySurface = nullptr;
Texture* g_FilterSourceTexture = nullptr;
Texture* g_CrossFadeTexture = nullptr;
Texture* g_DofMaskTexture = nullptr;
Surface* g_DofMaskSurface = nullptr;
Texture* g_DofSharpTexture = nullptr;
Surface* g_DofSharpSurface = nullptr;

i32 g_ShadowMapWidth = 4096;
i32 g_ShadowMapHeight = 4096;
i32 g_HdrWorkWidth = 0;
i32 g_HdrWorkHeight = 0;

namespace {

// A switch of the settings counts as on only when it holds exactly 1.
bool IsOn(u32 value) { return value == 1; }

// The texture has a single mip level; on failure the result is null.
Texture* MakeTexture(u32 width, u32 height, u32 format, u32 usage, u32 pool)
{
    Texture* texture = nullptr;
    if (FAILED(g_Device->CreateTexture(width, height, 1, usage, format, pool, &texture)))
        return nullptr;
    return texture;
}

// The texture goes in the managed pool, unlike the targets in the default pool, yet
// ReleaseRenderTargets releases it and CreateRenderTargets remakes it along with them.
Texture* MakeDefaultTexture(D3DCOLOR color)
{
    Texture* texture = MakeTexture(32, 32, D3DFMT_X8R8G8B8, 0, D3DPOOL_MANAGED);
    FillTexture(texture, nullptr, color);
    return texture;
}

// A target texture with its level-0 surface, cleared to transparent black. Without its
// surface the texture is released too, unless the caller keeps such textures.
bool MakeTarget(u32 width, u32 height, u32 format, Texture** texture, Surface** surface,
                bool keepWithoutSurface = false)
{
    *texture = MakeTexture(width, height, format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    if (!*texture)
        return false;
    // When the surface cannot be fetched, *surface is null. The result is true only if the caller
    // asked to keep the texture.
    if (FAILED((*texture)->GetSurfaceLevel(0, surface))) {
        *surface = nullptr;
        if (!keepWithoutSurface)
            SafeRelease(*texture);
        return *texture != nullptr;
    }
    FillSurfaceRect(*surface, nullptr, 0x00000000);
    return true;
}

void CreateShadowMap()
{
    // Each failure halves both sides. For example, 4096 fails and 2048 succeeds, giving a 2048 x
    // 2048 map. If even 32 fails, the size drops to 16, the loop ends and no map exists.
    while (g_ShadowMapWidth >= 32) {
        if (MakeTarget(g_ShadowMapWidth, g_ShadowMapHeight, D3DFMT_A8R8G8B8, &g_ShadowMapTexture, &g_ShadowMapSurface))
            break;
        g_ShadowMapWidth /= 2;
        g_ShadowMapHeight /= 2;
    }
    // The depth surface is tried only when the map and its surface exist, at the map's final size,
    // in a 16-bit depth format.
    if (g_ShadowMapSurface &&
        FAILED(g_Device->CreateDepthStencilSurface(g_ShadowMapWidth, g_ShadowMapHeight, D3DFMT_D16, D3DMULTISAMPLE_NONE,
                                                   0, 0, &g_ShadowDepthSurface)))
        g_ShadowDepthSurface = nullptr;
}

void CreateGlowTargets(u32 width, u32 height, u32 backBufferFormat)
{
    // For example, a 1366 x 768 back buffer gives a working size of 1364 x 768.
    g_HdrWorkWidth = static_cast<i32>(width - width % 4);
    g_HdrWorkHeight = static_cast<i32>(height - height % 4);
    MakeTarget(width, height, D3DFMT_A8R8G8B8, &g_ScreenWorkTexture1, &g_ScreenWorkSurface1);
    MakeTarget(width, height, D3DFMT_A8R8G8B8, &g_ScreenWorkTexture2, &g_ScreenWorkSurface2);
    // A failure of the first work target does not stop the chain; a missing second work target or
    // HDR source stops everything after it. The source uses the back buffer's own format.
    if (!g_ScreenWorkTexture2 || !MakeTarget(width, height, backBufferFormat, &g_HdrSourceTexture, &g_HdrSourceSurface))
        return;
    // The down-scale and bloom targets carry a pixel of border on each side.
    const u32 smallWidth = static_cast<u32>(g_HdrWorkWidth / 20), smallHeight = static_cast<u32>(g_HdrWorkHeight / 20);
    // When the down-scale target fails, the bloom target is not attempted, and neither are the
    // stars.
    if (!MakeTarget(smallWidth + 2, smallHeight + 2, D3DFMT_X8R8G8B8, &g_HdrDownScaleTexture, &g_HdrDownScaleSurface) ||
        !MakeTarget(smallWidth + 2, smallHeight + 2, D3DFMT_X8R8G8B8, &g_HdrBloomTexture, &g_HdrBloomSurface))
        return;
    for (int i = 0; i < STAR_TARGETS; ++i)
        MakeTarget(smallWidth, smallHeight, D3DFMT_A8R8G8B8, &g_StarTextures[i], &g_StarSurfaces[i], true);
}

Texture* MakeScreenTarget(u32 width, u32 height, u32 format)
{
    return MakeTexture(width, height, format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
}

}  // namespace

void CreateRenderTargets()
{
    // What an earlier creation left is released first, so a second call leaks nothing.
    ReleaseRenderTargets();
    // The size is reset before the device check, so it reads 4096 even when nothing is created.
    g_ShadowMapWidth = 4096;
    g_ShadowMapHeight = 4096;
    if (!g_Device)
        return;
    const u32 width = g_PresentParams.BackBufferWidth, height = g_PresentParams.BackBufferHeight;
    const u32 format = g_PresentParams.BackBufferFormat;

    g_WhiteTexture = MakeDefaultTexture(0xFFFFFFFF);
    g_DefaultStage2Texture = MakeDefaultTexture(0x008080FF);
    if (g_ShadowEffect && IsOn(g_SystemBlock.selfShadow))
        CreateShadowMap();
    if (g_PostEffect && IsOn(g_SystemBlock.hdrOn))
        CreateGlowTargets(width, height, format);
    // This is a plain render-target surface in the back buffer's format, with no texture behind
    // it.
    if (FAILED(
            g_Device->CreateRenderTarget(width, height, format, D3DMULTISAMPLE_NONE, 0, 0, &g_BackBufferCopySurface)))
        g_BackBufferCopySurface = nullptr;
    // This texture and the cross-fade texture keep no surface, so KeptTargetSurface returns null
    // for both.
    g_FilterSourceTexture = MakeScreenTarget(width, height, format);
    // Either setting is enough; both depth-of-field targets are tried independently, and a failure
    // of the first does not stop the second.
    if (g_PostEffect && (IsOn(g_SystemBlock.softFilterOn) || IsOn(g_SystemBlock.depthOfFieldOn))) {
        MakeTarget(width, height, D3DFMT_X8R8G8B8, &g_DofMaskTexture, &g_DofMaskSurface);
        MakeTarget(width, height, D3DFMT_X8R8G8B8, &g_DofSharpTexture, &g_DofSharpSurface);
    }
    g_CrossFadeTexture = MakeScreenTarget(width, height, format);
}

void ReleaseRenderTargets()
{
    // Every global passes through SafeRelease whether or not it was made, so a partial creation is
    // undone as fully as a complete one.
    SafeRelease(g_DefaultStage2Texture);
    SafeRelease(g_WhiteTexture);
    SafeRelease(g_ShadowDepthSurface);
    SafeRelease(g_ShadowMapSurface);
    SafeRelease(g_ShadowMapTexture);
    SafeRelease(g_FilterSourceTexture);
    SafeRelease(g_BackBufferCopySurface);
    SafeRelease(g_ScreenWorkSurface1);
    SafeRelease(g_ScreenWorkTexture1);
    SafeRelease(g_ScreenWorkSurface2);
    SafeRelease(g_ScreenWorkTexture2);
    SafeRelease(g_HdrSourceSurface);
    SafeRelease(g_HdrSourceTexture);
    SafeRelease(g_HdrDownScaleSurface);
    SafeRelease(g_HdrDownScaleTexture);
    SafeRelease(g_HdrBloomTexture);
    SafeRelease(g_HdrBloomSurface);
    for (int i = 0; i < STAR_TARGETS; ++i) {
        SafeRelease(g_StarSurfaces[i]);
        SafeRelease(g_StarTextures[i]);
    }
    SafeRelease(g_DofMaskSurface);
    SafeRelease(g_DofMaskTexture);
    SafeRelease(g_DofSharpSurface);
    SafeRelease(g_DofSharpTexture);
    SafeRelease(g_CrossFadeTexture);
}

Surface* KeptTargetSurface(const Texture* texture)
{
    // A null texture returns null at once.
    if (!texture)
        return nullptr;
    // The table is rebuilt on each call from the current globals, so it follows every recreation.
    const std::pair<Texture*, Surface*> kept[] = {
        {g_ShadowMapTexture, g_ShadowMapSurface},       {g_ScreenWorkTexture1, g_ScreenWorkSurface1},
        {g_ScreenWorkTexture2, g_ScreenWorkSurface2},   {g_HdrSourceTexture, g_HdrSourceSurface},
        {g_HdrDownScaleTexture, g_HdrDownScaleSurface}, {g_HdrBloomTexture, g_HdrBloomSurface},
        {g_DofMaskTexture, g_DofMaskSurface},           {g_DofSharpTexture, g_DofSharpSurface},
    };
    for (const auto& [t, surface] : kept)
        if (t == texture)
            return surface;
    // The star targets are searched apart from the table.
    for (int i = 0; i < STAR_TARGETS; ++i)
        if (g_StarTextures[i] == texture)
            return g_StarSurfaces[i];
    return nullptr;
}
