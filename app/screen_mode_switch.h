// The one routine that resets the device and the message pump that ends every frame; the
// shell hands both to PresentFrame (g_FrameEndHooks).
#pragma once
#include "core/screen_mode.h"

// Applies g_ScreenMode, or resets the device in the same mode; releases and makes again
// the effects and render targets around the reset. 0 on success, negative otherwise.
int SwitchScreenMode(int mode);
// Dispatches every waiting window message: 0, or -1 when the window is gone or the
// program was asked to quit.
int PumpAndPace();

// The render-state list that a switch keeps: 103 states and the last one twice more.
constexpr int SAVED_RENDER_STATES = 105;

// 0 reads every state of the list into values; any other mode writes them back.
void SaveRestoreRenderStates(u32* values, int mode);
// 0 shows the main window for full screen; the desktop's resolution stays as it is.
void SetDisplayMode(int mode);
