// Screen modes: the wanted and the applied mode.
#pragma once
#include "platform/types.h"

constexpr i32 SCREEN_MODE_FULL = 0;
constexpr i32 SCREEN_MODE_WINDOW = 1;
constexpr i32 SCREEN_REQUEST_QUIT = -1;
constexpr i32 SCREEN_REQUEST_RESTART = -2;

// The mode wanted (or a quit or restart request, negative) and the mode the device is in.
extern i32 g_ScreenMode;
extern i32 g_AppliedScreenMode;
