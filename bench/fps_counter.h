// The frames-per-second counter of the benchmark and the score it feeds. The counter runs on
// wall time (TimeGetTime), not on the frame delta, and lives for the program's run: it is
// never restarted, so a run's first report may hold frames and time of the one before.
#pragma once
#include "bench/bench_timeline.h"
#include "platform/types.h"

struct SpriteObject;

struct FpsCounter {
    u32 started;
    u32 lastReport;  // ms
    u32 now;         // ms
    u32 frames;      // since the last report
};

extern FpsCounter g_FpsCounter;
extern char g_FpsText[260];  // the last reported count, "%d"

// Counts one frame at `now`: the frames of the last second when a report is due (and its
// text into g_FpsText), else -1. The first call of the program reports at once.
i32 AdvanceFpsCounter(FpsCounter& counter, u32 now);
// AdvanceFpsCounter on g_FpsCounter at TimeGetTime(); with a digit sheet it also draws the
// readout of g_FpsText.
i32 TickFpsCounter(SpriteObject* digitSheet);

// Each report folds in as (count + score) / 2; a run's score starts at 1.
f32 FoldScore(f32 score, i32 count);

// The digit sheet: digit d in the 51 x 51 cell ((d mod 5) x 51, (d div 5) x 51); the label
// "FPS" in (0, 102)-(102, 153).
CellRect FpsDigitCell(i32 digit);
constexpr CellRect FPS_LABEL_CELL = {0, 102, 102, 153};
// Readout in back-buffer pixels: the label, then character k of the text.
constexpr CellRect FPS_READOUT_LABEL = {0, 71, 102, 122};
CellRect FpsReadoutDigitRect(i32 k);
