// Full-screen pictures (drawn over the 800 x 600 layout): the loading screen and its strip,
// the controls guide, the score screen's background, and the picture stage's default picture.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/gamedata/picture_layout.h"
#include "tools/gamedata/pictures.h"

namespace gamedata {
namespace {

using namespace layout;

// Night-blue backdrop with out-of-focus lights.
Canvas Backdrop(u32 seed, Rgba top, Rgba bottom)
{
    // Same seed, same layout: 36 discs, placed only in the upper 80% of the screen, with radii
    // from 10 to 46. Each fades from 0.16 alpha at its centre to 0.05 at its rim, and the tints
    // cycle amber, mint and rose by i % 3.
    Canvas c(kScreenW, kScreenH);
    c.Clear(VerticalGradient(0, top, kScreenH, bottom));
    Rng rng(seed);
    for (int i = 0; i < 36; ++i) {
        float x = rng.Range(0, kScreenW), y = rng.Range(0, kScreenH * 0.8f), r = rng.Range(10, 46);
        Rgba tint = i % 3 == 0 ? palette::kAmber : i % 3 == 1 ? palette::kMint : palette::kRose;
        c.Fill(Circle(x, y, r), RadialGradient(x, y, r, WithAlpha(tint, 0.16f), WithAlpha(tint, 0.05f)));
    }
    return c;
}

void DrawStageFloor(Canvas& c, float top)
{
    // The floor is opaque from row top to the bottom, with a 2-pixel mint line on its edge;
    // callers stand the dancer's feet on that same row.
    c.Fill(RectShape(0, top, kScreenW, kScreenH),
           VerticalGradient(top, Rgba{0.1f, 0.18f, 0.3f, 1}, kScreenH, Rgba{0.03f, 0.05f, 0.1f, 1}));
    c.Fill(RectShape(0, top, kScreenW, top + 2), WithAlpha(palette::kMint, 0.5f));
}

Canvas LoadingBack()
{
    Canvas c = Backdrop(7, palette::kNight, Hex(0x2c1f4a));
    DrawStageFloor(c, 470);
    // The halo is drawn before the dancer, so the dark figure stands out against it.
    c.Fill(Circle(620, 300, 170),
           RadialGradient(620, 300, 170, WithAlpha(palette::kCream, 0.35f), WithAlpha(palette::kCream, 0)));
    // The feet sit at 470 and the figure is 300 tall, so the gradient from 170 to 470 spans
    // exactly its height.
    DrawDancer(c, 620, 470, 300, VerticalGradient(170, Hex(0x0b1426), 470, Hex(0x060b16)));
    DrawEmblem(c, 70, 80, 34, WithAlpha(palette::kAmber, 0.9f));
    TextStyle title{.size = 44, .fill = palette::kWhite, .shadow = {0, 0, 0, 0.7f}, .shadowOffset = 3, .shadowBlur = 3};
    DrawText(c, "Aldervale Fennrun", 118, 96, title);
    DrawText(c, "ベンチマーク", 120, 132, {.size = 24, .fill = palette::kMint, .tracking = 4});
    DrawText(c, "ステージとキャラクターを読み込んでいます", 150, 330,
             {.size = 16, .fill = WithAlpha(palette::kCream, 0.85f)});
    return c;
}

// Four cells: the label and a row of four dots, one more lit in each cell.
Canvas LoadingStrip()
{
    Canvas strip(kLoadStripW, kLoadStripCellH * kLoadStripCells);
    for (int f = 0; f < kLoadStripCells; ++f) {
        // Each cell is one pixel smaller than its slot in both directions, which leaves an empty
        // column and row between stacked cells.
        Canvas cell(kLoadStripW - 1, kLoadStripCellH - 1);
        DrawText(cell, "NOW LOADING", 8, 36,
                 {.size = 25, .fill = palette::kWhite, .outline = palette::kDeep, .outlineWidth = 2, .tracking = 1});
        for (int k = 0; k < 4; ++k) {
            // Cell f lights dots 0 to f: cell 0 has one amber dot, and the last cell has all four.
            // Unlit dots are smaller and translucent, at x 205, 219, 233 and 247.
            bool lit = k <= f;
            cell.Fill(Circle(205 + k * 14.0f, 27, lit ? 5.0f : 3.5f),
                      lit ? palette::kAmber : WithAlpha(palette::kWhite, 0.35f));
        }
        DrawText(cell, "ロード中", 8, 58, {.size = 14, .fill = palette::kMint});
        strip.DrawCanvas(cell, 0, f * kLoadStripCellH);
    }
    return strip;
}

void DrawKeyCap(Canvas& c, float x, float y, const std::string& label)
{
    TextStyle style{.size = 18, .fill = palette::kNight};
    // A cap is at least 34 wide, otherwise the text width plus 10 on each side. Its shadow is
    // drawn 3 pixels lower first, then the face on top.
    float w = std::max(34.0f, MeasureText(label, style) + 20);
    c.Fill(RoundRect(x, y + 3, x + w, y + 35, 7), Rgba{0, 0, 0, 0.45f});
    c.Fill(RoundRect(x, y, x + w, y + 32, 7), VerticalGradient(y, palette::kWhite, y + 32, Hex(0xcfd8e6)));
    DrawText(c, label, x + w / 2, y + 23, style, Align::Centre);
}

Canvas ControlsGuide()
{
    Canvas c = Backdrop(11, palette::kDeep, palette::kNight);
    DrawPanel(c, 60, 70, 740, 520, 26, Solid(Rgba{0.05f, 0.1f, 0.18f, 0.78f}), WithAlpha(palette::kMint, 0.6f));
    DrawText(c, "操作方法", 400, 128,
             {.size = 38, .fill = palette::kWhite, .shadow = {0, 0, 0, 0.6f}, .shadowOffset = 2, .shadowBlur = 2},
             Align::Centre);
    c.Fill(RectShape(240, 146, 560, 148), HorizontalGradient(240, WithAlpha(palette::kAmber, 0), 560, palette::kAmber));
    struct Row {
        std::vector<std::string> keys;
        const char* action;
    };
    const Row rows[] = {
        {{"テンキー", "1", "～", "9"}, "カメラを切り替えます"},
        {{"テンキー", "0"}, "自動カメラに戻します"},
        {{"↑", "↓", "←", "→"}, "カメラを上下左右に動かします"},
        {{"テンキー", "＋", "－"}, "カメラを前後に動かします"},
        {{"Alt", "+", "Enter"}, "ウインドウとフルスクリーンの切り替え"},
        {{"Esc"}, "ベンチマークを終了します"},
    };
    TextStyle action{.size = 20, .fill = palette::kCream};
    float y = 180;
    for (const Row& row : rows) {
        float x = 110;
        for (const std::string& key : row.keys) {
            // "～" and "+" are separators drawn as plain mint text, with a fixed 28-pixel advance
            // instead of a cap.
            if (key == "～" || key == "+") {
                DrawText(c, key, x + 8, y + 23, {.size = 18, .fill = palette::kMint});
                x += 28;
                continue;
            }
            DrawKeyCap(c, x, y, key);
            // This must repeat DrawKeyCap's width formula, plus an 8-pixel gap; if the two drift
            // apart, caps overlap or spread.
            x += std::max(34.0f, MeasureText(key, {.size = 18}) + 20) + 8;
        }
        // Action text starts at x 400 whatever the width of the keys. Rows are 50 apart from 180,
        // so the sixth row's cap ends at 465, inside the panel's bottom at 520.
        DrawText(c, row.action, 400, y + 23, action);
        y += 50;
    }
    DrawText(c, "クリックするとベンチマークが始まります", 400, 565,
             {.size = 20, .fill = palette::kAmber, .shadow = {0, 0, 0, 0.8f}, .shadowOffset = 2, .shadowBlur = 1},
             Align::Centre);
    return c;
}

// The score is drawn centred on x 210 between y 220 and 271, the label "FPS" right of it.
Canvas ScoreBack()
{
    Canvas c = Backdrop(5, Hex(0x24466e), palette::kNight);
    DrawStageFloor(c, 500);
    DrawDancer(c, 640, 500, 330, VerticalGradient(170, Hex(0x35598a), 500, Hex(0x1a2c4a)));
    c.Fill(Star(520, 120, 26, 11), palette::kAmber);
    c.Fill(Star(740, 90, 14, 6, 0.4f), palette::kMint);
    DrawText(c, "ベンチマーク結果", 60, 90,
             {.size = 40, .fill = palette::kWhite, .shadow = {0, 0, 0, 0.7f}, .shadowOffset = 3, .shadowBlur = 2});
    c.Fill(RectShape(60, 106, 420, 108), HorizontalGradient(60, palette::kAmber, 420, WithAlpha(palette::kAmber, 0)));
    // The panel from (40, 180) to (500, 310) keeps its middle empty: the label at 208 sits above
    // the score band, and the hint at 360 lies below the panel.
    DrawPanel(c, 40, 180, 500, 310, 24, Solid(Rgba{0.04f, 0.08f, 0.15f, 0.7f}), WithAlpha(palette::kAmber, 0.7f));
    DrawText(c, "スコア", 60, 208, {.size = 18, .fill = palette::kMint});
    DrawText(c, "クリックするとタイトルに戻ります", 60, 360, {.size = 16, .fill = WithAlpha(palette::kCream, 0.8f)});
    return c;
}

// The picture stage's own picture (the setup dialog can replace it with the user's).
Canvas StagePicture()
{
    constexpr int kSize = 512;
    Canvas c(kSize, kSize);
    c.Clear(VerticalGradient(0, Hex(0x4a8fd6), 330, Hex(0xcfe8f7)));
    Rng rng(3);
    for (int i = 0; i < 7; ++i) {
        float x = rng.Range(0, kSize), y = rng.Range(40, 200);
        Shape cloud = Circle(x - 44, y, 22);
        // Five circles make each cloud. After the first, they run 22 apart with radii 28, 34, 22
        // and 28, and the odd ones are 6 rows lower.
        for (int k = 1; k < 5; ++k)
            cloud = Union(cloud, Circle(x + k * 22 - 44, y + (k % 2) * 6, 22 + (k % 3) * 6));
        c.Fill(cloud,
               VerticalGradient(y - 30, WithAlpha(palette::kWhite, 0.95f), y + 28, Rgba{0.85f, 0.9f, 0.97f, 0.9f}));
    }
    c.Fill(Polygon({0, 360, 120, 300, 260, 350, 380, 290, 512, 340, 512, 512, 0, 512}), Hex(0x6bb36b));
    // The nearer, darker hill is drawn after the far one so it covers it.
    c.Fill(Polygon({0, 420, 180, 370, 330, 410, 512, 380, 512, 512, 0, 512}), Hex(0x3f8f4f));
    c.Fill(RectShape(0, 450, kSize, kSize), VerticalGradient(450, Hex(0xc08a55), kSize, Hex(0x8a5a32)));
    // Plank lines fall at every 64 pixels, from 0 to 448, each 1.5 pixels wide.
    for (int x = 0; x < kSize; x += 64)
        c.Fill(RectShape(float(x), 450, x + 1.5f, kSize), Hex(0x6e4526));
    return c;
}

}  // namespace

void AddScreenPictures(GameData& data)
{
    AddPicture(data, "CHIP\\load_a.bmp", LoadingBack());
    AddPicture(data, "CHIP\\load_b.tga", LoadingStrip());
    AddPicture(data, "CHIP\\ctrl.bmp", ControlsGuide());
    AddPicture(data, "CHIP\\FPSDRAW.bmp", ScoreBack());
    AddPicture(data, "MDT\\bg\\bg04.bmp", StagePicture());
}

}  // namespace gamedata
