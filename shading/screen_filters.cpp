/*
 * Draws the script's screen filters over the finished frame, all sampling g_FilterSourceTexture.
 * DrawScreenFilter and DrawScreenBlur first copy render target 0 into it, while the colour veils
 * only fill a square of it. Each draw is a screen fan inside a CommonStates scope: the constructor
 * sets culling, fog and alpha blending, and the destructor restores culling and fog, resets the
 * blend factors, drops the shaders and ends the scene. ApplyScreenFilters calls them in a fixed
 * order from GameState.screenFilterMask, then advances the RANGE sweep of g_LightLevel.
 */
#include "shading/screen_filters.h"

#include <algorithm>

#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/graphics.h"
#include "platform/fx/effect.h"
#include "render/effects.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "render/render_targets.h"
#include "render/surface_ops.h"
#include "shading/screen_quad.h"
#include "shading/shading_params.h"

using plat::Surface;

namespace {

constexpr u32 WHITE = 0xFFFFFFFFu;

// percent x scale / 100 as the alpha byte, truncated toward zero and kept inside 0..255
// (levels outside -100..100 would otherwise spill into the colour bits).
u32 PercentAlpha(i64 percent, i64 scale)
{
    // Example: 40 percent of 255 gives 102 (0x66); 150 percent gives 382, held at 255; a negative
    // product gives 0.
    const i64 a = percent * scale / 100;
    return static_cast<u32>(std::clamp<i64>(a, 0, 255)) << 24;
}

// What every filter sets around its quad, and puts back after it.
struct CommonStates {
    u32 cull, fog;
    CommonStates()
    {
        cull = ReadRenderState(D3DRS_CULLMODE);
        fog = ReadRenderState(D3DRS_FOGENABLE);
        WriteRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        WriteRenderState(D3DRS_FOGENABLE, 0);
        SetStageOps(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        WriteRenderState(D3DRS_ALPHABLENDENABLE, 1);
        WriteRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        WriteRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    ~CommonStates()
    {
        WriteRenderState(D3DRS_FOGENABLE, fog);
        WriteRenderState(D3DRS_CULLMODE, cull);
        // The blend factors go back to source-alpha blending rather than to values read earlier,
        // and alpha blending stays on.
        WriteRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        WriteRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        g_Device->SetVertexShader(nullptr);
        g_Device->SetPixelShader(nullptr);
        // Callers scope the object so that this runs after their draw, closing the scene they
        // opened with BeginSceneOnce.
        EndSceneOnce();
    }
};

Surface* FilterSourceSurface()
{
    Surface* surface = nullptr;
    g_FilterSourceTexture->GetSurfaceLevel(0, &surface);
    return surface;
}

// Render target 0 into the rectangle of the frame copy (null: all of it).
bool CopyFrame(const plat::RECT* into)
{
    Surface* target = nullptr;
    g_Device->GetRenderTarget(0, &target);
    Surface* copy = FilterSourceSurface();
    // The whole render target is the source (null source rectangle); the copy is skipped when
    // either surface is missing.
    const bool ok = target && copy && SUCCEEDED(CopySurfaceRect(copy, into, target, nullptr));
    plat::SafeRelease(copy);
    plat::SafeRelease(target);
    return ok;
}

void UseFrameCopyOnStage0()
{
    g_Device->SetVertexShader(nullptr);
    g_Device->SetPixelShader(nullptr);
    g_Device->SetTexture(0, g_FilterSourceTexture);
}

}  // namespace

int DrawScreenFilter(u32 colour, int type)
{
    if (!g_Device || !g_FilterEffect || !g_FilterSourceTexture)
        return 0;
    D3DXHANDLE technique = g_FilterEffect->GetTechniqueByName("Technique2");
    if (!technique)
        return -1;
    // The frame is copied before the scene opens; a failed copy returns 0 without touching the
    // device states.
    if (!CopyFrame(nullptr))
        return 0;
    BeginSceneOnce();
    g_FilterEffect->SetTechnique(technique);
    g_FilterEffect->SetTexture("DecaleMap", g_FilterSourceTexture);
    for (u32 stage = 0; stage < 3; ++stage)
        g_Device->SetTexture(stage, nullptr);
    int drawn = 0;
    {
        CommonStates states;
        g_FilterEffect->Begin(nullptr, 0);
        int pass = -1;
        switch (type) {
        case FILTER_TYPE_CHROMA:
        case FILTER_TYPE_OPPOSITE:
            pass = type;
            break;
        case FILTER_TYPE_BRIGHT: {
            const i64 level = g_GameState.brightFilterLevel;
            // Brightening uses pass 2, while darkening and level 0 use pass 3. The alpha is the
            // level's size in percent of 255, so -40 gives 0x66FFFFFF.
            pass = level > 0 ? 2 : 3;
            colour = PercentAlpha(level > 0 ? level : -level, 255) | 0x00FFFFFFu;
            break;
        }
        case FILTER_TYPE_GAMMA: {
            const i64 level = g_GameState.gammaFilterLevel;
            if (level == 0)
                break;
            pass = 4;
            // Positive levels veil in white and negative ones in black, at up to half strength: 50
            // gives 0x40FFFFFF and -50 gives 0x40000000. The next line makes the blend keep the
            // whole destination.
            colour = level > 0 ? PercentAlpha(level, 128) | 0x00FFFFFFu : PercentAlpha(-level, 128);
            WriteRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
            break;
        }
        case FILTER_TYPE_COLOR:
            pass = 4;
            break;
        default:
            break;
        }
        // A type with no pass still begins and ends the effect, but draws nothing and returns 0.
        if (pass >= 0) {
            g_FilterEffect->Pass(static_cast<u32>(pass));
            DrawScreenFan(colour);
            drawn = 1;
        }
        g_FilterEffect->End();
        g_FilterEffect->SetTechnique(nullptr);
    }
    return drawn;
}

int DrawScreenBlur()
{
    if (!g_Device || !g_FilterSourceTexture)
        return 0;
    const i32 W = static_cast<i32>(g_PresentParams.BackBufferWidth);
    const i32 H = static_cast<i32>(g_PresentParams.BackBufferHeight);
    // At least one pixel and at most the whole copy, whatever percentages the script gave.
    const i64 across = ScaleY600(800), down = ScaleY600(600);
    // Example: if ScaleY600(800) is 800 and blurPercentX is 75, the copy is 200 pixels wide; 0
    // percent keeps 800, and 100 percent is held at 1.
    const i32 right = static_cast<i32>(std::clamp<i64>(across - across * g_GameState.blurPercentX / 100, 1, W));
    const i32 bottom = static_cast<i32>(std::clamp<i64>(down - down * g_GameState.blurPercentY / 100, 1, H));
    const plat::RECT small{0, 0, right, bottom};
    if (!CopyFrame(&small))
        return 0;
    BeginSceneOnce();
    UseFrameCopyOnStage0();
    {
        CommonStates states;
        SetSamplerFilter(0, D3DTEXF_PYRAMIDALQUAD);
        // Sampling only the shrunk corner, 0 to right / W and 0 to bottom / H, stretches it back
        // over the screen through the pyramidal filter.
        DrawScreenFan(WHITE, 0, 0, static_cast<f32>(right) / static_cast<f32>(W),
                      static_cast<f32>(bottom) / static_cast<f32>(H));
        SetSamplerFilter(0, D3DTEXF_LINEAR);
    }
    return 1;
}

int DrawScreenColorOverlay(u32, int type)
{
    if (!g_Device || !g_FilterSourceTexture)
        return 0;
    u32 veil = g_GameState.colorFilterColor;
    if (type == OVERLAY_TYPE_BRIGHT) {
        const i64 level = g_GameState.brightOverlayLevel;
        if (level == 0)
            return 0;
        // A BRIGHT level of -30 gives black at alpha 38 (30 x 128 / 100, truncated).
        veil = level > 0 ? PercentAlpha(level, 128) | 0x00FFFFFFu : PercentAlpha(-level, 128);
    }
    const i32 side = ScaleY600(10);
    const plat::RECT square{0, 0, side, side};
    Surface* copy = FilterSourceSurface();
    if (!copy)
        return 0;
    // The square in the corner of the copy is overwritten with the veil colour, so the fan samples
    // a flat colour; the frame itself is not copied here.
    FillSurfaceRect(copy, &square, veil);
    copy->Release();
    BeginSceneOnce();
    UseFrameCopyOnStage0();
    {
        CommonStates states;
        SetSamplerFilter(0, D3DTEXF_PYRAMIDALQUAD);
        if (type == OVERLAY_TYPE_COLOR && g_GameState.colorFilterMode == 1)
            WriteRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        // Texel coordinates of the copy's own size, one texel inside the filled square, so
        // that the filter reads the fill alone on any back-buffer shape.
        const f32 W = static_cast<f32>(g_PresentParams.BackBufferWidth);
        const f32 H = static_cast<f32>(g_PresentParams.BackBufferHeight);
        const f32 inner = static_cast<f32>(side - 1);
        DrawScreenFan(veil, 1.0f / W, 1.0f / H, inner / W, inner / H);
        SetSamplerFilter(0, D3DTEXF_LINEAR);
    }
    return 1;
}

void ApplyScreenFilters()
{
    GameState& g = g_GameState;
    const u32 mask = g.screenFilterMask;
    if (mask & SCREEN_FILTER_CHROMA)
        DrawScreenFilter(0xD8FFCF6Fu, FILTER_TYPE_CHROMA);
    if (mask & SCREEN_FILTER_OPPOSITE)
        DrawScreenFilter(WHITE, FILTER_TYPE_OPPOSITE);
    if (mask & SCREEN_FILTER_BLUR)
        DrawScreenBlur();
    if (mask & SCREEN_FILTER_BRIGHT) {
        // BRIGHT draws the veil first, then the BRIGHT filter, which copies the frame with that
        // veil already on it.
        DrawScreenColorOverlay(WHITE, OVERLAY_TYPE_BRIGHT);
        DrawScreenFilter(WHITE, FILTER_TYPE_BRIGHT);
    }
    if (mask & SCREEN_FILTER_GAMMA)
        DrawScreenFilter(WHITE, FILTER_TYPE_GAMMA);
    if (mask & SCREEN_FILTER_COLOR) {
        // Colour mode 2 goes through the effect's pass 4 with the script's colour; every other
        // mode uses the fixed-stage veil.
        if (g.colorFilterMode == 2)
            DrawScreenFilter(g.colorFilterColor, FILTER_TYPE_COLOR);
        else
            DrawScreenColorOverlay(WHITE, OVERLAY_TYPE_COLOR);
    }
    if (mask & SCREEN_FILTER_RANGE) {
        // Example: from 0.2 to 1.0 with the phase at 0.5 gives a light level of 0.6; the phase is
        // held inside 0..1, so the level stays between the two ends.
        g.rangeLightPhase += GetFrameDelta() * g.rangeLightSpeed;
        if (g.rangeLightPhase >= 1.0f)
            g.rangeLightPhase = 1.0f;
        if (g.rangeLightPhase <= 0.0f)
            g.rangeLightPhase = 0.0f;
        g_LightLevel = g.rangeLightFrom + (g.rangeLightTo - g.rangeLightFrom) * g.rangeLightPhase;
    } else {
        // Resetting the phase makes the next RANGE sweep start from rangeLightFrom.
        g.rangeLightPhase = 0.0f;
    }
}
