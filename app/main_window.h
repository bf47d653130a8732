// The main window, its frame dialog and their procedures.
#pragma once
#include "platform/win/win_types.h"

// The device window: every 2D position is scaled to its client area, and keys and buttons
// act only while it has the keyboard focus.
extern plat::HWND g_MainWindow;
// The frame (window or full screen) that hosts the main window; null before the first
// screen-mode switch and during a switch.
extern plat::HWND g_FrameDialog;

constexpr plat::UINT MSG_INIT_GRAPHICS = plat::WM_USER + 500;

// The program title: window title and the single-instance name's origin (Shift-JIS).
extern const char* const kProgramTitle;

plat::LRESULT MainWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR FrameDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
// 0 full screen, 1 window; any other value only activates and focuses.
void CreateFrameDialog(int mode);
