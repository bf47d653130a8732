// Labels drawn into pictures with FreeType from the IPA Gothic fonts.
#pragma once
#include <string_view>

#include "tools/gamedata/canvas.h"

namespace gamedata {

enum class Align {
    Left,
    Centre,
    Right
};

struct TextStyle {
    float size = 24;  // pixel height of the em square
    Rgba fill{1, 1, 1, 1};
    Rgba outline{0, 0, 0, 0};
    int outlineWidth = 0;
    Rgba shadow{0, 0, 0, 0};
    int shadowOffset = 0;
    int shadowBlur = 0;
    float tracking = 0;      // extra advance between characters, pixels
    bool monospace = false;  // IPAGothic (fixed pitch) instead of IPAPGothic
};

// Width in pixels of a UTF-8 text in a style.
float MeasureText(std::string_view utf8, const TextStyle& style);

// Draws a UTF-8 text with its baseline at y; x is the left, centre or right end.
void DrawText(Canvas& canvas, std::string_view utf8, float x, float baseline, const TextStyle& style,
              Align align = Align::Left);

}  // namespace gamedata
