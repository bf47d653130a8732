// Pixel rectangles and points shared by the window and graphics layers.
#pragma once
#include "platform/types.h"

namespace plat {

struct POINT {
    i32 x, y;
};

// Edges left and top inside, right and bottom outside.
struct RECT {
    i32 left, top, right, bottom;
};

}  // namespace plat
