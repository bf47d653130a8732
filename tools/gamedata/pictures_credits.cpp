// The benchmark's credits: six panels that slide in under the dancer (drawn at 0.9 x their
// size at 600 lines), the top banner and the two logos of the loop mode (both sized for a
// 1280-wide screen). No real person or product is named.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/gamedata/pictures.h"

namespace gamedata {
namespace {

// The rounded panel runs from x 0 to 600 on a 512-wide canvas, so its right corners fall off the
// canvas and only the left end shows rounded. Alpha is 0.82 times clamp(1.25 - x/420): at x 0 and
// x 105 it is 0.82, at x 420 it is about 0.2, and at x 512 it is about 0.025. The colour blends
// down the 128 rows between the two hex shades.
Canvas CreditBackPanel()
{
    Canvas c(512, 128);
    Paint fade = [](float x, float y) {
        Rgba base = Mix(Hex(0x1d3f66), Hex(0x12233a), y / 128.0f);
        return WithAlpha(base, 0.82f * std::clamp(1.25f - x / 420.0f, 0.0f, 1.0f));
    };
    c.Fill(RoundRect(0, 6, 600, 122, 18), fade);
    // A 1.5-row strip at the top of the panel, fading from half-white at x 12 to fully clear at x
    // 440.
    c.Fill(RectShape(12, 10, 440, 11.5f),
           HorizontalGradient(12, WithAlpha(palette::kWhite, 0.5f), 440, WithAlpha(palette::kWhite, 0)));
    return c;
}

// The line reaches full strength 40 columns in from the left and fades out over the last 120
// columns on the right. Across its height it peaks on the middle row. Because of the factor 1.6,
// it stays opaque within 0.375 of the half-height: for height 8, that is rows 2.5 to 5.5. A height
// of 0 would divide by zero; the callers pass 8 and 4.
Canvas CreditLine(int height, Rgba colour)
{
    Canvas c(512, height);
    c.Clear([=](float x, float y) {
        float ends = std::clamp(std::min(x / 40.0f, (512 - x) / 120.0f), 0.0f, 1.0f);
        float across = 1.0f - std::fabs(y - height / 2.0f) / (height / 2.0f);
        return WithAlpha(colour, ends * std::clamp(across * 1.6f, 0.0f, 1.0f));
    });
    return c;
}

// Places the parts left to right on one shared baseline, starting at x 10. Each part begins 10
// pixels after the measured width of the one before it.
Canvas TextPanel(int height, std::initializer_list<std::pair<std::string, TextStyle>> parts, float baseline)
{
    Canvas c(512, height);
    float x = 10;
    for (const auto& [text, style] : parts) {
        DrawText(c, text, x, baseline, style);
        x += MeasureText(text, style) + 10;
    }
    return c;
}

// The shared cream style with a small dark shadow, used by both the song panel and the
// singer/composer panel.
const TextStyle kCreditText{
    .size = 18, .fill = palette::kCream, .shadow = {0, 0, 0, 0.8f}, .shadowOffset = 1, .shadowBlur = 1};

// The top banner: a panel with a gradient from deep to night shades and a faint white edge, the
// amber emblem at the left, and the title starting at x 62. The version string is right-aligned so
// that it ends at x 490, inside the panel's right edge at 504.
Canvas Banner()
{
    Canvas c(512, 64);
    DrawPanel(c, 4, 6, 500, 56, 24,
              HorizontalGradient(0, WithAlpha(palette::kDeep, 0.85f), 500, WithAlpha(palette::kNight, 0.55f)),
              WithAlpha(palette::kWhite, 0.35f));
    DrawEmblem(c, 34, 31, 19, palette::kAmber);
    DrawText(c, "Aldervale ベンチマーク", 62, 39,
             {.size = 24, .fill = palette::kWhite, .shadow = {0, 0, 0, 0.6f}, .shadowOffset = 1, .shadowBlur = 1});
    DrawText(c, "AldervaleFennrun  Ver1.00", 490, 50, {.size = 12, .fill = palette::kMint}, Align::Right);
    return c;
}

// The emblem is centred at (28, 28) with radius 22, so it ends at x 50. The large word starts just
// past it at 56, and the spaced small caps sit under the word.
Canvas MakerLogo()
{
    Canvas c(197, 56);
    DrawEmblem(c, 28, 28, 22, palette::kWhite);
    TextStyle word{.size = 30, .fill = palette::kWhite, .shadow = {0, 0, 0, 0.7f}, .shadowOffset = 2, .shadowBlur = 2};
    DrawText(c, "Aldervale", 56, 38, word);
    DrawText(c, "SOFTWORKS", 58, 52, {.size = 10, .fill = palette::kAmber, .tracking = 3});
    return c;
}

// A glow circle, two stars and three lines of text. Every line is centred on x 94, the middle of
// the 187-wide canvas.
Canvas ProductLogo()
{
    Canvas c(187, 133);
    c.Fill(Circle(94, 60, 56),
           RadialGradient(94, 60, 56, WithAlpha(palette::kAmber, 0.55f), WithAlpha(palette::kAmber, 0)));
    c.Fill(Star(150, 30, 14, 6), palette::kAmber);
    c.Fill(Star(34, 88, 7, 3, 0.3f), palette::kMint);
    DrawText(c, "Aldervale", 94, 40, {.size = 16, .fill = palette::kCream, .tracking = 2}, Align::Centre);
    DrawText(c, "Fennrun", 94, 82,
             {.size = 44,
              .fill = palette::kWhite,
              .outline = palette::kRose,
              .outlineWidth = 3,
              .shadow = {0, 0, 0, 0.6f},
              .shadowOffset = 3,
              .shadowBlur = 2},
             Align::Centre);
    DrawText(c, "BENCHMARK", 94, 112, {.size = 14, .fill = palette::kMint, .tracking = 4}, Align::Centre);
    return c;
}

}  // namespace

// Each picture is built fresh and stored under a backslash-separated name; the escaped "\\" in the
// source is a single backslash in the name.
void AddCreditPictures(GameData& data)
{
    AddPicture(data, "CHIP\\back_a.tga", CreditBackPanel());
    AddPicture(data, "CHIP\\back_b.tga", CreditLine(8, palette::kAmber));
    AddPicture(data, "CHIP\\back_c.tga", CreditLine(4, palette::kMint));
    // Large outlined style for the name. The smaller amber reading that follows it starts 10
    // pixels after the name's measured width.
    TextStyle name{.size = 40,
                   .fill = palette::kWhite,
                   .outline = palette::kRose,
                   .outlineWidth = 2,
                   .shadow = {0, 0, 0, 0.7f},
                   .shadowOffset = 2,
                   .shadowBlur = 2};
    // A baseline of 46 in a 64-row panel leaves room below it for the 40-size glyphs' descenders
    // and shadow.
    AddPicture(data, "CHIP\\Tirrowen.tga",
               TextPanel(64, {{"ティロウェン", name}, {"Tirrowen", {.size = 18, .fill = palette::kAmber}}}, 46));
    // The 32-row panels use baseline 23 for the 18-size credit text.
    AddPicture(data, "CHIP\\song.tga", TextPanel(32, {{"♪ 風見の丘でおどろう", kCreditText}}, 23));
    AddPicture(data, "CHIP\\name.tga",
               TextPanel(32, {{"うた　ティロウェン", kCreditText}, {"作曲　Aldervale サウンド", kCreditText}}, 23));
    AddPicture(data, "CHIP\\Up.tga", Banner());
    AddPicture(data, "CHIP\\svlogo.tga", MakerLogo());
    AddPicture(data, "CHIP\\avlogo.tga", ProductLogo());
}

}  // namespace gamedata
