// The game screens' sheets: backlog, save and load, quick load, the three option tabs and
// the shortcut list; and the title menu's pictures. Each sheet holds the 800 x 600 screen at
// (0, 0) and below it the cells the screen reads (the screens' own tables give them).
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/gamedata/picture_layout.h"
#include "tools/gamedata/pictures.h"

namespace gamedata {
namespace {

using layout::Rect;

// The screen-title style used by DrawScreenFrame, with extra letter spacing.
const TextStyle kHeading{
    .size = 26, .fill = palette::kCream, .shadow = {0, 0, 0, 0.7f}, .shadowOffset = 2, .shadowBlur = 2, .tracking = 2};
const TextStyle kLabel{.size = 17, .fill = palette::kCream, .shadow = {0, 0, 0, 0.6f}, .shadowOffset = 1};
// Used for hints under the headings and for the quick-load note.
const TextStyle kSmall{.size = 13, .fill = Rgba{0.85f, 0.9f, 0.95f, 0.9f}};

// Moves a cell down by cells × step rows and keeps its columns. For example, {560, 660, 660, 702}
// with 2 cells at step 42 becomes {560, 744, 660, 786}.
Rect Below(Rect r, int cells, int step) { return {r.left, r.top + step * cells, r.right, r.bottom + step * cells}; }

// A screen-sized frame: a translucent panel with a heading and the emblem.
void DrawScreenFrame(Canvas& c, const char* heading, float x0 = 12, float y0 = 52, float x1 = 788, float y1 = 588)
{
    // The body panel follows the given corners, but the heading tab is fixed at x 14 to 330. On
    // the narrowed quick-load frame (x0 200), the tab therefore still sits at the screen's left.
    DrawPanel(c, x0, y0, x1, y1, 18, VerticalGradient(y0, Hex(0x10213a, 0.82f), y1, Hex(0x080f1d, 0.86f)),
              WithAlpha(palette::kMint, 0.55f));
    c.Fill(RoundRect(14, 6, 330, 46, 20), Hex(0x12233a, 0.9f));
    DrawEmblem(c, 38, 26, 14, palette::kAmber);
    DrawText(c, heading, 62, 36, kHeading);
}

// Three states of a button cell stacked at the given step.
void DrawButtonCells(Canvas& c, Rect cell, const char* label, int step, float size = 16)
{
    // Normal state at the cell, hover one step below, pressed two steps below. The screen reads
    // the three cells at that spacing.
    DrawButtonPlate(c, cell, label, PlateState::Normal, size);
    DrawButtonPlate(c, Below(cell, 1, step), label, PlateState::Hover, size);
    DrawButtonPlate(c, Below(cell, 2, step), label, PlateState::On, size);
}

// "CHIP\Wind01.tga": the backlog's frame over the whole screen.
Canvas BacklogFrame()
{
    // The panel stops at x 732, leaving the right strip of the 800-wide screen uncovered. The
    // label is right-aligned to end at x 720, inside the panel.
    Canvas c(800, 600);
    DrawPanel(c, 8, 8, 732, 592, 16, VerticalGradient(8, Hex(0x0c1a2e, 0.55f), 592, Hex(0x060d18, 0.62f)),
              WithAlpha(palette::kMint, 0.5f));
    DrawText(c, "バックログ", 720, 32, {.size = 16, .fill = WithAlpha(palette::kAmber, 0.9f), .tracking = 3},
             Align::Right);
    return c;
}

// "CHIP\Wind01B.tga": the backlog's parts.
Canvas BacklogParts()
{
    // A 740 × 560 sheet of parts at the fixed positions given in the comments below. Each part is
    // drawn inside its stated box.
    Canvas c(740, 560);
    // Scroll bar track (0, 0)-(55, 540).
    c.Fill(RoundRect(16, 6, 40, 534, 12), Hex(0x12233a, 0.8f));
    c.Fill(RoundRect(25, 40, 31, 500, 3), WithAlpha(palette::kMint, 0.5f));
    // Thumb (65, 5)-(91, 31).
    c.Fill(Circle(78, 18, 12), RadialGradient(78, 15, 12, Hex(0xffe3a8), palette::kAmber));
    // Step buttons, each with its hover cell below: one older, five older, one newer, five newer.
    struct Step {
        // x and y give each button's top-left corner, and h is the cell height. The hover cell
        // starts h rows lower, directly under the normal one. up sets the arrow direction, and
        // twice draws two arrows.
        int x, y, h;
        bool up, twice;
    } steps[4] = {
        {100, 5, 21, true, false}, {135, 5, 31, true, true}, {170, 5, 20, false, false}, {205, 5, 30, false, true}};
    for (const Step& s : steps) {
        for (int hover = 0; hover < 2; ++hover) {
            // For the second step (x 135, h 31), the normal cell spans rows 5 to 36 and the hover
            // cell spans 36 to 67, each 27 wide.
            const float x0 = float(s.x), y0 = float(s.y + hover * s.h), x1 = x0 + 27, y1 = y0 + float(s.h);
            c.Fill(RoundRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 5), hover ? Hex(0xf2a541, 0.95f) : Hex(0x24466e, 0.92f));
            const float cx = (x0 + x1) / 2;
            for (int k = 0; k < (s.twice ? 2 : 1); ++k) {
                // Double arrows sit at 35% and 67% of the cell's height. For h 31 at y0 5, that
                // puts them at about rows 15.9 and 25.8.
                const float mid = s.twice ? y0 + float(s.h) * (0.35f + 0.32f * float(k)) : (y0 + y1) / 2;
                // With d = -4, the base corners sit at mid + 4 and the tip at mid - 4, so the
                // arrow points up; d = 4 flips it.
                const float d = s.up ? -4 : 4;
                c.Fill(Polygon({cx - 7, mid - d, cx + 7, mid - d, cx, mid + d}),
                       hover ? palette::kNight : palette::kCream);
            }
        }
    }
    // Voice mark (238, 0)-(300, 50): a speaker with waves.
    c.Fill(RoundRect(242, 4, 296, 46, 12), Hex(0x24466e, 0.9f));
    // The speaker body and cone. Two rings centred just right of it form the waves, the outer one
    // fainter.
    c.Fill(Polygon({252, 19, 260, 19, 270, 11, 270, 39, 260, 31, 252, 31}), palette::kCream);
    c.Fill(Ring(272, 25, 9, 1.5f), WithAlpha(palette::kMint, 0.9f));
    c.Fill(Ring(272, 25, 15, 1.5f), WithAlpha(palette::kMint, 0.6f));
    // Back button (320, 0)-(390, 45) with hover and closing cells 42 rows apart.
    for (int k = 0; k < 3; ++k)
        DrawButtonPlate(c, {320, 42 * k, 390, 42 * k + 42}, "戻る",
                        k == 0   ? PlateState::Normal
                        : k == 1 ? PlateState::Hover
                                 : PlateState::On,
                        15);
    // Separator (65, 140)-(735, 142) and the hovered row (65, 152)-(735, 272).
    c.Fill(RectShape(65, 140, 735, 142), [](float x, float) {
        // Alpha is 0.8 at x 400 and falls off linearly, reaching 0 at 40 and 760. Across the drawn
        // span from 65 to 735, it stays slightly above zero at the ends: about 0.056 at x 65.
        return Rgba{0.5f, 0.85f, 0.77f, 0.8f * (1 - std::fabs(x - 400) / 360)};
    });
    // A faint amber wash inside the hovered-row box, inset by 2 pixels.
    c.Fill(RoundRect(67, 154, 733, 270, 14), Rgba{0.95f, 0.65f, 0.25f, 0.16f});
    return c;
}

// "CHIP\save01.tga" / "CHIP\load01.tga": the screen, the slot plate, the marks, the page
// tabs and the top buttons (switch buttons 560 and 460, close 360; rows 660, 702, 744).
Canvas SaveLoadSheet(bool save)
{
    // 800 × 800: the 600-row screen on top, with the cells starting at row 605 below it.
    Canvas c(800, 800);
    DrawScreenFrame(c, save ? "セーブ" : "ロード", 12, 52, 788, 588);
    DrawText(c, save ? "記録するスロットを選んでください" : "読み込むスロットを選んでください", 40, 90, kSmall);
    // Slot plate (0, 605)-(350, 660).
    DrawPanel(c, 2, 607, 348, 658, 12, VerticalGradient(607, Hex(0x2c5680, 0.9f), 658, Hex(0x16304f, 0.9f)),
              WithAlpha(palette::kMint, 0.6f));
    // Last-saved mark (470, 605)-(520, 645) and the empty mark (355, 605)-(465, 645).
    c.Fill(Star(495, 625, 18, 8), VerticalGradient(607, Hex(0xffe3a8), 643, palette::kAmber));
    c.Fill(RoundRect(358, 610, 462, 640, 10), Hex(0x0a1424, 0.8f));
    DrawText(c, "NO DATA", 410, 631, {.size = 15, .fill = Rgba{0.7f, 0.75f, 0.8f, 1}, .tracking = 1}, Align::Centre);
    // Page tabs: normal row 670, current row 700.
    for (int p = 0; p < 5; ++p) {
        for (int current = 0; current < 2; ++current) {
            // Five tabs, each 50 wide, from x 0 to 250. The current-page copy sits 30 rows under
            // the normal one.
            const float x0 = 50.0f * p, y0 = 670.0f + 30 * current;
            c.Fill(RoundRect(x0 + 3, y0 + 2, x0 + 47, y0 + 28, 8),
                   current ? VerticalGradient(y0, Hex(0xffd37a), y0 + 28, palette::kAmber)
                           : VerticalGradient(y0, Hex(0x3c6796), y0 + 28, palette::kDeep));
            // Pages are labelled from 1; the label is dark on the amber current tab and white
            // otherwise.
            DrawText(c, std::to_string(p + 1), x0 + 25, y0 + 21,
                     {.size = 17, .fill = current ? palette::kNight : palette::kWhite}, Align::Centre);
        }
    }
    // The two switch buttons lead to the other screens. The save sheet offers quick load and load;
    // the load sheet offers save and quick load.
    const char* first = save ? "Qロード" : "セーブ";
    const char* second = save ? "ロード" : "Qロード";
    // At step 42, the three state rows start at 660, 702 and 744. The last one ends at row 786,
    // inside the 800-row canvas.
    DrawButtonCells(c, {560, 660, 660, 702}, first, 42);
    DrawButtonCells(c, {460, 660, 560, 702}, second, 42);
    DrawButtonCells(c, {360, 660, 460, 702}, "閉じる", 42);
    return c;
}

// "CHIP\Load02.tga": the quick-load screen (switch buttons 200 and 100, close 0; rows 670,
// 712, 754) and the row plate.
Canvas QuickLoadSheet()
{
    Canvas c(800, 800);
    // The frame is narrowed to x 200 to 600. The dark box inside it (243 to 551) is where the rows
    // appear.
    DrawScreenFrame(c, "クイックロード", 200, 52, 600, 588);
    c.Fill(RoundRect(243, 100, 551, 334, 6), Hex(0x050a14, 0.8f));
    // Baseline 582 (590 - 8) keeps the note just above the frame's bottom edge at 588.
    DrawText(c, "新しい順に三つまで", 400, 590 - 8, kSmall, Align::Centre);
    // The same row plate as the save and load sheets, at the same position.
    DrawPanel(c, 2, 607, 348, 658, 12, VerticalGradient(607, Hex(0x2c5680, 0.9f), 658, Hex(0x16304f, 0.9f)),
              WithAlpha(palette::kMint, 0.6f));
    // Rows 670, 712 and 754. The last cell ends at row 796, just inside the 800-row canvas.
    DrawButtonCells(c, {200, 670, 300, 712}, "セーブ", 42);
    DrawButtonCells(c, {100, 670, 200, 712}, "ロード", 42);
    DrawButtonCells(c, {0, 670, 100, 712}, "閉じる", 42);
    return c;
}

// The parts every option tab shares: tab selectors, back button; then the tab's own widgets.
enum class Tab {
    // Chooses the heading, the tab's own widgets, and whether the speed slider is drawn.
    Message,
    Sound,
    Other
};

// Drawn identically into the message and sound tabs at the same spot.
void DrawSlider(Canvas& c)
{
    // Bar (216, 605)-(701, 638): the track runs from 49 to 435 across it.
    c.Fill(RoundRect(217, 606, 700, 637, 14), Hex(0x12233a, 0.85f));
    // The inner track spans x 263 to 653. The fill below is 386 wide (216 to 602), matching the
    // bar's track run from 49 to 435.
    c.Fill(RoundRect(263, 612, 653, 632, 9), Rgba{1, 1, 1, 0.12f});
    DrawText(c, "遅", 240, 627, {.size = 14, .fill = palette::kMint}, Align::Centre);
    DrawText(c, "速", 677, 627, {.size = 14, .fill = palette::kMint}, Align::Centre);
    // Filled part (216, 648)-(602, 668).
    c.Fill(RoundRect(216, 649, 602, 667, 9), HorizontalGradient(216, palette::kMint, 602, palette::kAmber));
}

// ON and OFF columns at x 215 and 267, shifted by (dx, dy). Each column has three 46 × 29 plates,
// in normal, hover and pressed states, 29 rows apart. The Other tab's shift of (415, -73) puts ON
// at x 630 on rows 602, 631 and 660.
void DrawLargeToggles(Canvas& c, int dx, int dy)
{
    const char* labels[2] = {"ON", "OFF"};
    const int lefts[2] = {215, 267};
    const int tops[3] = {675, 704, 733};
    for (int part = 0; part < 2; ++part)
        for (int row = 0; row < 3; ++row) {
            const float x0 = float(lefts[part] + dx), y0 = float(tops[row] + dy);
            const PlateState s = row == 0 ? PlateState::Normal : row == 1 ? PlateState::Hover : PlateState::On;
            DrawButtonPlate(c, {int(x0), int(y0), int(x0) + 46, int(y0) + 29}, labels[part], s, 13);
        }
}

Canvas OptionSheet(Tab tab)
{
    // The three tab-selector rows at 605, 725 and 845 are each 120 tall, so the last ends exactly
    // at row 965.
    Canvas c(800, 965);
    // Indexed in Tab order. Every sheet draws all three selectors, not only its own tab's.
    static const char* const kTitles[3] = {"メッセージ", "サウンド", "その他"};
    // The right edge is 766 here, narrower than the 788 used on other screens.
    DrawScreenFrame(c,
                    tab == Tab::Message ? "オプション：メッセージ"
                    : tab == Tab::Sound ? "オプション：サウンド"
                                        : "オプション：その他",
                    12, 52, 766, 588);
    // Captures the canvas by reference; every label is drawn at x 44.
    auto label = [&](const char* text, float y) { DrawText(c, text, 44, y, kLabel); };
    if (tab == Tab::Message) {
        label("文字の速さ", 132);
        label("スキップの速さ", 186);
        label("選択肢でスキップを止める", 270);
        label("未読もスキップする", 306);
        label("オートの速さ", 401);
        label("オートの待ち時間", 449);
        label("ウィンドウを消す", 545);
        // The message tab uses the large toggles at their unshifted spot.
        DrawLargeToggles(c, 0, 0);
    } else if (tab == Tab::Sound) {
        label("音声", 132);
        label("BGM", 172);
        label("効果音", 212);
        label("音声を途中で止めない", 250);
        // Five per-character volume rows; each name is drawn 23 rows below its entry in ys.
        const char* names[5] = {"エマ", "リオ", "ナギ", "ユウ", "ミナ"};
        const float ys[5] = {320, 367, 417, 467, 520};
        for (int i = 0; i < 5; ++i)
            DrawText(c, names[i], 44, ys[i] + 23, kLabel);
        DrawText(c, "キャラクターごとの音量", 44, 300, kSmall);
        // Small toggles: ON x 266, OFF x 303; rows 678 (off), 696 (hover), 714 (on).
        for (int part = 0; part < 2; ++part)
            for (int row = 0; row < 3; ++row) {
                // Small toggles are 27 × 18, with their three states stacked 18 rows apart. The
                // OFF plate uses a two-letter label to fit that width.
                const int x0 = part == 0 ? 266 : 303, y0 = 678 + 18 * row;
                const PlateState s = row == 0 ? PlateState::Normal : row == 1 ? PlateState::Hover : PlateState::On;
                c.Fill(RoundRect(float(x0), float(y0), float(x0 + 27), float(y0 + 18), 6),
                       s == PlateState::Normal  ? Hex(0x24466e)
                       : s == PlateState::Hover ? palette::kAmber
                                                : palette::kMint);
                DrawText(c, part == 0 ? "ON" : "OF", x0 + 13.5f, y0 + 14.0f,
                         {.size = 11, .fill = s == PlateState::Normal ? palette::kWhite : palette::kNight},
                         Align::Centre);
            }
        // Button (215, 675)-(261, 711): a play mark.
        c.Fill(Circle(238, 693, 16), VerticalGradient(677, Hex(0x3c6796), 709, palette::kDeep));
        // A play triangle pointing right inside the round button.
        c.Fill(Polygon({232, 684, 232, 702, 247, 693}), palette::kCream);
    } else {
        label("画面効果の強さ", 272);
        label("既読の色を変える", 132);
        label("セーブ後に閉じる", 170);
        // Five choice plates, each 73 wide and 83 apart, ending at x 621 for the last. The hover
        // copy of each sits 45 rows lower.
        const char* choices[5] = {"弱", "やや弱", "普通", "やや強", "強"};
        for (int i = 0; i < 5; ++i)
            for (int row = 0; row < 2; ++row)
                DrawButtonPlate(c, {216 + 83 * i, 606 + 45 * row, 289 + 83 * i, 650 + 45 * row}, choices[i],
                                row ? PlateState::Hover : PlateState::Normal, 14);
        // Shifted up and right so the toggles clear the choice plates, which occupy rows 606 to
        // 695 from x 216.
        DrawLargeToggles(c, 415, -73);
    }
    // The Other tab has no slider; its choice plates occupy that area instead.
    if (tab != Tab::Other)
        DrawSlider(c);
    // Tab selectors (37 i, 605 / 725 / 845), 27 x 120: normal, hovered, current.
    for (int i = 0; i < 3; ++i)
        for (int row = 0; row < 3; ++row) {
            // Columns at x 0, 37 and 74, one per tab. The three rows hold the normal, hovered and
            // current states.
            const float x0 = 37.0f * i, y0 = 605.0f + 120 * row;
            c.Fill(RoundRect(x0 + 1, y0 + 2, x0 + 26, y0 + 118, 8), row == 0   ? Hex(0x24466e, 0.95f)
                                                                    : row == 1 ? Hex(0xf2a541)
                                                                               : Hex(0x7fd8c4));
            // The tab's name written downwards, one character a line.
            std::string name = kTitles[i];
            float y = y0 + 24;
            for (size_t k = 0; k < name.size();) {
                // Walks the UTF-8 string one character at a time: a byte of 0xE0 or above starts a
                // 3-byte sequence, and any other byte is taken alone. The five-character message
                // title then runs from y0 + 24 to y0 + 104, within the 118-row plate.
                size_t len = (unsigned char)name[k] >= 0xE0 ? 3 : 1;
                DrawText(c, name.substr(k, len), x0 + 13.5f, y,
                         {.size = 15, .fill = row == 0 ? palette::kWhite : palette::kNight}, Align::Centre);
                y += 20;
                k += len;
            }
        }
    // Back button (130, 606 / 648 / 690), 60 x 43.
    for (int row = 0; row < 3; ++row)
        DrawButtonPlate(c, {130, 606 + 42 * row, 190, 649 + 42 * row}, "戻る",
                        row == 0   ? PlateState::Normal
                        : row == 1 ? PlateState::Hover
                                   : PlateState::On,
                        15);
    return c;
}

// "CHIP\shortcut.tga": the key list and the back button (0, 605 / 647 / 689), 98 x 42.
Canvas ShortcutSheet()
{
    // 800 × 731: the back button's three rows at 605, 647 and 689, each 42 tall, end exactly at
    // row 731.
    Canvas c(800, 731);
    DrawScreenFrame(c, "ショートカットキー");
    const char* rows[][2] = {
        {"左クリック / Enter", "文章を進める・選ぶ"},
        {"ホイール下", "文章を進める"},
        {"ホイール上", "バックログを開く"},
        {"右クリック / Esc", "システムメニュー"},
        {"Ctrl", "押している間 早送り"},
        {"F5", "バックログ"},
        {"F6", "このキー一覧"},
        {"矢印キー", "ボタンへカーソルを動かす"},
        {"Alt + Enter", "ウィンドウ / 全画面"},
        {"F9 / F12", "画面モードの切り替え"},
    };
    // Ten rows starting at baseline 120, each 45 lower than the last; the final row falls at 525.
    float y = 120;
    for (const auto& r : rows) {
        // The key plate spans x 60 to 330. The key name is centred at 195, its middle, and the
        // action text starts at 360.
        c.Fill(RoundRect(60, y - 24, 330, y + 10, 10), Hex(0x24466e, 0.85f));
        DrawText(c, r[0], 195, y, {.size = 17, .fill = palette::kAmber}, Align::Centre);
        DrawText(c, r[1], 360, y, kLabel);
        y += 45;
    }
    for (int row = 0; row < 3; ++row)
        DrawButtonPlate(c, {0, 605 + 42 * row, 98, 647 + 42 * row}, "戻る",
                        row == 0   ? PlateState::Normal
                        : row == 1 ? PlateState::Hover
                                   : PlateState::On,
                        16);
    return c;
}

// "CG\title.tga": the title screen's picture under the menu.
Canvas TitlePicture()
{
    Canvas c(800, 600);
    c.Clear(VerticalGradient(0, Hex(0x0d1a30), 600, Hex(0x2c1f4a)));
    // Seeded with a constant. Stars fall only in the top 420 rows, above the ground band that
    // starts at 470.
    Rng rng(41);
    for (int i = 0; i < 60; ++i) {
        const float x = rng.Range(0, 800), y = rng.Range(0, 420), r = rng.Range(0.8f, 2.2f);
        c.Fill(Circle(x, y, r), WithAlpha(palette::kCream, rng.Range(0.4f, 0.9f)));
    }
    c.Fill(Circle(560, 250, 200),
           RadialGradient(560, 250, 200, WithAlpha(palette::kAmber, 0.3f), WithAlpha(palette::kAmber, 0)));
    // The ground band from row 470 down, topped by a 2-row mint edge.
    c.Fill(RectShape(0, 470, 800, 600), VerticalGradient(470, Hex(0x1d3f66), 600, Hex(0x081222)));
    c.Fill(RectShape(0, 470, 800, 472), WithAlpha(palette::kMint, 0.6f));
    DrawDancer(c, 560, 480, 330, VerticalGradient(150, Hex(0x0b1426), 480, Hex(0x060b16)));
    DrawEmblem(c, 90, 92, 40, palette::kAmber);
    DrawText(c, "Aldervale Fennrun", 146, 108,
             {.size = 48, .fill = palette::kWhite, .shadow = {0, 0, 0, 0.7f}, .shadowOffset = 3, .shadowBlur = 3});
    DrawText(c, "風見の丘の物語", 150, 146, {.size = 24, .fill = palette::kMint, .tracking = 6});
    return c;
}

// "CHIP\title_menu.tga": the title's five items, normal in the left column and hovered in the
// right one, 240 x 50 each, 50 rows apart.
Canvas TitleMenuSheet()
{
    // Normal plates go in the column from x 0 and hover plates in the column from x 256. Five
    // 50-row items fill 250 of the 256 rows.
    Canvas c(512, 256);
    const char* items[5] = {"ベンチマーク", "ストーリー", "ロード", "オプション", "終了"};
    for (int i = 0; i < 5; ++i) {
        DrawButtonPlate(c, {0, 50 * i, 240, 50 * i + 50}, items[i], PlateState::Normal, 22);
        DrawButtonPlate(c, {256, 50 * i, 496, 50 * i + 50}, items[i], PlateState::Hover, 22);
    }
    return c;
}

// "CG\hill.tga": the story's first picture ("TGA="), a hill path at dusk, shown in the band
// between the letterbox bars.
Canvas HillPicture()
{
    // 800 × 450, the height of the band between the letterbox bars.
    Canvas c(800, 450);
    c.Clear(VerticalGradient(0, Hex(0x6fb6e8), 300, Hex(0xf7c99a)));
    c.Fill(Circle(640, 110, 46), RadialGradient(640, 110, 46, Hex(0xfff6e6), Hex(0xffd37a)));
    // The far hill is drawn first and the nearer, darker hill over it. The path then narrows to a
    // point near (400, 300).
    c.Fill(Polygon({0, 300, 180, 220, 420, 250, 620, 190, 800, 240, 800, 450, 0, 450}),
           VerticalGradient(190, Hex(0x7fbf7a), 450, Hex(0x2f6b45)));
    c.Fill(Polygon({0, 360, 260, 300, 520, 330, 800, 290, 800, 450, 0, 450}),
           VerticalGradient(290, Hex(0x5aa35e), 450, Hex(0x1f4d33)));
    c.Fill(Polygon({340, 450, 460, 450, 420, 310, 400, 300, 380, 310}), Hex(0xe8d3a8, 0.9f));
    // Eighty flowers are scattered in rows 330 to 450, alternating rose and cream by index parity.
    Rng rng(77);
    for (int i = 0; i < 80; ++i) {
        const float x = rng.Range(0, 800), y = rng.Range(330, 450);
        c.Fill(Circle(x, y, rng.Range(2, 4)), i % 2 ? palette::kRose : palette::kCream);
    }
    return c;
}

}  // namespace

// Save and load share SaveLoadSheet, differing only by the flag. The three option tabs share
// OptionSheet.
void AddMenuPictures(GameData& data)
{
    AddPicture(data, "CHIP\\Wind01.tga", BacklogFrame());
    AddPicture(data, "CHIP\\Wind01B.tga", BacklogParts());
    AddPicture(data, "CHIP\\save01.tga", SaveLoadSheet(true));
    AddPicture(data, "CHIP\\load01.tga", SaveLoadSheet(false));
    AddPicture(data, "CHIP\\Load02.tga", QuickLoadSheet());
    AddPicture(data, "CHIP\\message.tga", OptionSheet(Tab::Message));
    AddPicture(data, "CHIP\\sound.tga", OptionSheet(Tab::Sound));
    AddPicture(data, "CHIP\\sonota.tga", OptionSheet(Tab::Other));
    AddPicture(data, "CHIP\\shortcut.tga", ShortcutSheet());
    AddPicture(data, "CG\\title.tga", TitlePicture());
    AddPicture(data, "CG\\hill.tga", HillPicture());
    AddPicture(data, "CHIP\\title_menu.tga", TitleMenuSheet());
}

}  // namespace gamedata
