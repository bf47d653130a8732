/*
 * Thin drawing helpers for the benchmark screens, all built on DrawSprite or the device. Sheet
 * cells and overlays are drawn either in back-buffer pixels or with their edges mapped from layout
 * units. A cross-fade works in two steps: CaptureCrossFade copies the back buffer into
 * g_CrossFadeTexture, and a later DrawCrossFade draws that copy as a full-screen quad.
 * ClearRectBlack clears while holding g_FrameMutex.
 */
#include "bench/bench_draw.h"

#include "core/graphics.h"
#include "platform/gfx/d3d_constants.h"
#include "render/device_states.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "render/render_targets.h"
#include "render/sprite.h"
#include "render/surface_ops.h"
#include "shading/glow.h"
#include "shading/screen_quad.h"
#include "shading/soft_filter.h"

void DrawSheetCellF(SpriteObject* sheet, const CellRect& cell, f32 left, f32 top, f32 right, f32 bottom)
{
    if (!sheet)
        return;
    // srcRect is left set to this cell after the call, so whoever draws the sheet next sets its
    // own cell first.
    sheet->srcRect = {cell.left, cell.top, cell.right, cell.bottom};
    DrawSprite(sheet, left, top, right, bottom);
}

void DrawSheetCell(SpriteObject* sheet, const CellRect& cell, const CellRect& target)
{
    DrawSheetCellF(sheet, cell, static_cast<f32>(target.left), static_cast<f32>(target.top),
                   static_cast<f32>(target.right), static_cast<f32>(target.bottom));
}

void DrawOverLayout(SpriteObject* sprite, f32 left, f32 top, f32 right, f32 bottom)
{
    if (!sprite)
        return;
    // Each edge is mapped from layout units to back-buffer pixels, so the sprite follows the
    // layout's scaling and its shift on wide back buffers.
    DrawSprite(sprite, LayoutToScreenXf(left), LayoutToScreenY(top), LayoutToScreenXf(right), LayoutToScreenY(bottom));
}

void DrawOverlay(SpriteObject* overlay, u32 color, f32 alpha, f32 layoutRight, f32 layoutBottom)
{
    if (!overlay || alpha <= 0.0f)
        return;
    overlay->color = color;
    overlay->alpha = alpha;
    // The quad starts at (-10, -10) pixels, beyond the target's corner. The color and alpha
    // written above stay on the sprite after the call.
    DrawSprite(overlay, -10.0f, -10.0f, LayoutToScreenXf(layoutRight), LayoutToScreenY(layoutBottom));
}

bool CaptureCrossFade()
{
    // Returns false both when the texture is missing and when the copy reports failure.
    return g_CrossFadeTexture && SUCCEEDED(CaptureBackBufferToTexture(g_CrossFadeTexture, nullptr));
}

void DrawCrossFade(f32 alpha)
{
    if (!g_CrossFadeTexture || !g_Device)
        return;
    // Depth is turned off so the scene just drawn can't hide the quad. It is not turned back on
    // here.
    SetDepthTestAndWrite(false);
    EnableAlphaBlending();
    SetSpriteStates();  // texture times the quad's white at alpha, filtered, clamped
    g_Device->SetTexture(0, g_CrossFadeTexture);
    DrawFullScreenQuad(0.0f, 0.0f, 1.0f, 1.0f, alpha);
    // The texture is unbound afterwards, so later draws don't keep sampling the captured frame.
    g_Device->SetTexture(0, nullptr);
}

void ClearRectBlack(i32 left, i32 top, i32 right, i32 bottom)
{
    if (!g_Device)
        return;
    const D3DRECT rect{left, top, right, bottom};
    // The clear runs under g_FrameMutex, like the other frame operations that take it.
    FrameGuard guard(g_FrameMutex);
    // Only the colour target and depth are cleared. The stencil argument has no effect without
    // D3DCLEAR_STENCIL.
    g_Device->Clear(1, &rect, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
}
