/*
 * Holds the main window and frame handles and drains the window message queue without waiting.
 */
#include "core/main_window_handle.h"

#include "platform/win/window.h"

plat::HWND g_MainWindow = nullptr;
plat::HWND g_FrameDialog = nullptr;

int PumpWindowMessages()
{
    plat::MSG msg;
    while (plat::PeekMessage(&msg, plat::PM_REMOVE)) {
        if (msg.message == plat::WM_QUIT) {
            // Left for the program's own loop, which ends on it.
            plat::PostQuitMessage(static_cast<int>(msg.wParam));
            return -1;
        }
        plat::DispatchMessage(&msg);
        // Checked after dispatch, so the window's own handler runs first.
        if (msg.message == plat::WM_DESTROY)
            return -1;
    }
    return 0;
}
