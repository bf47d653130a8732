#include "app/entry.h"

#include <cstdio>

#include "app/main_loop.h"
#include "app/main_window.h"
#include "platform/win/instance_lock.h"
#include "platform/win/window.h"

using namespace plat;

int RunProgram(int, char**)
{
    // A second copy ends at once and leaves the first alone.
    if (!AcquireSingleInstanceLock("aldervale"))
        return -1;
    g_MainWindow = CreateMainWindow(kProgramTitle, MainWndProc, 0);
    if (!g_MainWindow) {
        std::fprintf(stderr, "aldervale: cannot open the main window: %s\n", GetWindowSystemError());
        return -1;
    }

    int idle = 0;
    for (;;) {
        MSG msg;
        if (PeekMessage(&msg, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return static_cast<int>(msg.wParam);
            DispatchMessage(&msg);
            continue;
        }
        if (idle == 0) {
            RunGame();
            idle = -1;
        } else if (idle == -1) {
            DestroyWindow(g_MainWindow);
            idle = -2;
        } else {
            // Nothing left to do but wait for the quit message.
            WaitMessage();
        }
    }
}
