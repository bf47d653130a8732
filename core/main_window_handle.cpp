#include "core/main_window_handle.h"

plat::HWND g_MainWindow = nullptr;
plat::HWND g_FrameDialog = nullptr;
