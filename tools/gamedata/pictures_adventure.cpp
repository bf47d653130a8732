// The adventure screen's pictures: the system-button sheet, the choice plates and their veil,
// the countdown digits, the system menu's panel and items, and the wipe masks. Cells are the
// ones the program's tables read (system buttons, menu items, digit cells).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>

#include "tools/gamedata/picture_layout.h"
#include "tools/gamedata/pictures.h"

namespace gamedata {

// Insets the cell by 3 horizontally and 4 vertically, and caps the corner radius at 12 or half the
// height. Cell (0, 0, 95, 42) gives a plate from (3, 4) to (92, 38) with radius 12. The hover halo
// is drawn first, 2 units larger all round, so the plate covers its middle.
void DrawButtonPlate(Canvas& c, const layout::Rect& r, std::string_view label, PlateState state, float textSize)
{
    const float x0 = float(r.left) + 3, y0 = float(r.top) + 4, x1 = float(r.right) - 3, y1 = float(r.bottom) - 4;
    const float radius = std::min(12.0f, (y1 - y0) / 2);
    if (state == PlateState::Hover)
        c.Fill(RoundRect(x0 - 2, y0 - 2, x1 + 2, y1 + 2, radius + 2), WithAlpha(palette::kAmber, 0.45f));
    Paint fill = state == PlateState::Normal  ? VerticalGradient(y0, Hex(0x3c6796, 0.92f), y1, Hex(0x1d3f66, 0.92f))
                 : state == PlateState::Hover ? VerticalGradient(y0, Hex(0xffd37a), y1, palette::kAmber)
                                              : VerticalGradient(y0, Hex(0xa8f0de), y1, Hex(0x3fae98));
    c.Fill(RoundRect(x0, y0, x1, y1, radius), fill);
    // A gloss over the top 42% of the plate, brighter for the hover and on states.
    c.Fill(RoundRect(x0 + 3, y0 + 2, x1 - 3, y0 + (y1 - y0) * 0.42f, radius - 2),
           Rgba{1, 1, 1, state == PlateState::Normal ? 0.14f : 0.32f});
    Rgba ink = state == PlateState::Normal ? palette::kWhite : palette::kNight;
    // The baseline sits 0.36 of the text size below the plate's centre, so the glyphs look
    // vertically centred.
    DrawText(c, label, (x0 + x1) / 2, (y0 + y1) / 2 + textSize * 0.36f, {.size = textSize, .fill = ink}, Align::Centre);
}

namespace {

using layout::Rect;

Rect Below(Rect r, int cells)
{
    // Moves a cell down by whole cell heights: (0, 0, 95, 42) one cell below is (0, 42, 95, 84).
    const int h = r.bottom - r.top;
    return {r.left, r.top + h * cells, r.right, r.bottom + h * cells};
}

// "CHIP\Wind00.tga": the six system buttons, each cell with its hover and "on" cells below.
Canvas ButtonSheet()
{
    // Each button's hover and on cells sit directly below it. The first five use rows 0 to 126;
    // the menu button uses 136 to 268 of the 272-high sheet.
    struct Button {
        Rect cell;
        const char* label;
    } buttons[6] = {
        {{0, 0, 95, 42}, "Qセーブ"},   {{105, 0, 205, 42}, "セーブ/ロード"}, {{225, 0, 295, 42}, "スキップ"},
        {{325, 0, 400, 42}, "オート"}, {{435, 0, 500, 42}, "ログ"},          {{0, 136, 90, 180}, "メニュー"},
    };
    Canvas c(512, 272);
    for (const Button& b : buttons) {
        // size() counts bytes, not characters. With three-byte katakana in UTF-8, "セーブ/ロード" (19
        // bytes) drops to 12, while "スキップ" (exactly 12 bytes) keeps 14.
        const float size = std::string_view(b.label).size() > 12 ? 12.0f : 14.0f;
        DrawButtonPlate(c, b.cell, b.label, PlateState::Normal, size);
        DrawButtonPlate(c, Below(b.cell, 1), b.label, PlateState::Hover, size);
        DrawButtonPlate(c, Below(b.cell, 2), b.label, PlateState::On, size);
    }
    return c;
}

// "CHIP\Wind02.tga" and "CHIP\Wind03.tga": a choice row and its highlight, stretched over
// 450 x 49 layout units.
Canvas ChoicePlate(bool hover)
{
    Canvas c(450, 50);
    // The highlight has no shadow panel: a soft amber halo, a translucent gradient plate, and
    // white stars at both ends where the normal plate has mint dots.
    if (hover) {
        c.Fill(RoundRect(2, 2, 448, 48, 22), WithAlpha(palette::kAmber, 0.35f));
        c.Fill(RoundRect(6, 6, 444, 44, 18), VerticalGradient(6, Hex(0xffe3a8, 0.55f), 44, Hex(0xf2a541, 0.55f)));
        c.Fill(Star(12, 25, 7, 3), palette::kWhite);
        c.Fill(Star(438, 25, 7, 3), palette::kWhite);
    } else {
        DrawPanel(c, 6, 6, 444, 44, 18, VerticalGradient(6, Hex(0x24466e, 0.9f), 44, Hex(0x12233a, 0.9f)),
                  WithAlpha(palette::kMint, 0.8f));
        c.Fill(Circle(13, 25, 3), WithAlpha(palette::kMint, 0.9f));
        c.Fill(Circle(437, 25, 3), WithAlpha(palette::kMint, 0.9f));
    }
    return c;
}

// "CHIP\Wind06.tga": the veil laid over the whole screen behind the choices.
Canvas ChoiceVeil()
{
    Canvas c(64, 64);
    // Drawn small and stretched over the screen. The radius 46 reaches just past the corners,
    // which are about 45.3 from the centre, so the centre is clearest at alpha 0.25 and the
    // corners come close to 0.6.
    c.Clear(RadialGradient(32, 32, 46, Rgba{0.04f, 0.06f, 0.12f, 0.25f}, Rgba{0.02f, 0.03f, 0.08f, 0.6f}));
    return c;
}

// "CHIP\figure.tga": the countdown digits 0 to 9 in 48 x 48 cells, four to a row.
Canvas CountdownDigits()
{
    Canvas c(192, 144);
    for (int d = 0; d < 10; ++d) {
        // Digit d sits in column d mod 4 and row d div 4: digit 7 is at (144, 48), and digits 8
        // and 9 start the third row.
        const float x = float(d % 4) * 48, y = float(d / 4) * 48;
        c.Fill(Circle(x + 24, y + 24, 21),
               RadialGradient(x + 24, y + 24, 21, Hex(0x2a5a8a, 0.85f), Hex(0x12233a, 0.85f)));
        c.Fill(Ring(x + 24, y + 24, 20, 1.5f), WithAlpha(palette::kAmber, 0.9f));
        DrawText(c, std::to_string(d), x + 24, y + 36,
                 {.size = 32, .fill = palette::kCream, .shadow = {0, 0, 0, 0.8f}, .shadowOffset = 2, .shadowBlur = 1},
                 Align::Centre);
    }
    return c;
}

// "CHIP\Wind07.tga": the system menu's panel over the whole screen, a column at the right
// for the items. Its corner cells (0, 0)-(32, 32) and (32, 0)-(64, 32) are the backlog's
// arrows at the top and bottom of the screen.
Canvas MenuPanel()
{
    Canvas c(800, 600);
    // The panel fades in from transparent at x 520 to its full alpha of 0.88 at 560, where a thin
    // mint line marks its edge.
    c.Fill(RectShape(520, 0, 800, 600),
           HorizontalGradient(520, Rgba{0.05f, 0.09f, 0.16f, 0}, 560, Rgba{0.05f, 0.09f, 0.16f, 0.88f}));
    c.Fill(RectShape(560, 0, 561, 600), WithAlpha(palette::kMint, 0.6f));
    DrawEmblem(c, 600, 36, 18, WithAlpha(palette::kAmber, 0.9f));
    DrawText(c, "システムメニュー", 628, 44, {.size = 20, .fill = palette::kCream, .tracking = 2});
    DrawText(c, "右クリックで閉じる", 780, 580, {.size = 13, .fill = WithAlpha(palette::kCream, 0.7f)}, Align::Right);
    c.Fill(Polygon({16, 6, 28, 24, 4, 24}), WithAlpha(palette::kMint, 0.9f));  // up
    c.Fill(Polygon({36, 8, 60, 8, 48, 26}), WithAlpha(palette::kMint, 0.9f));  // down
    return c;
}

// "CHIP\Wind08.tga": the seven items with hover and pressed cells below each, and their
// labels (shown left of a hovered item).
Canvas MenuItems()
{
    struct Item {
        Rect cell, label;
        const char* text;
        const char* caption;
    } items[7] = {
        {{0, 0, 205, 62}, {0, 590, 149, 654}, "セーブ", "記録する"},
        {{210, 0, 415, 62}, {154, 590, 303, 654}, "ロード", "続きから"},
        {{420, 0, 625, 62}, {308, 590, 457, 654}, "ショートカット", "キー一覧"},
        {{0, 199, 205, 261}, {0, 655, 149, 719}, "オプション", "設定を変える"},
        {{210, 199, 415, 261}, {154, 655, 303, 719}, "閉じる", "物語へ戻る"},
        {{420, 199, 625, 261}, {308, 655, 457, 719}, "タイトルへ", "最初の画面"},
        {{0, 398, 205, 460}, {0, 720, 149, 784}, "終了", "ゲームを終える"},
    };
    // Each item's three 62-high cells stack 186 rows down from its top, and the next row of items
    // starts at 199. The captions lie in three rows below, from 590 to 784, inside the 790-high
    // sheet.
    Canvas c(640, 790);
    for (const Item& it : items) {
        DrawButtonPlate(c, it.cell, it.text, PlateState::Normal, 20);
        DrawButtonPlate(c, Below(it.cell, 1), it.text, PlateState::Hover, 20);
        DrawButtonPlate(c, Below(it.cell, 2), it.text, PlateState::On, 20);
        const Rect& l = it.label;
        // The caption's backing is inset 14 rows top and bottom, which leaves a 36-high bar; the
        // text baseline is 38 below the label's top.
        c.Fill(RoundRect(float(l.left) + 4, float(l.top) + 14, float(l.right) - 4, float(l.bottom) - 14, 12),
               Rgba{0.05f, 0.09f, 0.16f, 0.8f});
        DrawText(c, it.caption, (l.left + l.right) / 2.0f, l.top + 38.0f, {.size = 15, .fill = palette::kAmber},
                 Align::Centre);
    }
    return c;
}

// A wipe mask: grey levels from 0 (revealed first) to 1 (last), 24-bit.
Canvas WipeMask(const std::function<float(float, float)>& level)
{
    constexpr int kW = 200, kH = 150;
    Canvas c(kW, kH);
    c.Clear([&](float x, float y) {
        // Each pixel is sampled at its centre, scaled into 0..1 across the 200 x 150 mask. The
        // level is clamped, so a formula that overshoots still gives a valid grey.
        float v = std::clamp(level((x + 0.5f) / kW, (y + 0.5f) / kH), 0.0f, 1.0f);
        return Rgba{v, v, v, 1};
    });
    return c;
}

float Fract(float v) { return v - std::floor(v); }

// A repeatable value 0..1 for a grid cell (an integer hash, so neighbouring cells differ).
float CellNoise(int x, int y)
{
    // Unsigned arithmetic wraps, so the mixing is well defined for negative cells too. The low 24
    // bits fit a float's mantissa exactly, which gives 0..1 without rounding.
    u32 h = u32(x) * 374761393u + u32(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

// Distance from a figure standing in the middle, 0 inside it, 1 at the corners.
float FromFigure(float x, float y) { return std::min(1.0f, std::hypot((x - 0.5f) * 1.6f, (y - 0.55f) * 0.9f) / 0.85f); }

// The 36 numbered masks, then "Blind", "CharaDisable", "CharaEnable" and "Scroll".
std::function<float(float, float)> MaskLevel(int n)
{
    constexpr float kPi = std::numbers::pi_v<float>;
    switch (n) {
    case 0:
        return [](float x, float) { return x; };
    case 1:
        return [](float x, float) { return 1 - x; };
    case 2:
        return [](float, float y) { return y; };
    case 3:
        return [](float, float y) { return 1 - y; };
    case 4:
        // Diagonal sweeps: (x + y) / 2 runs from 0 at the top left to 1 at the bottom right, and
        // the next three cases start from the other corners.
        return [](float x, float y) { return (x + y) / 2; };
    case 5:
        return [](float x, float y) { return (1 - x + y) / 2; };
    case 6:
        return [](float x, float y) { return (x + 1 - y) / 2; };
    case 7:
        return [](float x, float y) { return (2 - x - y) / 2; };
    case 8:
        // An ellipse growing from the centre, with the y distance scaled by 0.75 for the 4:3
        // screen. 0.63 is just above the corner distance of about 0.625, so the corners end near
        // 1.
        return [](float x, float y) { return std::hypot(x - 0.5f, (y - 0.5f) * 0.75f) / 0.63f; };
    case 9:
        return [](float x, float y) { return 1 - std::hypot(x - 0.5f, (y - 0.5f) * 0.75f) / 0.63f; };
    case 10:
        return [](float x, float) { return std::fabs(x - 0.5f) * 2; };
    case 11:
        return [](float, float y) { return std::fabs(y - 0.5f) * 2; };
    case 12:
        return [](float x, float y) { return std::max(std::fabs(x - 0.5f), std::fabs(y - 0.5f)) * 2; };
    case 13:
        return [](float x, float y) { return 1 - std::max(std::fabs(x - 0.5f), std::fabs(y - 0.5f)) * 2; };
    case 14:
        // An angle sweep. The +0.25 puts 0 straight above the centre, and with y pointing down the
        // level grows clockwise: 0.25 at the right, 0.5 below. Case 15 starts below and turns the
        // other way.
        return [=](float x, float y) { return Fract(std::atan2(y - 0.5f, x - 0.5f) / (2 * kPi) + 0.25f); };
    case 15:
        return [=](float x, float y) { return Fract(-std::atan2(y - 0.5f, x - 0.5f) / (2 * kPi) + 0.25f); };
    case 16:
        // Repeating ramps: 8 vertical strips, or 6 horizontal bands in the next case, each
        // revealed from its own edge at the same time.
        return [](float x, float) { return Fract(x * 8); };
    case 17:
        return [](float, float y) { return Fract(y * 6); };
    case 18:
        return [](float x, float y) { return (Fract(x * 8) + Fract(y * 6)) / 2; };
    case 19:
        return [](float x, float y) { return (Fract(x * 8) * 0.7f + x * 0.3f) * 0.5f + y * 0.5f * Fract(y * 6); };
    case 20:
        return [](float x, float y) {
            const int cx = int(x * 8), cy = int(y * 6);
            // A checkerboard of 8 x 6 cells. Alternate cells wait until the level passes 0.5, and
            // inside each cell a square grows from its centre.
            return ((cx + cy) % 2 ? 0.5f : 0.0f) +
                   0.5f * std::max(std::fabs(Fract(x * 8) - 0.5f), std::fabs(Fract(y * 6) - 0.5f)) * 2;
        };
    case 21:
        // A circle grows in each of the 8 x 6 cells. 0.71 is a little over the half-diagonal of
        // 0.707, so cell corners reach about 1.
        return [](float x, float y) { return std::hypot(Fract(x * 8) - 0.5f, Fract(y * 6) - 0.5f) / 0.71f; };
    case 22:
        return [](float x, float y) {
            return 0.5f * x + 0.5f * std::hypot(Fract(x * 8) - 0.5f, Fract(y * 6) - 0.5f) / 0.71f;
        };
    case 23:
        return [=](float x, float y) { return 0.5f + 0.5f * std::sin(x * 6 * kPi) * std::sin(y * 4 * kPi); };
    case 24:
        return [=](float x, float y) {
            const float r = std::hypot(x - 0.5f, y - 0.5f), a = std::atan2(y - 0.5f, x - 0.5f);
            // A spiral: the level follows the angle plus 1.5 turns per unit of radius.
            return Fract(a / (2 * kPi) + r * 1.5f);
        };
    case 25:
        // The corners go first and the centre last, where the sum reaches 1.
        return [](float x, float y) { return std::min(x, 1 - x) + std::min(y, 1 - y); };
    case 26:
        // The top half sweeps left to right and the bottom half right to left; case 27 does the
        // same with the left and right halves sweeping vertically.
        return [](float x, float y) { return y < 0.5f ? x : 1 - x; };
    case 27:
        return [](float x, float y) { return x < 0.5f ? y : 1 - y; };
    case 28:
        // Ten horizontal strips sweeping in alternate directions; case 29 does the same with
        // vertical strips.
        return [](float x, float y) { return (int(y * 10) % 2 ? x : 1 - x); };
    case 29:
        return [](float x, float y) { return (int(x * 10) % 2 ? y : 1 - y); };
    case 30:
        // A random dissolve over 20 x 15 blocks; case 31 mixes it with a left-to-right sweep.
        return [](float x, float y) { return CellNoise(int(x * 20), int(y * 15)); };
    case 31:
        return [](float x, float y) { return 0.6f * x + 0.4f * CellNoise(int(x * 20), int(y * 15)); };
    case 32:
        // Rings spreading from the centre, five cosine waves per unit of radius.
        return [=](float x, float y) { return 0.5f + 0.5f * std::cos(std::hypot(x - 0.5f, y - 0.5f) * 10 * kPi); };
    case 33:
        // Diamonds from the centre; case 34 reverses them.
        return [](float x, float y) { return std::fabs(x - 0.5f) + std::fabs(y - 0.5f); };
    case 34:
        return [](float x, float y) { return 1 - std::fabs(x - 0.5f) - std::fabs(y - 0.5f); };
    case 35:
        // Three vertical bands with wavy edges.
        return [=](float x, float y) { return Fract(x * 3 + 0.2f * std::sin(y * 4 * kPi)); };
    case 36:
        return [](float, float y) { return Fract(y * 8) * 0.85f + y * 0.15f; };  // Blind
    case 37:
        return [](float x, float y) { return 1 - FromFigure(x, y); };  // CharaDisable: the middle goes last
    case 38:
        return [](float x, float y) { return FromFigure(x, y); };  // CharaEnable: the middle comes first
    default:
        // Any n past 38 lands here; the loop below passes only 39.
        return [](float x, float y) { return x * 0.9f + 0.1f * Fract(y * 3); };  // Scroll
    }
}

}  // namespace

void AddAdventurePictures(GameData& data)
{
    AddPicture(data, "CHIP\\Wind00.tga", ButtonSheet());
    AddPicture(data, "CHIP\\Wind02.tga", ChoicePlate(false));
    AddPicture(data, "CHIP\\Wind03.tga", ChoicePlate(true));
    AddPicture(data, "CHIP\\Wind06.tga", ChoiceVeil());
    AddPicture(data, "CHIP\\figure.tga", CountdownDigits());
    AddPicture(data, "CHIP\\Wind07.tga", MenuPanel());
    AddPicture(data, "CHIP\\Wind08.tga", MenuItems());
    // n - 36 maps 36 to 39 onto these names, in the same order as MaskLevel's cases.
    static const char* const kNamed[4] = {"Blind", "CharaDisable", "CharaEnable", "Scroll"};
    for (int n = 0; n < 40; ++n) {
        char name[32];
        // %02d gives Wipe\00.bmp to Wipe\35.bmp, and the .bmp extension makes AddPicture write
        // every mask as 24-bit.
        if (n < 36)
            std::snprintf(name, sizeof name, "Wipe\\%02d.bmp", n);
        else
            std::snprintf(name, sizeof name, "Wipe\\%s.bmp", kNamed[n - 36]);
        AddPicture(data, name, WipeMask(MaskLevel(n)));
    }
}

}  // namespace gamedata
