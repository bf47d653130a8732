// The 800 x 600 layout space, scaled to the back buffer by height / 600 on both axes and
// shifted right on wide back buffers.
#pragma once
#include "platform/types.h"

i32 LayoutToScreenX(u32 x);
f32 LayoutToScreenXf(f32 x);
f32 LayoutToScreenY(f32 y);
i32 ScaleY600(i32 y);
// The back buffer's height in pixels.
u32 BackBufferHeight();
