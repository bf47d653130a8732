/*
 * Turns one paragraph of script text into glyph sprites. LayoutMessage finds where the paragraph
 * ends (two CRLFs in a row), reads the voice and name fields unless it is laying out a
 * continuation, and puts the name on its own row. It then walks the text: double-byte characters
 * are placed, bracketed tags are handled, and lines wrap. A Layout value carries the pen position,
 * scale, reveal weight, colour and offset, which tags may change partway through; every Place
 * takes the next sprite slot. While the first line is being laid out, its characters are also
 * appended to g_GameState.messageExcerpt.
 */
#include "scenario/message_layout.h"

#include <algorithm>
#include <cstring>

#include "core/game_state.h"
#include "core/graphics.h"
#include "render/layout.h"
#include "render/sprite.h"
#include "render/surface_ops.h"
#include "scenario/font.h"
#include "scenario/sjis.h"
#include "scenario/statement_parse.h"

namespace {

// Layout units; y is measured from the bottom of the screen.
constexpr f32 LEFT_X = 40.0f;
// Negative y values sit above the screen's bottom edge, so the name row at -81 is drawn above the
// first text row at -53.
constexpr f32 NAME_Y = -81.0f;
constexpr f32 TEXT_Y = -53.0f;
constexpr f32 LINE_HEIGHT = 30.0f;
constexpr f32 NAME_ADVANCE = 30.33f;
constexpr f32 TEXT_ADVANCE = 21.5f;
constexpr f32 RUBY_ADVANCE = 30.33f;
constexpr f32 RUBY_RAISE = 17.0f;
constexpr i32 MAX_LINES = 4;
constexpr i32 NAME_SCAN_BYTES = 200;
// AddExcerpt stops once two more bytes would pass 60, which caps the excerpt at 30 double-byte
// characters.
constexpr i32 EXCERPT_BYTES = 60;

// p[1] is read only when p[0] is '\r', so a string that ends at p is not read past its terminator.
bool IsCrLf(const char* p) { return p[0] == '\r' && p[1] == '\n'; }

// Wrapping skips these marks, so a full stop or closing bracket may go past the 30th column
// instead of starting the next line.
bool IsClosingMark(const char* p)
{
    u32 code = DoubleByteCode(p);
    return code == SJIS_PAREN_CLOSE || code == SJIS_FULL_STOP || code == SJIS_COMMA || code == SJIS_QUOTE_CLOSE ||
           code == SJIS_DQUOTE_CLOSE;
}

// A tag word followed by "]" or ",".
bool IsTag(const char* t, const char* word)
{
    // The word must be followed directly by a separator, so "scl,2]" matches "scl" but "sclx]"
    // does not.
    size_t n = std::strlen(word);
    return StartsWithNoCase(t, word) && (t[n] == ']' || t[n] == ',');
}

// The running state of one layout pass: which slot comes next, the pen position, and the
// attributes set by tags. Glyphs placed inside the text loop use all of these attributes.
struct Layout {
    const GlyphTarget& glyphs;
    i32 slot = 0;
    f32 x = LEFT_X;
    f32 lineY = TEXT_Y;
    f32 scale = 1.0f;
    i32 weight = 1;
    f32 offsetX = 0.0f, offsetY = 0.0f;
    u32 color = 0;
    u32 paragraphColor = 0;
    bool excerpt = false;
    SpriteObject* heart = nullptr;

    // Loops stop when this returns null, which happens when the slots run out or the next slot's
    // sprite is null.
    SpriteObject* Free() const { return slot < glyphs.count ? glyphs.sprites[slot] : nullptr; }

    // Puts the character at c on the next slot at layout (x, y) with a scale factor.
    void Place(const char* c, f32 x, f32 y, f32 scale, i32 glyphWeight)
    {
        SpriteObject* s = glyphs.sprites[slot];
        s->posX = LayoutToScreenXf(x + offsetX);
        // Layout y counts up from the bottom, so the converted negative value is added to the
        // back-buffer height.
        s->posY = static_cast<f32>(g_PresentParams.BackBufferHeight) + LayoutToScreenY(y + offsetY);
        s->scale = LayoutToScreenY(1.0f) * scale;
        s->color = color;
        s->alpha = 1.0f;
        if (glyphs.weights)
            glyphs.weights[slot] = glyphWeight;
        // A heart glyph gets the heart sprite's texture copied onto it instead of a rendered font
        // glyph. Without a heart sprite, the slot is still used but its texture is left as it was.
        if (DoubleByteCode(c) == SJIS_HEART) {
            if (heart)
                CopyTextureRect(s->texture, nullptr, heart->texture, nullptr);
        } else {
            RenderGlyph32(s->texture, c);
        }
        ++slot;
    }

    void AddExcerpt(const char* c)
    {
        char* excerptText = g_GameState.messageExcerpt;
        // The buffer is zero-filled when an excerpt starts, so strnlen finds where the previous
        // character ended.
        size_t length = strnlen(excerptText, sizeof g_GameState.messageExcerpt);
        if (excerpt && length + 2 <= EXCERPT_BYTES)
            std::memcpy(excerptText + length, c, 2);
    }

