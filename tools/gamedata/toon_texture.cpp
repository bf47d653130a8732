#include "tools/gamedata/toon_texture.h"

namespace gamedata {
namespace {

constexpr int kCells = 4;  // a grid of 4 x 4 cells
constexpr int kCellPixels = 16;

}  // namespace

D3DXVECTOR2 SwatchUv(Swatch s)
{
    int i = int(s);
    return {(float(i % kCells) + 0.5f) / kCells, (float(i / kCells) + 0.5f) / kCells};
}

Canvas DrawToonTexture(int costume)
{
    // Skin, hair, hair shade, top, collar, skirt, ribbon, sock, shoe, eye white, iris, pupil,
    // mouth, brow, cheek.
    static const u32 kColours[2][int(Swatch::Count)] = {
        {0xffe3d0, 0x5a3a2e, 0x3f271f, 0xf4f6fb, 0x2c4f8c, 0x2c4f8c, 0xd8344a, 0xfafafa, 0x3a2a2a, 0xffffff, 0x3f7fc8,
         0x1a2440, 0xb8424e, 0x4a2e24, 0xf7a9a8},
        {0xffe3d0, 0xe8c46a, 0xb8923e, 0x2b2b33, 0xf47c9a, 0xf47c9a, 0x7fd8c4, 0x2b2b33, 0xf47c9a, 0xffffff, 0x43a36f,
         0x16301f, 0xb8424e, 0x8a6a34, 0xf7a9a8},
    };
    const int size = kCells * kCellPixels;
    Canvas c(size, size, Hex(0x808080));
    for (int i = 0; i < int(Swatch::Count); ++i) {
        float x = float(i % kCells * kCellPixels), y = float(i / kCells * kCellPixels);
        c.Fill(RectShape(x, y, x + kCellPixels, y + kCellPixels), Hex(kColours[costume & 1][i]));
    }
    return c;
}

}  // namespace gamedata
