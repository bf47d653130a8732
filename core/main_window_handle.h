// The main window and the frame that hosts it, which every floor addresses (input focus,
// cursor, scaling; the shell makes them), and the message pump.
#pragma once
#include "platform/win/win_types.h"

// The device window: every 2D position is scaled to its client area, and keys and buttons
// act only while it has the keyboard focus.
extern plat::HWND g_MainWindow;
// The frame (window or full screen) that hosts the main window; null before the first
// screen-mode switch and during a switch.
extern plat::HWND g_FrameDialog;

// Dispatches every waiting window message: 0, or -1 when a window was destroyed or the
// program was asked to quit (the quit message is posted again for the program's own loop).
int PumpWindowMessages();
