// The yes/no prompt's sheet (every text of the prompt is a region of it), the heart shown for
// "▼" in messages, and the weather sprites.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/gamedata/picture_layout.h"
#include "tools/gamedata/pictures.h"

namespace gamedata {
namespace {

using namespace layout;

Canvas Region(const Rect& r) { return Canvas(r.right - r.left, r.bottom - r.top); }

// The window: a title strip, then room for the question (rows 40 to 112) and the buttons
// (rows 160 to 212 at columns 50 and 260), which are drawn over it from other regions.
Canvas PromptFrame()
{
    Canvas c = Region(kPromptFrame);
    DrawPanel(c, 4, 4, 394, 232, 20,
              VerticalGradient(4, Rgba{0.1f, 0.2f, 0.34f, 0.94f}, 232, Rgba{0.04f, 0.08f, 0.15f, 0.94f}),
              WithAlpha(palette::kMint, 0.7f));
    c.Fill(RoundRect(14, 12, 386, 36, 10), Rgba{1, 1, 1, 0.1f});
    DrawEmblem(c, 30, 24, 9, palette::kAmber);
    DrawText(c, "確認", 46, 31, {.size = 17, .fill = palette::kCream});
    c.Fill(RectShape(40, 130, 360, 131), [](float x, float) {
        return Rgba{1, 1, 1, 0.4f * (1 - std::fabs(x - 200) / 160)};
    });
    return c;
}

Canvas Question(const Rect& r, const char* text)
{
    Canvas c = Region(r);
    DrawText(c, text, c.width() / 2.0f, 45,
             {.size = 26, .fill = palette::kWhite, .shadow = {0, 0, 0, 0.8f}, .shadowOffset = 2, .shadowBlur = 1},
             Align::Centre);
    return c;
}

Canvas Button(const Rect& r, const char* label, bool hover)
{
    Canvas c = Region(r);
    if (hover) {
        c.Fill(RoundRect(2, 2, 88, 50, 14),
               RadialGradient(45, 26, 50, WithAlpha(palette::kAmber, 0.6f), WithAlpha(palette::kAmber, 0)));
        c.Fill(RoundRect(6, 6, 84, 46, 12), VerticalGradient(6, Hex(0xffd37a), 46, palette::kAmber));
    } else {
        c.Fill(RoundRect(6, 6, 84, 46, 12), VerticalGradient(6, Hex(0x3c6796), 46, palette::kDeep));
    }
    c.Fill(RoundRect(9, 8, 81, 22, 8), Rgba{1, 1, 1, hover ? 0.35f : 0.15f});
    DrawText(c, label, 45, 34, {.size = 20, .fill = hover ? palette::kNight : palette::kWhite}, Align::Centre);
    return c;
}

Canvas PromptSheet()
{
    Canvas sheet(kPromptSheetW, kPromptSheetH);
    auto paste = [&](const Rect& r, const Canvas& part) { sheet.DrawCanvas(part, r.left, r.top); };
    paste(kPromptFrame, PromptFrame());
    const char* questions[5] = {"タイトルに戻りますか？", "ゲームを終了しますか？", "上書きしてもよろしいですか？",
                                "このデータをロードしますか？", "クイックロードしますか？"};
    for (int k = 0; k < 5; ++k)
        paste(kPromptQuestion[k], Question(kPromptQuestion[k], questions[k]));
    paste(kPromptYes, Button(kPromptYes, "はい", false));
    paste(kPromptYesHover, Button(kPromptYesHover, "はい", true));
    paste(kPromptNo, Button(kPromptNo, "いいえ", false));
    paste(kPromptNoHover, Button(kPromptNoHover, "いいえ", true));
    return sheet;
}

// Copied whole into a 48 x 48 glyph whose characters sit in its upper-left 32 x 32 from (2, 2).
Canvas Heart()
{
    Canvas c(48, 48);
    Shape lobes = Union(Circle(12.5f, 13, 7.5f), Circle(23.5f, 13, 7.5f));
    Shape heart = Union(lobes, Polygon({5.6f, 16, 30.4f, 16, 18, 31}));
    c.Fill(heart, VerticalGradient(6, Hex(0xff9ab5), 31, Hex(0xe0446e)));
    c.Fill(Circle(12, 11, 2.5f), Rgba{1, 1, 1, 0.8f});
    return c;
}

// A falling streak, brightest at its head (the bottom).
Canvas RainDrop()
{
    Canvas c(8, 128);
    c.Clear([](float x, float y) {
        float across = std::clamp(1.2f - std::fabs(x - 4) / 1.4f, 0.0f, 1.0f);
        return Rgba{0.85f, 0.92f, 1.0f, across * std::pow(y / 128.0f, 1.5f) * 0.9f};
    });
    return c;
}

Canvas SnowFlake()
{
    Canvas c(32, 32);
    c.Fill(Circle(16, 16, 14), RadialGradient(16, 16, 14, Rgba{1, 1, 1, 1}, Rgba{0.9f, 0.95f, 1, 0}));
    return c;
}

}  // namespace

void AddPromptPictures(GameData& data)
{
    AddPicture(data, "CHIP\\Wind05.tga", PromptSheet());
    AddPicture(data, "CHIP\\heart.tga", Heart());
    AddPicture(data, "CHIP\\rain.tga", RainDrop());
    AddPicture(data, "CHIP\\snow.tga", SnowFlake());
}

}  // namespace gamedata
