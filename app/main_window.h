// The main window, its frame dialog and their procedures.
#pragma once
#include "core/main_window_handle.h"
#include "platform/win/win_types.h"

constexpr plat::UINT MSG_INIT_GRAPHICS = plat::WM_USER + 500;

// The program title: window title and the single-instance name's origin (Shift-JIS).
extern const char* const kProgramTitle;

plat::LRESULT MainWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR FrameDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
// 0 full screen, 1 window; any other value only activates and focuses.
void CreateFrameDialog(int mode);
