/*
 * Measures and draws text with FreeType. FaceFor opens the two faces once and sets the pixel size
 * on every call. MeasureText sums the glyph advances. DrawText renders the glyphs into a padded
 * coverage mask, grows it for the outline and blurs it for the shadow, then paints the shadow, the
 * outline and the fill in that order.
 */
#include "tools/gamedata/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace gamedata {
namespace {

// Both faces ship in Debian's fonts-ipafont-gothic.
constexpr const char* kProportionalFont = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
constexpr const char* kFixedFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

struct Faces {
    FT_Library library = nullptr;
    FT_Face proportional = nullptr;
    FT_Face fixed = nullptr;

    Faces()
    {
        // Throws if FreeType or either font file cannot be opened, so no text is drawn without
        // both faces.
        if (FT_Init_FreeType(&library))
            throw std::runtime_error("FreeType does not start");
        proportional = Open(kProportionalFont);
        fixed = Open(kFixedFont);
    }
    ~Faces()
    {
        FT_Done_Face(proportional);
        FT_Done_Face(fixed);
        FT_Done_FreeType(library);
    }
    FT_Face Open(const char* path)
    {
        FT_Face face = nullptr;
        if (!std::filesystem::exists(path) || FT_New_Face(library, path, 0, &face))
            throw std::runtime_error(std::string("font missing (install fonts-ipafont-gothic): ") + path);
        return face;
    }
};

FT_Face FaceFor(const TextStyle& style)
{
    // The faces are opened on first use and kept; the pixel size is state on the shared face, so
    // every call sets it again.
    static Faces faces;
    FT_Face face = style.monospace ? faces.fixed : faces.proportional;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::lround(style.size)));
    return face;
}

// Decodes one code point and advances; malformed bytes come out as U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i)
{
    unsigned char c = s[i++];
    // The lead byte gives the number of continuation bytes: 0xE3 starts a three-byte sequence, and
    // its payload bits come from masking with 0x3F >> 2 = 0x0F.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // A sequence cut off by the end of the string yields U+FFFD.
        if (i >= s.size())
            return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// Renders the text's coverage into a mask with its baseline at `baseline` inside the mask.
Mask RenderMask(std::string_view utf8, const TextStyle& style, int pad, int& baseline)
{
    FT_Face face = FaceFor(style);
    // Face metrics are 26.6 fixed point, hence the division by 64; rounding up keeps the mask tall
    // enough for the full ascent and descent.
    int ascent = int(std::ceil(face->size->metrics.ascender / 64.0));
    int descent = int(std::ceil(-face->size->metrics.descender / 64.0));
    // The width is the measured text plus the pad on both sides and two spare pixels.
    int width = int(std::ceil(MeasureText(utf8, style))) + 2 * pad + 2;
    Mask m{width, ascent + descent + 2 * pad, {}};
    m.value.assign(size_t(m.width) * m.height, 0.0f);
    baseline = pad + ascent;
    float pen = float(pad);
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = NextCodePoint(utf8, i);
        // A character FreeType cannot load is skipped and does not move the pen, as in
        // MeasureText.
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_NO_HINTING))
            continue;
        FT_GlyphSlot g = face->glyph;
        int left = int(std::lround(pen)) + g->bitmap_left, top = baseline - g->bitmap_top;
        for (unsigned y = 0; y < g->bitmap.rows; ++y)
            for (unsigned x = 0; x < g->bitmap.width; ++x) {
                int mx = left + int(x), my = top + int(y);
                // Pixels that fall outside the mask are dropped, and where glyphs overlap the
                // higher coverage is kept.
                if (mx < 0 || my < 0 || mx >= m.width || my >= m.height)
                    continue;
                float v = g->bitmap.buffer[y * g->bitmap.pitch + x] / 255.0f;
                float& dst = m.value[size_t(my) * m.width + mx];
                dst = std::max(dst, v);
            }
        // The advance is 26.6 fixed point; tracking adds extra space after each glyph.
        pen += g->advance.x / 64.0f + style.tracking;
    }
    return m;
}

}  // namespace

float MeasureText(std::string_view utf8, const TextStyle& style)
{
    FT_Face face = FaceFor(style);
    float width = 0;
    int count = 0;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = NextCodePoint(utf8, i);
        if (FT_Load_Char(face, cp, FT_LOAD_NO_HINTING))
            continue;
        width += face->glyph->advance.x / 64.0f;
        ++count;
    }
    // Tracking is counted only between loaded glyphs, so a single glyph gets none and empty text
    // measures 0.
    return width + style.tracking * float(std::max(0, count - 1));
}

void DrawText(Canvas& canvas, std::string_view utf8, float x, float baseline, const TextStyle& style, Align align)
{
    // The padding leaves room for the outline and for three times the blur radius, so neither is
    // cut off at the mask's edge.
    int pad = style.outlineWidth + style.shadowBlur * 3 + 2;
    int maskBaseline = 0;
    Mask glyphs = RenderMask(utf8, style, pad, maskBaseline);
    float width = MeasureText(utf8, style);
    // Centre puts the middle of the measured width at x and Right ends the text at x; a 100-pixel
    // string centred at 200 starts at 150.
    float left = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
    int ox = int(std::lround(left)) - pad, oy = int(std::lround(baseline)) - maskBaseline;

    // The outline is the glyph mask dilated by its width, and the shadow is cast from this wider
    // shape.
    Mask body = style.outlineWidth > 0 ? Dilate(glyphs, style.outlineWidth) : glyphs;
    if (style.shadow.a > 0) {
        Mask shadow = style.shadowBlur > 0 ? BlurMask(body, style.shadowBlur) : body;
        canvas.DrawMask(shadow, ox + style.shadowOffset, oy + style.shadowOffset, style.shadow);
    }
    if (style.outlineWidth > 0)
        canvas.DrawMask(body, ox, oy, style.outline);
    // The fill goes last, over the shadow and the outline.
    canvas.DrawMask(glyphs, ox, oy, style.fill);
}

}  // namespace gamedata
