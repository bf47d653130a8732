/*
 * Polls the mouse and keyboard once per call and turns them into button codes and client
 * coordinates for the main window. InitMouse opens the mouse device with a test read, and until it
 * succeeds (or after ReleaseMouse) PollMouse takes buttons from the system's key state instead.
 * Enter and Escape add left and right clicks. PollScreenModeKeys handles Alt+Enter through a
 * latch.
 */
#include "core/input.h"

#include "core/frame_clock.h"
#include "core/main_window_handle.h"
#include "core/screen_mode.h"
#include "core/settings.h"
#include "platform/win/window.h"

using namespace plat;

namespace {

// Set only by InitMouse's test read; while false ReadMouseDevice returns -1 at once.
bool g_MouseOpen = false;

}  // namespace

// GetAsyncKeyState sets the sign bit while the key is down, so a negative value means held now.
bool KeyHeld(int vk) { return GetAsyncKeyState(vk) < 0; }
bool AltKeyHeld() { return KeyHeld(VK_MENU) || KeyHeld(VK_LMENU) || KeyHeld(VK_RMENU); }
bool CtrlKeyHeld() { return KeyHeld(VK_CONTROL) || KeyHeld(VK_LCONTROL) || KeyHeld(VK_RCONTROL); }

int InitMouse()
{
    MouseState probe;
    g_MouseOpen = ReadMouseState(&probe);
    return g_MouseOpen ? 0 : -1;
}

void ReleaseMouse() { g_MouseOpen = false; }

int ReadMouseDevice(i32* wheel, i32* button)
{
    MouseState m;
    if (!g_MouseOpen || !ReadMouseState(&m))
        return -1;
    *wheel += m.wheelSteps;
    // Later tests overwrite earlier ones: left and right held together give MOUSE_RIGHT, and
    // middle wins over both.
    if (m.buttons[0])
        *button = MOUSE_LEFT;
    if (m.buttons[1])
        *button = MOUSE_RIGHT;
    if (m.buttons[2])
        *button = MOUSE_MIDDLE;
    return 0;
}

bool MainWindowHasFocus() { return g_MainWindow && GetFocus() == g_MainWindow; }

i32 PollMouse(i32* x, i32* y, i32* wheel)
{
    i32 buttons = 0;
    POINT p{0, 0};
    GetCursorPos(&p);
    // Out of focus the device is still read but its wheel and button are thrown away.
    if (!MainWindowHasFocus()) {
        i32 ignoredWheel = 0, ignoredButton = 0;
        ReadMouseDevice(&ignoredWheel, &ignoredButton);
        *wheel = 0;
    } else {
        // A failed device read falls back to the system's button states, ORed together.
        if (ReadMouseDevice(wheel, &buttons) != 0) {
            if (KeyHeld(VK_LBUTTON))
                buttons |= MOUSE_LEFT;
            if (KeyHeld(VK_RBUTTON))
                buttons |= MOUSE_RIGHT;
            if (KeyHeld(VK_MBUTTON))
                buttons |= MOUSE_MIDDLE;
        }
        // Alt is excluded so that the Alt+Enter mode toggle does not also click.
        if (KeyHeld(VK_RETURN) && !KeyHeld(VK_MENU))
            buttons |= MOUSE_LEFT;
        if (KeyHeld(VK_ESCAPE))
            buttons |= MOUSE_RIGHT;
        // A cursor outside the window rectangle drops every button but keeps the wheel steps.
        RECT r{};
        GetWindowRect(g_MainWindow, &r);
        // Edges inclusive, as the screen's own hit tests expect.
        if (p.x < r.left || p.x > r.right || p.y < r.top || p.y > r.bottom)
            buttons = 0;
    }
    ScreenToClient(g_MainWindow, &p);
    *x = p.x;
    *y = p.y;
    return buttons;
}

void ToggleScreenMode()
{
    // Quit and restart requests (negative) are left untouched; the new mode is copied into the
    // saved settings.
    if (g_ScreenMode == SCREEN_MODE_FULL || g_ScreenMode == SCREEN_MODE_WINDOW) {
        g_ScreenMode = g_ScreenMode == SCREEN_MODE_FULL ? SCREEN_MODE_WINDOW : SCREEN_MODE_FULL;
        g_SystemBlock.windowMode = static_cast<u32>(g_ScreenMode);
    }
}

// After a toggle the latch makes the next call return without reading keys, so a held Alt+Enter
// toggles on every second call. The result is always 0.
int PollScreenModeKeys(u32* latch)
{
    if (*latch != 0) {
        *latch = 0;
        return 0;
    }
    if (!MainWindowHasFocus())
        return 0;
    if (AltKeyHeld() && KeyHeld(VK_RETURN)) {
        ToggleScreenMode();
        *latch = 1;
    } else if (CtrlKeyHeld()) {
        // Only ever set to 1 here, never cleared.
        g_FastForward = 1;
    }
    return 0;
}
