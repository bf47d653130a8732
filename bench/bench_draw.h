// Small drawing steps shared by the benchmark's screens.
#pragma once
#include "bench/bench_timeline.h"
#include "platform/types.h"

struct SpriteObject;

// The sheet's source cell stretched over a back-buffer rectangle.
void DrawSheetCell(SpriteObject* sheet, const CellRect& cell, const CellRect& target);
// The source cell over a rectangle in float back-buffer pixels.
void DrawSheetCellF(SpriteObject* sheet, const CellRect& cell, f32 left, f32 top, f32 right, f32 bottom);
// The whole sprite stretched over a layout rectangle.
void DrawOverLayout(SpriteObject* sprite, f32 left, f32 top, f32 right, f32 bottom);
// A plain-colour overlay (a blank white sprite tinted) from (-10, -10) to a layout point.
void DrawOverlay(SpriteObject* overlay, u32 color, f32 alpha, f32 layoutRight, f32 layoutBottom);
// Copies the frame drawn so far into g_CrossFadeTexture; false without that texture.
bool CaptureCrossFade();
// g_CrossFadeTexture over the whole target at alpha, blended, with depth test and writes off.
void DrawCrossFade(f32 alpha);
// Clears a back-buffer rectangle to colour 0 and depth 0.
void ClearRectBlack(i32 left, i32 top, i32 right, i32 bottom);
