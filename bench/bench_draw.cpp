#include "bench/bench_draw.h"

#include "render/layout.h"
#include "render/sprite.h"

void DrawSheetCellF(SpriteObject* sheet, const CellRect& cell, f32 left, f32 top, f32 right, f32 bottom)
{
    if (!sheet)
        return;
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
    DrawSprite(sprite, LayoutToScreenXf(left), LayoutToScreenY(top), LayoutToScreenXf(right),
               LayoutToScreenY(bottom));
}

void DrawOverlay(SpriteObject* overlay, u32 color, f32 alpha, f32 layoutRight, f32 layoutBottom)
{
    if (!overlay || alpha <= 0.0f)
        return;
    overlay->color = color;
    overlay->alpha = alpha;
    DrawSprite(overlay, -10.0f, -10.0f, LayoutToScreenXf(layoutRight), LayoutToScreenY(layoutBottom));
}
