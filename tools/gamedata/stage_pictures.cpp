/*
 * Paints the stage textures onto canvases. DrawSky picks one of three looks by StageKind: Evening
 * and Night each have their own case, and every other kind falls to the default clouds.
 * DrawStageFloor lays eight planks with joints and a centre ring. Stars, clouds and plank tones
 * come from fixed-seed generators, so each call paints the same picture.
 */
#include "tools/gamedata/stage_pictures.h"

#include <cmath>

#include "tools/gamedata/pictures.h"
#include "tools/gamedata/rng.h"

namespace gamedata {

Canvas DrawSky(StageKind kind)
{
    const int w = 256, h = 128;
    Canvas c(w, h);
    switch (kind) {
    case StageKind::Evening:
        c.Clear(VerticalGradient(0, Hex(0x2f3570), h, Hex(0xffa35c)));
        c.Fill(RectShape(0, h * 0.8f, w, h), VerticalGradient(h * 0.8f, Rgba{1, 0.64f, 0.36f, 0}, h, Hex(0xffd08a)));
        break;
    case StageKind::Night: {
        c.Clear(VerticalGradient(0, Hex(0x060a22), h, Hex(0x223a6a)));
        // The fixed seed keeps the 160 stars in the same places on every run; they stay in the top
        // 85% of the rows, above the horizon.
        Rng rng(0x5747u);
        for (int i = 0; i < 160; ++i) {
            float x = rng.Range(0, w), y = rng.Range(0, h * 0.85f);
            c.Fill(Circle(x, y, rng.Range(0.4f, 1.1f)), WithAlpha(palette::kWhite, rng.Range(0.5f, 1)));
        }
        c.Fill(Circle(w * 0.3f, h * 0.3f, 6), Hex(0xfff4d6));
        break;
    }
    default: {
        c.Clear(VerticalGradient(0, Hex(0x3f86d6), h, Hex(0xd4ecff)));
        Rng rng(0xc10d);
        for (int i = 0; i < 9; ++i) {
            // Each cloud is three overlapping circles of radius 5 to 9, set in the band from 45%
            // to 80% of the height (rows 57.6 to 102.4).
            float x = rng.Range(0, w), y = rng.Range(h * 0.45f, h * 0.8f), r = rng.Range(5, 9);
            Shape cloud = Union(Circle(x, y, r), Union(Circle(x + r, y + 2, r * 0.8f), Circle(x - r, y + 2, r * 0.7f)));
            c.Fill(cloud, WithAlpha(palette::kWhite, 0.85f));
        }
        break;
    }
    }
    return c;
}

Canvas DrawStageFloor()
{
    const int size = 256;
    Canvas c(size, size, Hex(0xc79a68));
    Rng rng(0xf100);
    const int planks = 8;
    for (int i = 0; i < planks; ++i) {
        // Integer division splits the 256 rows evenly, so plank 3 spans rows 96 to 128.
        float y0 = float(i * size / planks), y1 = float((i + 1) * size / planks);
        Rgba tone = Mix(Hex(0xb88450), Hex(0xd9ad7a), rng.Unit());
        c.Fill(RectShape(0, y0, size, y1), HorizontalGradient(0, tone, size, Mix(tone, Hex(0xa87444), 0.3f)));
        c.Fill(RectShape(0, y1 - 1.5f, size, y1), Hex(0x6e4526));
        // One joint per plank at a random x, kept 30 pixels from either edge.
        float seam = rng.Range(30, size - 30);
        c.Fill(RectShape(seam, y0, seam + 1.5f, y1), Hex(0x6e4526));
    }
    // A ring marks the middle of the floor.
    c.Fill(Ring(size / 2.0f, size / 2.0f, size * 0.3f, 3), Hex(0xf4f0e6));
    return c;
}

}  // namespace gamedata
