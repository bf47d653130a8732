#include "render/layout.h"

#include "core/graphics.h"

namespace {

u32 Width() { return g_PresentParams.BackBufferWidth; }
u32 Height() { return g_PresentParams.BackBufferHeight; }

// The ratio in double against 0.65 as a float constant (0.6499999761581421), so the
// borderline sizes fall as they always have.
bool IsWide() { return static_cast<double>(Height()) / static_cast<double>(Width()) < static_cast<double>(0.65f); }

double WideShift() { return IsWide() ? Width() * 66.5 / 800.0 : 0.0; }

}  // namespace

i32 LayoutToScreenX(u32 x)
{
    // The shift is truncated on its own before it is added.
    u32 scaled = Height() * x / 600u;
    return static_cast<i32>(scaled + static_cast<u32>(static_cast<i32>(WideShift())));
}

f32 LayoutToScreenXf(f32 x) { return static_cast<f32>(Height() * static_cast<double>(x) / 600.0 + WideShift()); }

f32 LayoutToScreenY(f32 y) { return static_cast<f32>(Height() * static_cast<double>(y) / 600.0); }

// The product wraps as a 32-bit signed product would.
i32 ScaleY600(i32 y) { return static_cast<i32>(Height() * static_cast<u32>(y)) / 600; }

f32 ScaleX1280(f32 x) { return static_cast<f32>(Width() * static_cast<double>(x) / 1280.0); }
