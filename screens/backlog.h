// The backlog: the messages already read, five at a time, with voice replay.
#pragma once
#include "platform/types.h"

struct ScenarioState;

void RunBacklogScreen(ScenarioState& state);
// Alt+Enter, End and Home on the backlog. mode 0: five entries must follow the scroll
// position; 1: one; other: no test.
int PollBacklogKeys(ScenarioState& state, u32* latch, i32* scroll, int mode);

// ---- The screen's scrolling and controls, one frame at a time ----
enum BacklogHover : i32 {
    BACKLOG_HOVER_NONE = -1,
    BACKLOG_ONE_OLDER = 0,
    BACKLOG_ONE_NEWER = 1,
    BACKLOG_FIVE_OLDER = 2,
    BACKLOG_FIVE_NEWER = 3,
    BACKLOG_BACK = 4,
    BACKLOG_SCROLL_BAR = 5,
};

struct BacklogView {
    i32 position;  // p: the entry on the bottom row
    i32 settled;   // q: where the rows rest; p once a slide completes
    i32 last;      // m
    f32 slide;     // s, 0..1
    f32 fade;      // a, 0..1
    bool closing;
    bool dragging;
    bool relayout;
    u32 arrowLatch;
    i32 hover;  // BacklogHover
};

// What one frame's input brings: the mouse in back-buffer pixels, the wheel steps (away from
// the user positive), the buttons of this and the last frame, and the arrow and page keys
// (+1 Up or PageUp, -1 Down or PageDown, 0 none).
struct BacklogInput {
    i32 x, y;
    i32 wheel;
    i32 buttons, prevButtons;
    i32 arrow;
    f32 dt;
};

// m: 1, or the largest i + 5 (i < 45) for which entries i + 1 to i + 5 are all present.
i32 BacklogLastIndex(const ScenarioState& state);
void StartBacklogView(BacklogView& view, const ScenarioState& state);
// Fade, slide, keys, the step buttons and the wheel, and the scroll bar.
void StepBacklogView(BacklogView& view, const ScenarioState& state, const BacklogInput& in);
// Top of the scroll-bar thumb in layout units.
f32 BacklogThumbTop(const BacklogView& view);
