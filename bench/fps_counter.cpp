/*
 * Counts frames against wall-clock milliseconds and puts a once-a-second count into g_FpsText,
 * which TickFpsCounter then draws from a digit sheet. The cell helpers map a digit to a five-wide
 * grid of 51-pixel cells, and character k of the readout to a slot 45 pixels further right.
 */
#include "bench/fps_counter.h"

#include <cstdio>

#include "bench/bench_draw.h"
#include "platform/time/clock.h"

FpsCounter g_FpsCounter;
char g_FpsText[260];

i32 AdvanceFpsCounter(FpsCounter& counter, u32 now)
{
    if (!counter.started) {
        counter.started = 1;
        // With the last report one second back, the very first call reports a count of 1.
        counter.lastReport = now - 1000;
    }
    counter.now = now;
    counter.frames += 1;
    // Unsigned subtraction keeps the elapsed time right across a wrap of the millisecond clock.
    if (now - counter.lastReport < 1000)
        return -1;
    const i32 count = static_cast<i32>(counter.frames);
    std::snprintf(g_FpsText, sizeof g_FpsText, "%d", count);
    counter.frames = 0;
    counter.lastReport = now;
    return count;
}

f32 FoldScore(f32 score, i32 count) { return (static_cast<f32>(count) + score) / 2.0f; }

CellRect FpsDigitCell(i32 digit)
{
    // Example: digit 7 is column 2, row 1, so its cell is (102, 51)-(153, 102).
    const i32 left = digit % 5 * 51;
    const i32 top = digit / 5 * 51;
    return {left, top, left + 51, top + 51};
}

CellRect FpsReadoutDigitRect(i32 k) { return {102 + 45 * k, 71, 153 + 45 * k, 122}; }

i32 TickFpsCounter(SpriteObject* digitSheet)
{
    const i32 count = AdvanceFpsCounter(g_FpsCounter, plat::TimeGetTime());
    if (digitSheet) {
        DrawSheetCell(digitSheet, FPS_LABEL_CELL, FPS_READOUT_LABEL);
        for (i32 k = 0; g_FpsText[k]; ++k) {
            const char c = g_FpsText[k];
            if (c >= '0' && c <= '9')
                DrawSheetCell(digitSheet, FpsDigitCell(c - '0'), FpsReadoutDigitRect(k));
        }
    }
    return count;
}
