// Message layout: a paragraph of voice, name and text (ASCII commas between the fields,
// inline tags in the text) becomes glyph sprites at the bottom of the screen.
#pragma once
#include "platform/types.h"

struct SpriteObject;

constexpr u32 READ_MESSAGE_COLOR = 0xFF8FCFFF;
constexpr u32 UNREAD_MESSAGE_COLOR = 0xFFFFFFFF;
constexpr i32 MESSAGE_FIELD_SIZE = 1020;  // voice and name outputs
constexpr i32 LINE_CHARACTERS = 30;

// Where the layout puts its glyphs: count sprite slots (a null slot ends the layout) and,
// when weights is set, the reveal weight of each text glyph.
struct GlyphTarget {
    SpriteObject** sprites;
    i32* weights;
    i32 count;
};

// Lays out the paragraph at text + position and returns the position after the last byte
// it used. voice and name receive the voice and name fields (MESSAGE_FIELD_SIZE bytes
// each). With excerpt, the first line's characters go to GameState.messageExcerpt. A
// continuation (the rest of a paragraph too long for the window) is text only.
i32 LayoutMessage(const GlyphTarget& glyphs, const char* text, i32 position, char* voice, char* name, u32 color,
                  int excerpt, SpriteObject* heart, bool continuation = false);
