/*
 * Draws screen-covering quads from pre-transformed vertices and wraps a few device state calls
 * that the screen effects share. Both quad functions fill four ScreenVertex values and pass them
 * to DrawQuad, which sets the vertex format and draws two triangles from user memory.
 * DrawFullScreenQuad takes its size from render target 0, while DrawScreenFan takes it from the
 * present parameters' back buffer.
 */
#include "shading/screen_quad.h"

#include <algorithm>

#include "core/graphics.h"

namespace {

// Two primitives from four vertices give the two triangles of the quad, for either a strip or a
// fan.
void DrawQuad(u32 type, const ScreenVertex (&quad)[4])
{
    g_Device->SetFVF(SCREEN_VERTEX_FVF);
    g_Device->DrawPrimitiveUP(type, 2, quad, sizeof(ScreenVertex));
}

}  // namespace

void DrawFullScreenQuad(f32 uLeft, f32 vTop, f32 uRight, f32 vBottom, f32 alpha)
{
    plat::Surface* target = nullptr;
    if (!g_Device || FAILED(g_Device->GetRenderTarget(0, &target)) || !target)
        return;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    // Only the size is needed, so the reference that GetRenderTarget added is released before
    // drawing.
    target->Release();
    const f32 w = static_cast<f32>(desc.Width), h = static_cast<f32>(desc.Height);
    // Alpha goes in the top byte over white: alpha 0.5 gives 0.5 × 255 = 127.5, truncated to 127,
    // so the colour is 0x7FFFFFFF.
    const D3DCOLOR c = static_cast<u32>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f) << 24 | 0x00FFFFFFu;
    // Corners are shifted by half a pixel so texel centres meet pixel centres. Strip order is
    // top-left, top-right, bottom-left, bottom-right.
    const ScreenVertex strip[4] = {{-0.5f, -0.5f, 0.1f, 1, c, uLeft, vTop},
                                   {w - 0.5f, -0.5f, 0.1f, 1, c, uRight, vTop},
                                   {-0.5f, h - 0.5f, 0.1f, 1, c, uLeft, vBottom},
                                   {w - 0.5f, h - 0.5f, 0.1f, 1, c, uRight, vBottom}};
    DrawQuad(D3DPT_TRIANGLESTRIP, strip);
}

void DrawScreenFan(D3DCOLOR colour, f32 uLeft, f32 vTop, f32 uRight, f32 vBottom)
{
    const f32 w = static_cast<f32>(g_PresentParams.BackBufferWidth);
    const f32 h = static_cast<f32>(g_PresentParams.BackBufferHeight);
    // Fan order runs round the rim: top-left, top-right, bottom-right, bottom-left.
    const ScreenVertex fan[4] = {{-0.5f, -0.5f, 0, 1, colour, uLeft, vTop},
                                 {w - 0.5f, -0.5f, 0, 1, colour, uRight, vTop},
                                 {w - 0.5f, h - 0.5f, 0, 1, colour, uRight, vBottom},
                                 {-0.5f, h - 0.5f, 0, 1, colour, uLeft, vBottom}};
    DrawQuad(D3DPT_TRIANGLEFAN, fan);
}

plat::RECT BackBufferRect()
{
    return {0, 0, static_cast<i32>(g_PresentParams.BackBufferWidth),
            static_cast<i32>(g_PresentParams.BackBufferHeight)};
}

u32 ReadRenderState(u32 state)
{
    u32 value = 0;
    g_Device->GetRenderState(state, &value);
    return value;
}

void WriteRenderState(u32 state, u32 value) { g_Device->SetRenderState(state, value); }

// Colour and alpha always get the same operation and the same two arguments.
void SetStageOps(u32 stage, u32 op, u32 arg1, u32 arg2)
{
    g_Device->SetTextureStageState(stage, D3DTSS_COLOROP, op);
    g_Device->SetTextureStageState(stage, D3DTSS_ALPHAOP, op);
    g_Device->SetTextureStageState(stage, D3DTSS_COLORARG1, arg1);
    g_Device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, arg1);
    g_Device->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
    g_Device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, arg2);
}

void SetSamplerFilter(u32 sampler, u32 filter)
{
    g_Device->SetSamplerState(sampler, D3DSAMP_MINFILTER, filter);
    g_Device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, filter);
}
