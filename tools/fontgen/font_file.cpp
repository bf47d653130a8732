/*
 * Turns a TrueType or OpenType font into the nibble cell image that font_file.h describes.
 * RenderFont checks the pixel size, opens the given font or the one FindDefaultFont locates, and
 * refuses a face without the check character. For each requested code it then goes from CellOfCode
 * to a cell, from CodePointOf to Unicode and from the face to a glyph index. DrawGlyph puts the
 * glyph's 8-bit coverage into a 32 x 32 buffer, and PackCell stores that buffer as nibbles.
 * CellPixel reads one pixel back from a finished image.
 */
#include "tools/fontgen/font_file.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/text/cp932.h"

namespace fontgen {
namespace {

constexpr const char* kDefaultFontPath = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr u32 kKanjiCheck = 0x4E9C;  // 亜: a font without it cannot serve the messages

// The one Unicode character of a double-byte Shift-JIS code; 0 when the code has none.
u32 CodePointOf(u32 code)
{
    const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code)};
    std::string utf8;
    if (!plat::Cp932ToUtf8(std::string_view(bytes, 2), &utf8) || utf8.empty())
        return 0;
    const u8 lead = static_cast<u8>(utf8[0]);
    // The UTF-8 lead byte fixes the sequence length, and the conversion must be exactly that one
    // sequence, so a code that converts to several characters yields 0.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (utf8.size() != length)
        return 0;
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For example, E3 81 82 gives (0x03 << 6 | 0x01) << 6 | 0x02 = 0x3042.
    u32 cp = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i)
        cp = cp << 6 | (static_cast<u8>(utf8[i]) & 0x3F);
    return cp;
}

// Releases the face before the library that created it.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeFace()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

// Draws one glyph's coverage into a 32 x 32 buffer with the em square at (origin, origin).
bool DrawGlyph(FT_Face face, u32 glyph, i32 origin, i32 baseline, u8* coverage)
{
    // FT_RENDER_MODE_NORMAL gives one grey byte per pixel, which the copy below assumes, so any
    // other pixel mode is refused.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return false;
    // bitmap_left counts from the pen origin and bitmap_top counts upward from the baseline, so
    // the bitmap's first row lands on cell row baseline - bitmap_top.
    const i32 left = origin + face->glyph->bitmap_left;
    const i32 top = baseline - face->glyph->bitmap_top;
    for (u32 row = 0; row < bitmap.rows; ++row) {
        const i32 y = top + static_cast<i32>(row);
        if (y < 0 || y >= static_cast<i32>(kCellSide))
            continue;
        const u8* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (u32 col = 0; col < bitmap.width; ++col) {
            const i32 x = left + static_cast<i32>(col);
            if (x >= 0 && x < static_cast<i32>(kCellSide))
                coverage[y * kCellSide + x] = src[col];
        }
    }
    return true;
}

}  // namespace

int CellOfCode(u32 code)
{
    // Codes 0x8140 to 0x9FFF map straight onto cells 0 to 7871, including codes whose trail byte
    // is invalid, so callers also test IsDoubleByteCode.
    if (code >= 0x8140 && code < 0xA000)
        return static_cast<int>(code - 0x8140);
    // 0xE040 lands on cell 7871, and the count test rejects codes from 0xC181 + 15330 = 0xFD63 up;
    // codes 0xA000 to 0xE03F fall through to -1.
    if (code >= 0xE040 && code - 0xC181 < kCellCount)
        return static_cast<int>(code - 0xC181);
    return -1;
}

bool IsDoubleByteCode(u32 code)
{
    const u32 trail = code & 0xFF;
    // Trail 0x7F fails whatever the lead byte, and so does any trail above 0xFC, such as 0x81FD.
    return code <= 0xFFFF && plat::IsSjisLeadByte(static_cast<u8>(code >> 8)) && trail >= 0x40 && trail <= 0xFC &&
           trail != 0x7F;
}

