/*
 * Loads, compiles and releases the five effect globals. LoadEffects fills each one through
 * LoadEffect, which reads, descrambles and compiles a single file, and ReleaseEffects clears them
 * all. Only g_ToonEffect decides whether a load has already happened.
 */
#include "render/effects.h"

#include "core/files.h"
#include "core/graphics.h"
#include "core/memory.h"
#include "platform/fx/effect.h"

plat::Effect* g_ToonEffect = nullptr;
plat::Effect* g_ToonHighlightEffect = nullptr;
plat::Effect* g_ShadowEffect = nullptr;
plat::Effect* g_PostEffect = nullptr;
plat::Effect* g_FilterEffect = nullptr;

int LoadEffect(const char* path, plat::Effect** out)
{
    u8* data = nullptr;
    u32 size = 0;
    if (LoadFile(path, &data, &size) < 1)
        return 0;
    // The data is decoded in place before compiling, and the buffer is freed whether or not the
    // compile succeeds.
    DescrambleData(data, size);
    // The compiler's error text is not wanted.
    const HRESULT hr = plat::CreateEffect(g_Device, data, size, out, nullptr);
    MemFree(data);
    if (hr == S_OK)
        return 1;
    *out = nullptr;
    return 0;
}

int LoadEffects()
{
    if (g_ToonEffect)
        return 1;
    // Any of the others left from a load without a release in between would leak.
    ReleaseEffects();
    // Each result is ignored, so a file that fails leaves its global null and LoadEffects still
    // returns 1.
    LoadEffect("Ef\\EF01.ef", &g_ToonEffect);
    LoadEffect("Ef\\EF02.ef", &g_ToonHighlightEffect);
    LoadEffect("Ef\\EF03.ef", &g_ShadowEffect);
    LoadEffect("Ef\\EF04.ef", &g_PostEffect);
    LoadEffect("Ef\\EF05.ef", &g_FilterEffect);
    // Both shader slots are left empty after the compiles.
    g_Device->SetVertexShader(nullptr);
    g_Device->SetPixelShader(nullptr);
    return 1;
}

int ReleaseEffects()
{
    for (plat::Effect** effect :
         {&g_ToonEffect, &g_ToonHighlightEffect, &g_ShadowEffect, &g_FilterEffect, &g_PostEffect})
        plat::SafeRelease(*effect);
    return 1;
}