    // [rb,base,reading]: t after "rb,". The base advances like wide text; the reading
    // is spread over it at half size, raised.
    void Ruby(const char* t)
    {
        f32 startX = x;
        i32 base = 0, j = 0;
        while (t[j] != '\0' && t[j] != ',' && t[j] != ']') {
            if (!IsDoubleByteChar(t + j)) {
                ++j;
                continue;
            }
            if (Free()) {
                Place(t + j, x, lineY, scale, weight);
                AddExcerpt(t + j);
            }
            // The base advances by 30.33 at scale 1 and by half that at scale 0. The reading is
            // placed later and does not move x.
            x += RUBY_ADVANCE * (scale / 2.0f + 0.5f);
            ++base;
            j += 2;
        }
        // Skips the comma between the base and the reading. The caller moves past the closing "]".
        if (t[j] == ',')
            ++j;
        i32 reading = 0;
        for (i32 k = j; t[k] != '\0' && t[k] != ']'; k += IsDoubleByteChar(t + k) ? 2 : 1)
            reading += IsDoubleByteChar(t + k);
        f32 unit = RUBY_ADVANCE * scale;
        f32 spacing = unit;
        // Spacing is chosen so the reading is centred over the base. At scale 1 with a base of 2
        // and a reading of 6, the difference of 4 gives 30.33 / 2 = 15.17. With a reading of 8 the
        // formula gives 10.11, which is raised to the 15.17 floor. A base of 4 over a reading of 1
        // gives 1.5 units.
        if (base > reading)
            spacing = base - reading == 1 ? unit : unit * static_cast<f32>(base - reading) / 2.0f;
        else if (reading > base)
            spacing = std::max(unit / (static_cast<f32>(reading - base) / 2.0f), unit / 2.0f);
        // The reading's midpoint is placed at the base's midpoint. For a base of 2 and a reading
        // of 4 at scale 1, rx starts 30.33 left of startX and steps by 30.33.
        f32 rx = startX + unit * static_cast<f32>(base) / 2.0f - static_cast<f32>(reading) * spacing / 2.0f;
        for (i32 k = j; t[k] != '\0' && t[k] != ']'; k += IsDoubleByteChar(t + k) ? 2 : 1) {
            if (!IsDoubleByteChar(t + k))
                continue;
            if (Free())
                Place(t + k, rx, lineY - RUBY_RAISE, scale * 0.5f, weight);
            rx += spacing;
        }
    }

    // The tag that starts with "[" at t[-1].
    void Tag(const char* t)
    {
        if (IsTag(t, "scl")) {
            // A bare [scl] returns to 1. A value is clamped to 0–3.
            scale = t[3] == ',' ? std::clamp(ParseFloat(t + 4), 0.0f, 3.0f) : 1.0f;
        } else if (IsTag(t, "spd")) {
            // The reveal weight is clamped to 1–120 and then truncated. A bare [spd] returns to 1.
            weight = t[3] == ',' ? static_cast<i32>(std::clamp(ParseFloat(t + 4), 1.0f, 120.0f)) : 1;
        } else if (IsTag(t, "pos")) {
            // The offsets are cleared first, so a bare [pos] puts text back at its normal place.
            offsetX = offsetY = 0.0f;
            if (t[3] == ',') {
                offsetX = ParseFloat(t + 4);
                offsetY = ParseFloat(t + 4 + SkipToNextField(t + 4));
            }
        } else if (StartsWithNoCase(t, "rb,")) {
            // Matched by prefix rather than IsTag, because "rb" is followed by a comma and then
            // the base and reading.
            Ruby(t + 3);
        } else if (IsTag(t, "c")) {
            // [c] and [c,] both go back to the paragraph's colour. Only [c,hex] sets a new one.
            color = paragraphColor;
            if (t[1] == ',' && t[2] != ']' && t[2] != '\0')
                color = ParseHex(t + 3);
        }
    }
};

i32 ParagraphEnd(const char* text, i32 i)
{
    // Stops at the terminator or at the first CR of a blank line. The returned index is never past
    // either.
    while (text[i] != '\0' && !(IsCrLf(text + i) && IsCrLf(text + i + 2)))
        ++i;
    return i;
}

void CopyField(char* out, const char* from, i32 length)
{
    // A field that does not fit, together with its terminator, in MESSAGE_FIELD_SIZE bytes becomes
    // empty instead of being cut short.
    if (length <= 0 || length >= MESSAGE_FIELD_SIZE) {
        out[0] = '\0';
        return;
    }
    std::memcpy(out, from, static_cast<size_t>(length));
    out[length] = '\0';
}

// The voice: the bytes before the first "," outside brackets, unless they begin with a
// double-byte character.
void ReadVoice(const char* text, i32 p, i32 end, char* voice)
{
    voice[0] = '\0';
    bool bracket = false;
    for (i32 i = p; i < end; i += IsDoubleByteChar(text + i) ? 2 : 1) {
        char c = text[i];
        if (c == '[')
            bracket = true;
        else if (c == ']')
            bracket = false;
        else if (c == ',' && !bracket) {
            // A paragraph that starts with a double-byte character has no voice. In
            // "v001,Name,Text" the voice is "v001"; in "Name,Text" it stays empty.
            if (!IsDoubleByteChar(text + p))
                CopyField(voice, text + p, i - p);
            return;
        }
    }
}

// The name field ends at the last "," outside brackets within the paragraph's first 200
// bytes and starts after the "," before it or at the start of its line. Returns the
// position after that comma (the text's start), or p without one.
i32 ReadName(const char* text, i32 p, i32 end, i32* nameStart, i32* nameEnd)
{
    // Commas more than 200 bytes into the paragraph belong to the text.
    i32 limit = std::min(end, p + NAME_SCAN_BYTES);
    bool bracket = false;
    i32 lineStart = p, lastComma = -1;
    *nameStart = *nameEnd = p;
    for (i32 i = p; i < limit; i += IsDoubleByteChar(text + i) ? 2 : 1) {
        char c = text[i];
        if (IsCrLf(text + i)) {
            lineStart = i + 2;
            // Together with the loop's step of 1 for the single-byte CR, this moves past both
            // bytes of the CRLF.
            ++i;
        } else if (c == '[') {
            bracket = true;
        } else if (c == ']') {
            bracket = false;
        } else if (c == ',' && !bracket) {
            *nameStart = lastComma >= lineStart ? lastComma + 1 : lineStart;
            *nameEnd = i;
            lastComma = i;
        }
    }
    // For "v001,Name,Text" with commas at 4 and 9, the name is bytes 5–9 and the text starts at
    // 10. With no comma the name is empty and the text starts at p.
    return lastComma >= 0 ? lastComma + 1 : p;
}

}  // namespace

