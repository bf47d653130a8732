/*
 * Both start in window mode until settings or a toggle change them.
 */
#include "core/screen_mode.h"

i32 g_ScreenMode = SCREEN_MODE_WINDOW;
i32 g_AppliedScreenMode = SCREEN_MODE_WINDOW;
