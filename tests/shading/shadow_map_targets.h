// The shadow map, its surface and its depth surface made straight into their globals, for
// the self-shadow tests on either device.
#pragma once
#include "platform/gfx/device.h"
#include "render/render_targets.h"

inline bool MakeShadowMapTargets(plat::Device* device, u32 width, u32 height)
{
    g_ShadowMapWidth = static_cast<i32>(width);
    g_ShadowMapHeight = static_cast<i32>(height);
    return SUCCEEDED(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                           &g_ShadowMapTexture)) &&
           SUCCEEDED(g_ShadowMapTexture->GetSurfaceLevel(0, &g_ShadowMapSurface)) &&
           SUCCEEDED(device->CreateDepthStencilSurface(width, height, D3DFMT_D16, 0, 0, 0, &g_ShadowDepthSurface));
}

inline void ReleaseShadowMapTargets()
{
    plat::SafeRelease(g_ShadowDepthSurface);
    plat::SafeRelease(g_ShadowMapSurface);
    plat::SafeRelease(g_ShadowMapTexture);
    g_ShadowMapWidth = g_ShadowMapHeight = 4096;
}
