// The setup dialog's preview: six base pictures (day, evening, night, each with and without
// depth of field; 24-bit BMP) and overlays with alpha for light, highlight, shadow, weather,
// glow, soft filter and black bars (32-bit TGA), all of one size, composed by the dialog.
#include <algorithm>
#include <cmath>

#include "tools/gamedata/picture_layout.h"
#include "tools/gamedata/pictures.h"

namespace gamedata {
namespace {

using namespace layout;

// Shared figure geometry: the floor meets the sky at row kFloorY, and the dancer stands with its
// feet at kFeetY in column kDancerX. Base pictures, coverage overlays and the shadow all read
// these values, so moving the figure moves every layer with it.
constexpr float kFloorY = 68, kFeetY = 86, kDancerX = 42, kDancerH = 62;

// Colours of one time of day: the sky runs from top to horizon, the floor darkens from its colour
// towards half black, and light tints the lamp heads.
struct Sky {
    Rgba top, horizon, floor, light;
};
// Index 0 is day, 1 evening, 2 night, in the same order as the name pairs in AddPreviewPictures.
const Sky kSkies[3] = {
    {Hex(0x4f9be0), Hex(0xcfe9fa), Hex(0x8a6a4a), Hex(0xfff4d6)},  // day
    {Hex(0x5a3c7a), Hex(0xf7a25a), Hex(0x6a4436), Hex(0xffc27a)},  // evening
    {Hex(0x070d22), Hex(0x1d3060), Hex(0x2a2a3a), Hex(0xb8c8ff)},  // night
};

// A transparent full-size canvas holding only the figure, which can be pasted over a base picture
// or read for its alpha.
Canvas DancerLayer(const Paint& paint)
{
    Canvas c(kPreviewW, kPreviewH);
    DrawDancer(c, kDancerX, kFeetY, kDancerH, paint);
    return c;
}

Canvas BasePicture(const Sky& sky, bool depthOfField)
{
    Canvas back(kPreviewW, kPreviewH);
    // The sky gradient ends at the floor row, and the floor fill below covers everything from
    // there down.
    back.Clear(VerticalGradient(0, sky.top, kFloorY, sky.horizon));
    back.Fill(RectShape(0, kFloorY, kPreviewW, kPreviewH),
              VerticalGradient(kFloorY, sky.floor, kPreviewH, Mix(sky.floor, Rgba{0, 0, 0, 1}, 0.5f)));
    // Stage props: two lamp posts and a back wall line.
    for (float x : {12.0f, 72.0f}) {
        // Poles at x 12 and 72, two pixels wide, run from row 30 down to the floor, with a lamp
        // head at row 29 on each.
        back.Fill(RectShape(x - 1, 30, x + 1, kFloorY), Mix(sky.floor, Rgba{0, 0, 0, 1}, 0.4f));
        back.Fill(Circle(x, 29, 3.5f), sky.light);
    }
    back.Fill(RectShape(0, kFloorY - 1, kPreviewW, kFloorY), WithAlpha(palette::kWhite, 0.4f));
    // The blur runs before the dancer is pasted, so only the backdrop softens and the figure stays
    // sharp.
    if (depthOfField)
        back.Blur(2);
    back.DrawCanvas(DancerLayer(VerticalGradient(24, Hex(0xf2d6c9), kFeetY, Hex(0x4a5a8a))), 0, 0);
    return back;
}

// Every overlay is drawn from the dancer's coverage: a = dancer alpha at (x, y).
template <typename F>
Canvas FromDancer(F colourAt)
{
    // The figure is drawn in solid white, so only its alpha is read. The a(dx, dy) lookup clamps
    // to the canvas, and offsets past an edge repeat the border pixel.
    Canvas dancer = DancerLayer(Solid(palette::kWhite));
    Canvas c(kPreviewW, kPreviewH);
    for (int y = 0; y < kPreviewH; ++y)
        for (int x = 0; x < kPreviewW; ++x) {
            auto a = [&](int dx, int dy) {
                int sx = std::clamp(x + dx, 0, kPreviewW - 1), sy = std::clamp(y + dy, 0, kPreviewH - 1);
                return dancer.at(sx, sy).a;
            };
            c.at(x, y) = colourAt(x, y, a);
        }
    return c;
}

// The rim of the figure on the side away from (dx, dy).
template <typename A>
float Rim(A& a, int dx, int dy)
{
    // Nonzero only where the pixel is covered and its neighbour at (dx, dy) is not: a covered
    // pixel beside an empty one gives 1, and one deep inside gives 0.
    return a(0, 0) * (1 - a(dx, dy));
}

Canvas BackLight(bool highlight)
{
    Canvas c = FromDancer([&](int x, int y, auto& a) {
        float dark = a(0, 0) * 0.6f;
        // With offset (-2, -1), the rim lights edges whose pixel two left and one up is empty.
        float rim = highlight ? Rim(a, -2, -1) : 0.0f;
        Rgba out = Mix(Rgba{0.02f, 0.03f, 0.08f, dark}, Rgba{1, 0.97f, 0.85f, 1}, rim);
        // Where a rim exists, alpha rises to the larger of the two values: a covered edge pixel
        // with rim 1 gets max(0.6, 1) = 1.
        return rim > 0 ? WithAlpha(out, std::max(dark, rim)) : out;
    });
    c.Fill(Circle(56, 22, 14), RadialGradient(56, 22, 14, Rgba{1, 0.95f, 0.8f, 0.8f}, Rgba{1, 0.95f, 0.8f, 0}));
    return c;
}

Canvas FrontLight(bool highlight)
{
    return FromDancer([&](int, int, auto& a) {
        float warm = a(0, 0) * 0.18f;
        // The opposite offset to BackLight, so this rim falls on the figure's lower-right edges.
        float rim = highlight ? Rim(a, 2, 1) : 0.0f;
        return Mix(Rgba{1, 0.92f, 0.75f, warm}, Rgba{1, 1, 1, 1}, rim);
    });
}

Canvas Shadow()
{
    Canvas c(kPreviewW, kPreviewH);
    c.Fill({0, 0, float(kPreviewW), float(kPreviewH),
            [](float x, float y) {
                // The value is zero on an ellipse with half-axes 18 and 4 around (kDancerX + 6,
                // kFeetY - 1); at (kDancerX + 24, kFeetY - 1), dx = 1 and dy = 0, which gives 0.
                float dx = (x - kDancerX - 6) / 18, dy = (y - kFeetY + 1) / 4;
                return (std::hypot(dx, dy) - 1) * 4;
            }},
           Rgba{0, 0, 0.05f, 0.55f});
    c.Blur(1);
    return c;
}

Canvas Rain()
{
    Canvas c(kPreviewW, kPreviewH);
    // Fixed seeds, here and in Snow and Confetti, give the same particles on every build.
    Rng rng(21);
    for (int i = 0; i < 26; ++i) {
        // Starting y at -10 lets streaks enter from above the top edge; each one slants 1.5 pixels
        // left along its length.
        float x = rng.Range(0, kPreviewW), y = rng.Range(-10, kPreviewH), len = rng.Range(6, 12);
        c.Fill(Capsule(x, y, x - 1.5f, y + len, 0.45f), Rgba{0.85f, 0.9f, 1, 0.75f});
    }
    return c;
}

Canvas Snow()
{
    Canvas c(kPreviewW, kPreviewH);
    Rng rng(22);
    for (int i = 0; i < 34; ++i)
        c.Fill(Circle(rng.Range(0, kPreviewW), rng.Range(0, kPreviewH), rng.Range(0.8f, 1.8f)), Rgba{1, 1, 1, 0.95f});
    return c;
}

Canvas Confetti()
{
    Canvas c(kPreviewW, kPreviewH);
    Rng rng(23);
    const Rgba colours[4] = {Hex(0xff0000), Hex(0xffffff), Hex(0xffff00), Hex(0x0000ff)};
    for (int i = 0; i < 40; ++i) {
        // t tilts each piece: its ends sit t above and below the centre row.
        float x = rng.Range(0, kPreviewW), y = rng.Range(0, kPreviewH), t = rng.Range(-1, 1);
        c.Fill(Capsule(x - 1.2f, y - t, x + 1.2f, y + t, 0.8f), colours[i % 4]);
    }
    return c;
}

Canvas Glow()
{
    Canvas c = FromDancer([](int, int, auto& a) { return Rgba{1, 0.97f, 0.9f, a(0, 0) * 0.5f}; });
    // These halos sit on the lamp heads of the base pictures, at (12, 29) and (72, 29).
    c.Fill(Circle(12, 29, 9), RadialGradient(12, 29, 9, Rgba{1, 1, 0.9f, 0.8f}, Rgba{1, 1, 0.9f, 0}));
    c.Fill(Circle(72, 29, 9), RadialGradient(72, 29, 9, Rgba{1, 1, 0.9f, 0.8f}, Rgba{1, 1, 0.9f, 0}));
    c.Blur(2);
    return c;
}

Canvas SoftFilter()
{
    Canvas c(kPreviewW, kPreviewH);
    // Alpha grows from 0.12 at the centre to 0.3 at radius 70, so the filter is strongest towards
    // the corners.
    c.Clear(RadialGradient(kPreviewW / 2.0f, kPreviewH / 2.0f, 70, Rgba{1, 1, 1, 0.12f}, Rgba{1, 0.96f, 0.98f, 0.3f}));
    return c;
}

// The benchmark's bars are 50 of 600 lines at top and bottom.
Canvas BlackBars()
{
    Canvas c(kPreviewW, kPreviewH);
    // Integer division truncates: a height of 120 gives 10 rows per bar.
    int bar = kPreviewH * 50 / 600;
    c.Fill(RectShape(0, 0, kPreviewW, float(bar)), Rgba{0, 0, 0, 1});
    c.Fill(RectShape(0, float(kPreviewH - bar), kPreviewW, kPreviewH), Rgba{0, 0, 0, 1});
    return c;
}

}  // namespace

void AddPreviewPictures(GameData& data)
{
    // "Init\Hion.bmp", the dialog's canvas, is "Init\HiOn.bmp" under the data's case-blind
    // names: one file serves both.
    const char* bases[3][2] = {{"Init\\HiOn.bmp", "Init\\Hioff.bmp"},
                               {"Init\\YuOn.bmp", "Init\\YuOff.bmp"},
                               {"Init\\YoOn.bmp", "Init\\YoOff.bmp"}};
    for (int t = 0; t < 3; ++t) {
        // In each pair, the first name gets depth of field and the second does not.
        AddPicture(data, bases[t][0], BasePicture(kSkies[t], true));
        AddPicture(data, bases[t][1], BasePicture(kSkies[t], false));
    }
    AddPicture(data, "Init\\Do1.tga", Rain());
    AddPicture(data, "Init\\Do2.TGA", Snow());
    AddPicture(data, "Init\\Do3.TGA", Confetti());
    AddPicture(data, "Init\\hdr_on.tga", Glow());
    AddPicture(data, "Init\\kuro_on.TGA", BlackBars());
    AddPicture(data, "Init\\GHon.tga", BackLight(true));
    AddPicture(data, "Init\\GHoff.tga", BackLight(false));
    AddPicture(data, "Init\\JHon.tga", FrontLight(true));
    AddPicture(data, "Init\\JHoff.tga", FrontLight(false));
    AddPicture(data, "Init\\Sd.TGA", Shadow());
    AddPicture(data, "Init\\Sf.tga", SoftFilter());
}

}  // namespace gamedata
