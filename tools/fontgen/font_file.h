// "font.fnb": the message font as the program reads it. No header; 15,330 cells of 32 x 32
// pixels, 512 bytes each, rows top to bottom, 16 bytes a row, two pixels a byte with the
// left pixel in the high nibble; a pixel is the glyph's coverage, 0 to 15. The cell of a
// Shift-JIS code k (lead byte x 256 + trail byte) is k - 0x8140 below 0xA000 and
// k - 0xC181 from 0xE040 on.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"

namespace fontgen {

constexpr u32 kCellSide = 32;
constexpr u32 kCellBytes = kCellSide * kCellSide / 2;
constexpr u32 kCellCount = 15330;
constexpr size_t kFontFileSize = size_t{kCellCount} * kCellBytes;
static_assert(kCellBytes == 512 && kFontFileSize == 7848960);

// The cell of a code, or -1 when the code has none.
int CellOfCode(u32 code);
// A lead byte 0x81-0x9F or 0xE0-0xFC followed by a trail byte 0x40-0x7E or 0x80-0xFC.
bool IsDoubleByteCode(u32 code);
// Every double-byte code that has a cell, in cell order.
std::vector<u32> AllCellCodes();

// Packs 32 x 32 coverage bytes (0-255, rows top first) into one cell's 512 bytes.
void PackCell(const u8* coverage, u8* cell);
// One pixel (0-15) of a cell of a font image.
u8 CellPixel(const std::vector<u8>& font, u32 cell, u32 x, u32 y);

struct FontOptions {
    std::string fontPath;  // empty: IPAGothic
    u32 pixelSize = 24;    // the em square, centred in the cell
};

// The installed IPAGothic, or empty with the reason in error.
std::string FindDefaultFont(std::string* error);

// Renders the listed codes into a whole font image (kFontFileSize bytes); cells of other
// codes, and of codes without a character or glyph, stay empty.
bool RenderFont(const FontOptions& options, const std::vector<u32>& codes, std::vector<u8>* font, std::string* error);

}  // namespace fontgen