i32 LayoutMessage(const GlyphTarget& glyphs, const char* text, i32 position, char* voice, char* name, u32 color,
                  int excerpt, SpriteObject* heart, bool continuation)
{
    voice[0] = name[0] = '\0';
    // AddExcerpt appends after the first zero byte, so the buffer has to start out zeroed.
    if (excerpt)
        std::memset(g_GameState.messageExcerpt, 0, sizeof g_GameState.messageExcerpt);
    i32 end = ParagraphEnd(text, position);
    i32 textStart = position;
    Layout layout{glyphs};
    layout.color = layout.paragraphColor = color;
    layout.excerpt = excerpt != 0;
    layout.heart = heart;

    if (!continuation) {
        ReadVoice(text, position, end, voice);
        i32 nameStart, nameEnd;
        textStart = ReadName(text, position, end, &nameStart, &nameEnd);
        CopyField(name, text + nameStart, nameEnd - nameStart);
        f32 x = LEFT_X;
        // The name is drawn at scale 1 with weight 0, and stops at the first single-byte character
        // or at "＠". The part after the at sign is not drawn.
        for (i32 i = nameStart; i < nameEnd && layout.Free(); i += 2) {
            if (!IsDoubleByteChar(text + i) || DoubleByteCode(text + i) == SJIS_AT)
                break;
            layout.Place(text + i, x, NAME_Y, 1.0f, 0);
            x += NAME_ADVANCE;
        }
    }

    i32 i = textStart;
    i32 column = 0, line = 0;
    while (layout.Free() && text[i] != '\0') {
        // Every iteration counts as one column, including tags and single bytes.
        ++column;
        bool crlf = IsCrLf(text + i);
        // When a line wraps on the column count, i does not move, so that character begins the
        // next line at column 1.
        if (crlf || (column > LINE_CHARACTERS && !IsClosingMark(text + i))) {
            column = 0;
            ++line;
            layout.x = LEFT_X;
            layout.lineY += LINE_HEIGHT;
            // Only the first line goes into the excerpt.
            layout.excerpt = false;
            if (crlf)
                i += 2;
            // The first row is at -53, so the second line break takes lineY to 7 and stops the
            // loop before MAX_LINES is reached. The returned i then points at the first byte that
            // was not laid out, which is where a continuation starts.
            if (IsCrLf(text + i) || text[i] == '\0' || line >= MAX_LINES || layout.lineY > 0.0f)
                break;
            continue;
        }
        if (IsDoubleByteChar(text + i)) {
            layout.Place(text + i, layout.x, layout.lineY, layout.scale, layout.weight);
            layout.AddExcerpt(text + i);
            // The advance is 21.5 at scale 1, 32.25 at scale 2 and 10.75 at scale 0.
            layout.x += TEXT_ADVANCE * (layout.scale / 2.0f + 0.5f);
            i += 2;
        } else if (text[i] == '[') {
            layout.Tag(text + i + 1);
            // Moves to the closing "]" and then past it. A tag with no "]" is left at the byte
            // FindByte stops on.
            i += 1 + FindByte(text + i + 1, ']');
            if (text[i] == ']')
                ++i;
        } else {
            ++layout.slot;  // a single byte takes a slot and leaves it unplaced
            ++i;
        }
    }
    return i;
}
