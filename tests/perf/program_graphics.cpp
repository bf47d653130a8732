/*
 * Brings up and tears down the program's graphics for the perf programs and picture tests. Start
 * takes the settings as they stand, so ChooseSettings comes first. ReadBackFrame copies each drawn
 * frame into Start's read-back surface. Stop undoes Start, even after a Start that returned false.
 */
#include "tests/perf/program_graphics.h"

#include "app/graphics_init.h"
#include "core/graphics.h"
#include "core/memory.h"
#include "core/object.h"
#include "core/screen_mode.h"
#include "core/settings.h"
#include "render/effects.h"
#include "render/render_targets.h"
#include "scenario/font.h"
#include "scene/frame.h"
#include "shading/draw_lists.h"
#include "shading/shading_params.h"
#include "tests/platform/gfx/recording_fixture.h"

namespace programgraphics {

void ChooseSettings(bool everyEffect)
{
    // Settings are reset first, so with everyEffect false the defaults stand and only the lines
    // after the branch change anything.
    ResetSettings(0);
    SystemBlock& s = g_SystemBlock;
    if (everyEffect) {
        s.selfShadow = s.hdrOn = s.softFilterOn = s.depthOfFieldOn = s.backHighlightOn = 1;
        s.costume = s.timeOfDay = s.lighting = 0;
        s.weather = 5;
        s.blackBars = 1;
    }
    s.loopMode = 0;
    // The renderer's switches are copied after the block is final, so they match either branch.
    g_SelfShadowOn = static_cast<i32>(s.selfShadow);
    g_HdrOn = static_cast<i32>(s.hdrOn);
    g_SoftFilterOn = static_cast<i32>(s.softFilterOn);
    g_DepthOfFieldOn = static_cast<i32>(s.depthOfFieldOn);
    g_OutlineOn = g_SecondTextureOn = 1;
    g_UseDefaultStage = g_UseDefaultMusic = 1;
}

bool Start(Graphics* g, u32 width, u32 height, u32 samples, bool readBack)
{
    g->d3d = plat::CreateGlDirect3D();
    if (!g->d3d)
        return false;
    g_PresentParams = plat::TestPresentParameters(width, height);
    g_PresentParams.MultiSampleType = samples;
    if (FAILED(g->d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &g_PresentParams,
                                    &g_Device)))
        return false;
    g_D3D = g->d3d;
    g_ScreenMode = g_AppliedScreenMode = 1;
    // This is set once the device exists, so any later failure still leads Stop to release
    // everything made from here on.
    g->started = true;
    BuildFixedScene();
    g->effectsLoaded = LoadEffects() != 0;
    CreateRenderTargets();
    g_Device->GetRenderTarget(0, &g->backBuffer);
    if (readBack)
        g_Device->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &g->readBack);
    if (readBack && samples > 1)
        g_Device->CreateRenderTarget(width, height, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &g->resolved);
    // The result is false when any surface asked for is missing: with readBack, 4 samples and no
    // resolve target, Start returns false.
    return g->backBuffer && (!readBack || (g->readBack && (samples <= 1 || g->resolved)));
}

void Stop(Graphics* g)
{
    // Only a started Graphics owns the device and scene; d3d is made before started is set, so it
    // is released outside the check and a Start that failed at device creation is still cleaned
    // up.
    if (g->started) {
        g->started = false;
        plat::SafeRelease(g->readBack);
        plat::SafeRelease(g->resolved);
        plat::SafeRelease(g->backBuffer);
        ReleaseRenderTargets();
        ReleaseEffects();
        ResetDrawLists(nullptr);
        FreeDrawLists();
        ReleaseFixedFrames();
        DestroyObjectRegistry();
        MemFree(g_FontGlyphs);
        g_FontGlyphs = nullptr;
        plat::SafeRelease(g_Device);
        g_D3D = nullptr;
    }
    plat::SafeRelease(g->d3d);
}

void ReadBackFrame(Graphics* g)
{
    if (g->resolved)
        g_Device->StretchRect(g->backBuffer, nullptr, g->resolved, nullptr, D3DTEXF_NONE);
    g_Device->GetRenderTargetData(g->resolved ? g->resolved : g->backBuffer, g->readBack);
}

}  // namespace programgraphics
