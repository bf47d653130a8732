// Screen modes: the wanted and the applied mode, the one routine that resets the device,
// and the message pump that ends every frame.
#pragma once
#include "platform/types.h"

constexpr i32 SCREEN_MODE_FULL = 0;
constexpr i32 SCREEN_MODE_WINDOW = 1;
constexpr i32 SCREEN_REQUEST_QUIT = -1;
constexpr i32 SCREEN_REQUEST_RESTART = -2;

// The mode wanted (or a quit or restart request, negative) and the mode the device is in.
extern i32 g_ScreenMode;
extern i32 g_AppliedScreenMode;

// Applies g_ScreenMode, or resets the device in the same mode; releases and makes again
// the effects and render targets around the reset. 0 on success, negative otherwise.
int SwitchScreenMode(int mode);
// Dispatches every waiting window message: 0, or -1 when the window is gone or the
// program was asked to quit.
int PumpAndPace();
