// Inside the window layer's core: the state its parts share (the window table, the queue,
// timers, focus, input taps and the backends). Only the core's own files include this.
#pragma once
#include "platform/win/window_core.h"

#include <deque>
#include <map>
#include <memory>

namespace plat::win {

struct Timer {
    HWND window;
    WPARAM id;
    u32 period;
    u32 due;
};

struct Layer {
    std::map<std::uintptr_t, std::unique_ptr<WindowRecord>> windows;
    std::uintptr_t nextId = 0x10000;
    std::deque<MSG> queue;
    std::vector<Timer> timers;
    bool quitPending = false;
    int quitCode = 0;
    HWND focus = nullptr;  // the main window or its frame, while the main window is active
    HWND mainWindow = nullptr;
    bool fullScreenFocusLost = false;
    i32 wheelSteps = 0;
    // Presses since the last mouse-device poll, and those that poll made visible: a tap reads
    // as held from one poll to the next, however short it was.
    std::set<int> tappedKeys, shownKeys;
    u32 tappedButtons = 0, shownButtons = 0;
    std::unique_ptr<WindowSystem> system;
    std::unique_ptr<DialogToolkit> toolkit;
    bool systemTried = false, toolkitTried = false;
    std::string systemError;
};

// The layer's one state, made at first use.
Layer& L();

// Queues a posted message, stamped with the time.
bool PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace plat::win
