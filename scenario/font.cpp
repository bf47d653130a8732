/*
 * Loads the Shift-JIS bitmap font into one heap buffer and renders single characters from it into
 * textures. LoadFontFile must run before any glyph is drawn, since RenderGlyph returns without
 * touching the texture while g_FontGlyphs is null. FontCellIndex maps a code to a cell, and
 * RenderGlyphPixels expands that cell's 4-bit coverage into the texture's alpha.
 */
#include "scenario/font.h"

#include <algorithm>

#include "core/files.h"
#include "core/memory.h"
#include "platform/gfx/device.h"
#include "render/sprite.h"
#include "render/surface_ops.h"

u8* g_FontGlyphs = nullptr;

void LoadFontFile()
{
    // Releasing first keeps a repeated load from leaving the old buffer allocated.
    FreeFontFile();
    g_FontGlyphs = static_cast<u8*>(MemAlloc(FONT_FILE_SIZE));
    ReadFileUpTo("font.fnb", g_FontGlyphs, FONT_FILE_SIZE);
}

void FreeFontFile()
{
    MemFree(g_FontGlyphs);
    // Nulling the pointer makes RenderGlyph return early instead of reading freed memory.
    g_FontGlyphs = nullptr;
}

i32 FontCellIndex(u32 code)
{
    // Worked example: 0x889F lies in the first range, so its cell is 0x889F - 0x8140 = 0x075F =
    // 1887; codes from 0xA000 to 0xE03F keep -1.
    i64 cell = -1;
    if (code >= 0x8140 && code < 0xA000)
        cell = static_cast<i64>(code) - 0x8140;
    else if (code >= 0xE040)
        cell = static_cast<i64>(code) - 0xC181;
    return cell >= 0 && cell < FONT_CELLS ? static_cast<i32>(cell) : -1;
}

void RenderGlyphPixels(u8* bits, i32 pitch, u32 format, u32 width, u32 height, u32 code, u32 w, u32 h)
{
    bool wide = format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
    bool narrow = format == D3DFMT_A4R4G4B4 || format == D3DFMT_X4R4G4B4;
    if (!wide && !narrow)
        return;
    // The whole area gets white with alpha 0 first, so the border and anything outside the cell
    // stay transparent.
    for (u32 y = 0; y < height; ++y) {
        u8* row = bits + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (u32 x = 0; x < width; ++x) {
            if (wide)
                reinterpret_cast<u32*>(row)[x] = 0x00FFFFFF;
            else
                reinterpret_cast<u16*>(row)[x] = 0x0FFF;
        }
    }
    i32 cell = FontCellIndex(code);
    if (cell < 0 || !g_FontGlyphs)
        return;
    const u8* glyph = g_FontGlyphs + static_cast<size_t>(cell) * FONT_CELL_BYTES;
    w = std::min(w, FONT_CELL_SIZE);
    h = std::min(h, FONT_CELL_SIZE);
    // The y + 2 and x + 2 bounds clip the shifted cell to the area.
    for (u32 y = 0; y < h && y + 2 < height; ++y) {
        u8* row = bits + static_cast<size_t>(y + 2) * static_cast<size_t>(pitch);
        for (u32 x = 0; x < w && x + 2 < width; ++x) {
            // Each row takes 16 bytes at two pixels a byte, so x = 5 reads byte 2 of the row and
            // its low nibble.
            u8 pair = glyph[y * 16 + x / 2];
            u32 v = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
            if (wide)
                reinterpret_cast<u32*>(row)[x + 2] = (v * 17) << 24 | 0x00FFFFFF;
            else
                reinterpret_cast<u16*>(row)[x + 2] = static_cast<u16>(v << 12 | 0x0FFF);
        }
    }
}

void RenderGlyph(plat::Texture* texture, const char* c, u32 w, u32 h)
{
    if (!texture || !g_FontGlyphs)
        return;
    u32 first = static_cast<u8>(c[0]);
    u32 code = first == 0 ? 0 : (first << 8 | static_cast<u8>(c[1]));
    // An empty string or a single-byte lead (below 0x81, or 0xA0 to 0xDF) clears the texture to 0
    // instead of drawing.
    if (code == 0 || (first < 0x81 || (first > 0x9F && first < 0xE0))) {
        FillTexture(texture, nullptr, 0);
        return;
    }
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    // If the description or the lock fails, the texture keeps its old contents.
    if (FAILED(texture->GetLevelDesc(0, &desc)) || FAILED(texture->LockRect(0, &locked, nullptr, 0)))
        return;
    RenderGlyphPixels(static_cast<u8*>(locked.pBits), locked.Pitch, desc.Format, desc.Width, desc.Height, code, w, h);
    texture->UnlockRect(0);
}
