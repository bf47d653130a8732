// Full-screen quads of the post-processing: pre-transformed vertices with a colour and one
// texture coordinate, and the small state helpers the screen effects share.
#pragma once
#include "platform/gfx/device.h"

struct ScreenVertex {
    f32 x, y, z, rhw;
    D3DCOLOR colour;
    f32 u, v;
};
static_assert(sizeof(ScreenVertex) == 28);
constexpr u32 SCREEN_VERTEX_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// One textured quad over the whole of render target 0 (a strip, z 0.1), white with the
// given alpha (clamped to 0..1). Nothing without a render target.
void DrawFullScreenQuad(f32 uLeft, f32 vTop, f32 uRight, f32 vBottom, f32 alpha);

// The back-buffer fan (z 0) with the colour and texture rectangle, as a triangle fan.
void DrawScreenFan(D3DCOLOR colour, f32 uLeft = 0.0f, f32 vTop = 0.0f, f32 uRight = 1.0f, f32 vBottom = 1.0f);

// The back buffer's whole rectangle.
plat::RECT BackBufferRect();
u32 ReadRenderState(u32 state);
void WriteRenderState(u32 state, u32 value);
void SetStageOps(u32 stage, u32 op, u32 arg1, u32 arg2);
void SetSamplerFilter(u32 sampler, u32 filter);
