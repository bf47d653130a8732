/*
 * Measures the wall time between frames with a millisecond counter and scales it for fast-forward.
 * ResetFrameClock must precede a loop's first TickFrameClock. GetFrameDelta returns the value the
 * last tick stored.
 */
#include "core/frame_clock.h"

#include "platform/time/clock.h"

double g_FrameDelta = 0.0;
u32 g_LastFrameTime = 0;
u32 g_FastForward = 0;
u32 g_FastForwardAllowed = 1;

void ResetFrameClock()
{
    g_FrameDelta = 0.0;
    g_LastFrameTime = plat::TimeGetTime() + 100;
}

i32 TickFrameClock()
{
    u32 now = plat::TimeGetTime();
    // Unsigned difference read as signed: right across the wrap of the millisecond counter.
    i32 d = static_cast<i32>(now - g_LastFrameTime);
    g_FrameDelta = d >= 0 ? d / 1000.0 : 0.0;
    g_LastFrameTime = now;
    g_FastForward = 0;
    return d;
}

float GetFrameDelta()
{
    if (g_FastForward && g_FastForwardAllowed)
        return static_cast<float>(g_FrameDelta) * 8.0f;
    return static_cast<float>(g_FrameDelta);
}
