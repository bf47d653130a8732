// The dancer's toon texture: one flat swatch per material of the body, so that the whole
// dancer draws with one texture and each part picks its colour by its texture coordinates.
#pragma once
#include "platform/math/types.h"
#include "tools/gamedata/canvas.h"

namespace gamedata {

enum class Swatch {
    Skin,
    Hair,
    HairShade,
    Top,
    Collar,
    Skirt,
    Ribbon,
    Sock,
    Shoe,
    EyeWhite,
    Iris,
    Pupil,
    Mouth,
    Brow,
    Cheek,
    Count
};

// The centre of the swatch's cell.
D3DXVECTOR2 SwatchUv(Swatch s);

// Costume 0 or 1: the same cells in another set of colours.
Canvas DrawToonTexture(int costume);

}  // namespace gamedata
