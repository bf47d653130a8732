// The frame clock: the wall time of the last frame for every loop of the program.
#pragma once
#include "platform/types.h"

extern double g_FrameDelta;       // seconds of the last frame, 0 or more
extern u32 g_LastFrameTime;       // TimeGetTime() of the last tick, ms
extern u32 g_FastForward;         // set by the key pollers while Ctrl is held; cleared by every tick
extern u32 g_FastForwardAllowed;  // 0 while the loading screen or the bone dynamics run

// Starts a loop: delta 0, and the reference 100 ms ahead, so the time spent before the
// loop does not arrive as one step.
void ResetFrameClock();
// Once per frame: the milliseconds since the last tick (negative while the reference lies
// ahead, which gives a delta of 0).
i32 TickFrameClock();
// Seconds of the last frame, eight times as many while fast-forward is held and allowed.
float GetFrameDelta();
