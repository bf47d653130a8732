// The bitmap font "font.fnb": 15,330 cells of 32 x 32 pixels at 4 bits a pixel (rows top
// to bottom, 16 bytes a row, the left pixel in the high nibble), indexed by Shift-JIS code.
#pragma once
#include "platform/types.h"

namespace plat {
class Texture;
}

constexpr u32 FONT_CELL_SIZE = 32;
constexpr u32 FONT_CELL_BYTES = 512;
constexpr u32 FONT_CELLS = 15330;
constexpr u32 FONT_FILE_SIZE = FONT_CELLS * FONT_CELL_BYTES;  // 7,848,960

// The whole font, or null before LoadFontFile.
extern u8* g_FontGlyphs;

// Reads "font.fnb" whole; a missing or short file leaves the rest of the cells empty.
void LoadFontFile();
void FreeFontFile();

// The cell of a Shift-JIS code: k - 0x8140 below 0xA000, k - 0xC181 from 0xE040 on;
// -1 for codes without a cell.
i32 FontCellIndex(u32 code);

// Renders character code into locked pixels (32-bit A8R8G8B8/X8R8G8B8 or 16-bit
// A4R4G4B4/X4R4G4B4): the whole area white with alpha 0, then the w x h cell's coverage
// as alpha at (x + 2, y + 2), clipped to the area.
void RenderGlyphPixels(u8* bits, i32 pitch, u32 format, u32 width, u32 height, u32 code, u32 w, u32 h);

// Renders the character at c (a double-byte Shift-JIS character) into level 0 of a texture.
void RenderGlyph(plat::Texture* texture, const char* c, u32 w, u32 h);
inline void RenderGlyph32(plat::Texture* texture, const char* c)
{
    RenderGlyph(texture, c, FONT_CELL_SIZE, FONT_CELL_SIZE);
}
