#include "render/effects.h"

#include "app/files.h"
#include "app/graphics.h"
#include "app/memory.h"

plat::Effect* g_ToonEffect = nullptr;
plat::Effect* g_ToonHighlightEffect = nullptr;
plat::Effect* g_ShadowEffect = nullptr;
plat::Effect* g_PostEffect = nullptr;
plat::Effect* g_FilterEffect = nullptr;

namespace {

// The effect layer's compiler and release.
HRESULT CreateEffect(const u8* data, u32 size, plat::Effect** effect)
{
    *effect = nullptr;
    return E_FAIL;
}

void ReleaseEffect(plat::Effect*& effect)
{
    effect = nullptr;
}

}  // namespace

int LoadEffect(const char* path, plat::Effect** out)
{
    u8* data = nullptr;
    u32 size = 0;
    if (LoadFile(path, &data, &size) < 1)
        return 0;
    DescrambleData(data, size);
    const HRESULT hr = CreateEffect(data, size, out);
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
    LoadEffect("Ef\\EF01.ef", &g_ToonEffect);
    LoadEffect("Ef\\EF02.ef", &g_ToonHighlightEffect);
    LoadEffect("Ef\\EF03.ef", &g_ShadowEffect);
    LoadEffect("Ef\\EF04.ef", &g_PostEffect);
    LoadEffect("Ef\\EF05.ef", &g_FilterEffect);
    g_Device->SetVertexShader(nullptr);
    g_Device->SetPixelShader(nullptr);
    return 1;
}

int ReleaseEffects()
{
    for (plat::Effect** effect : {&g_ToonEffect, &g_ToonHighlightEffect, &g_ShadowEffect, &g_FilterEffect, &g_PostEffect})
        if (*effect)
            ReleaseEffect(*effect);
    return 1;
}
