// The render targets, depth surfaces and default textures that the shading and the
// screen effects draw into and read. Each global is null while absent, and every user
// tests it at each use. Targets live in the device's default pool, which a reset
// discards: ReleaseRenderTargets before every reset, CreateRenderTargets after it (after
// LoadEffects, since which targets are made follows the effects that loaded).
#pragma once
#include "platform/gfx/device.h"

constexpr int STAR_TARGETS = 6;

// Managed 32 x 32 defaults: white, and (red 128, green 128, blue 255).
extern plat::Texture* g_WhiteTexture;
extern plat::Texture* g_DefaultStage2Texture;
// Self shadow (with the shadow effect and the self-shadow setting).
extern plat::Texture* g_ShadowMapTexture;
extern plat::Surface* g_ShadowMapSurface;
extern plat::Surface* g_ShadowDepthSurface;
// The glow chain (with the post effect and the glow setting); also the soft filter's, the
// depth of field's and the transitions' working copies.
extern plat::Texture* g_ScreenWorkTexture1;
extern plat::Surface* g_ScreenWorkSurface1;
extern plat::Texture* g_ScreenWorkTexture2;
extern plat::Surface* g_ScreenWorkSurface2;
extern plat::Texture* g_HdrSourceTexture;
extern plat::Surface* g_HdrSourceSurface;
extern plat::Texture* g_HdrDownScaleTexture;
extern plat::Surface* g_HdrDownScaleSurface;
extern plat::Texture* g_HdrBloomTexture;
extern plat::Surface* g_HdrBloomSurface;
extern plat::Texture* g_StarTextures[STAR_TARGETS];
extern plat::Surface* g_StarSurfaces[STAR_TARGETS];
// Always made.
extern plat::Surface* g_BackBufferCopySurface;
extern plat::Texture* g_FilterSourceTexture;
extern plat::Texture* g_CrossFadeTexture;
// Depth of field (with the post effect and the soft-filter or depth-of-field setting).
extern plat::Texture* g_DofMaskTexture;
extern plat::Surface* g_DofMaskSurface;
extern plat::Texture* g_DofSharpTexture;
extern plat::Surface* g_DofSharpSurface;

// The shadow map's size: 4096 at the start of every creation, halved while it cannot be
// made (16 when no size could).
extern i32 g_ShadowMapWidth;
extern i32 g_ShadowMapHeight;
// The back buffer's size rounded down to multiples of 4, set when the glow targets are made.
extern i32 g_HdrWorkWidth;
extern i32 g_HdrWorkHeight;

// Makes every texture and surface that the loaded effects and the settings call for, at
// the back buffer's size; whatever cannot be made stays null, and what depends on it is
// not attempted.
void CreateRenderTargets();
// Releases and clears all of them; harmless when they are already gone.
void ReleaseRenderTargets();
// The level-0 surface kept above for one of these target textures, or null for any other
// texture: asking a texture for its surface makes a new surface object every time.
plat::Surface* KeptTargetSurface(const plat::Texture* texture);