std::vector<u32> AllCellCodes()
{
    std::vector<u32> codes;
    for (u32 code = 0x8140; code <= 0xFCFC; ++code)
        if (IsDoubleByteCode(code) && CellOfCode(code) >= 0)
            codes.push_back(code);
    return codes;
}

void PackCell(const u8* coverage, u8* cell)
{
    for (u32 i = 0; i < kCellSide * kCellSide; i += 2) {
        // Rounds 0-255 to 0-15: 128 gives (1920 + 127) / 255 = 8, and 255 gives 15.
        const u32 left = (coverage[i] * 15 + 127) / 255, right = (coverage[i + 1] * 15 + 127) / 255;
        cell[i / 2] = static_cast<u8>(left << 4 | right);
    }
}

u8 CellPixel(const std::vector<u8>& font, u32 cell, u32 x, u32 y)
{
    // The index is cell * 512 + y * 16 + x / 2, and at() throws std::out_of_range past the image.
    const u8 byte = font.at(size_t{cell} * kCellBytes + y * (kCellSide / 2) + x / 2);
    return x % 2 ? byte & 15 : byte >> 4;
}

std::string FindDefaultFont(std::string* error)
{
    // If the fixed path is not readable, fontconfig supplies its best match for the family, which
    // may be a substitute; the kanji check in RenderFont refuses a substitute without kanji.
    if (access(kDefaultFontPath, R_OK) == 0)
        return kDefaultFontPath;
    std::string path;
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic"));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
                path = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        FcConfigDestroy(config);
    }
    if (path.empty())
        *error = "IPAGothic not found (install fonts-ipafont-gothic or pass --font)";
    return path;
}

bool RenderFont(const FontOptions& options, const std::vector<u32>& codes, std::vector<u8>* font, std::string* error)
{
    if (options.pixelSize == 0 || options.pixelSize > kCellSide) {
        *error = "the pixel size must be 1 to 32";
        return false;
    }
    const std::string path = options.fontPath.empty() ? FindDefaultFont(error) : options.fontPath;
    if (path.empty())
        return false;
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.library) != 0 || FT_New_Face(ft.library, path.c_str(), 0, &ft.face) != 0 ||
        FT_Set_Pixel_Sizes(ft.face, 0, options.pixelSize) != 0) {
        *error = "cannot open the font " + path;
        return false;
    }
    if (FT_Get_Char_Index(ft.face, kKanjiCheck) == 0) {
        *error = "the font " + path + " has no kanji";
        return false;
    }
    // The em square is centred in the cell; the baseline divides it as the font's ascent and
    // descent divide their sum.
    const i32 origin = static_cast<i32>(kCellSide - options.pixelSize) / 2;
    const double ascent = ft.face->ascender, descent = -static_cast<double>(ft.face->descender);
    // For example, size 24 gives origin 4; ascender 880 with descender -120 gives 24 * 0.88 =
    // 21.12, which rounds to 21, so the baseline is row 25.
    const i32 baseline =
        origin +
        static_cast<i32>(std::lround(options.pixelSize * (ascent + descent > 0 ? ascent / (ascent + descent) : 0.88)));

    // font is assigned only after the loop, so any early return leaves it unchanged.
    std::vector<u8> out(kFontFileSize, 0);
    for (u32 code : codes) {
        const int cell = CellOfCode(code);
        if (cell < 0 || !IsDoubleByteCode(code))
            continue;
        // Glyph index 0 is FreeType's missing glyph, so such codes keep a blank cell.
        const u32 glyph = FT_Get_Char_Index(ft.face, CodePointOf(code));
        if (glyph == 0)
            continue;
        // Cleared for each code, because DrawGlyph writes only the pixels its bitmap covers.
        u8 coverage[kCellSide * kCellSide] = {};
        if (DrawGlyph(ft.face, glyph, origin, baseline, coverage))
            PackCell(coverage, out.data() + size_t(cell) * kCellBytes);
    }
    *font = std::move(out);
    return true;
}

}  // namespace fontgen
