// The 800 x 600 layout space: 2D positions are designed in it and converted to back-buffer
// pixels when drawn or hit-tested. Both axes scale by height / 600; on a wide back buffer
// (height / width below 0.65) x is shifted right by width x 66.5 / 800.
#pragma once
#include "platform/types.h"

// Unsigned arithmetic throughout: a negative x does not give a negative pixel.
i32 LayoutToScreenX(u32 x);
f32 LayoutToScreenXf(f32 x);
f32 LayoutToScreenY(f32 y);
// Short forms for drawing code that places many layout points.
inline f32 X(f32 x) { return LayoutToScreenXf(x); }
inline f32 Y(f32 y) { return LayoutToScreenY(y); }
i32 ScaleY600(i32 y);
// x of a 1280-wide design scaled to the back-buffer width (the benchmark's credits).
f32 ScaleX1280(f32 x);
