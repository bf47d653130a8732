// The parts of the screen-mode switch that only the application frame calls.
#pragma once
#include "core/screen_mode.h"

// The render-state list that a switch keeps: 103 states and the last one twice more.
constexpr int SAVED_RENDER_STATES = 105;

// 0 reads every state of the list into values; any other mode writes them back.
void SaveRestoreRenderStates(u32* values, int mode);
// 0 shows the main window for full screen; the desktop's resolution stays as it is.
void SetDisplayMode(int mode);
