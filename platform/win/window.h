// Windows with procedures, the posted-message queue, timers, focus, the main window's frame,
// keyboard and mouse state. Texts are Shift-JIS; the backends convert at their boundary.
// Everything here runs on the main thread.
#pragma once
#include "platform/win/win_types.h"

#include <vector>

namespace plat {

// --- windows and messages ---

// The one top-level window the device draws into. It starts hidden and unframed; WM_CREATE
// reaches `proc` inside this call (a result of -1 there fails the creation).
HWND CreateMainWindow(const char* titleSjis, WNDPROC proc, LPARAM createParam);
// Why the window system could not start or make the main window (for the user); empty when
// nothing failed.
const char* GetWindowSystemError();
// Sends WM_DESTROY (owned dialogs go first) and forgets the window and its timers.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
HWND GetParent(HWND window);
// WM_CLOSE destroys the window; WM_SETCURSOR goes up to the parent; the rest gives 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A null window posts a message that PeekMessage returns and DispatchMessage ignores.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Any window, any message. Pumps the window system and the dialog toolkit first; posted
// messages come before WM_QUIT, and WM_TIMER only when nothing else waits.
BOOL PeekMessage(MSG* msg, UINT removeFlags);
LRESULT DispatchMessage(const MSG* msg);
// Blocks until an event arrives, a message is posted or a timer falls due.
void WaitMessage();

// Timer ids are the caller's; WM_TIMER carries the id in wParam.
BOOL SetTimer(HWND window, WPARAM id, UINT periodMs);
BOOL KillTimer(HWND window, WPARAM id);

// --- the main window's frame (the engine's frame dialogs) ---

enum FrameMode : int {
    FRAME_FULLSCREEN = 0,
    FRAME_WINDOW = 1
};

// Puts the main window into a frame: FRAME_WINDOW is a decorated, non-resizable window of
// the client size, centred on the desktop, with `captionSjis` as its title; FRAME_FULLSCREEN
// a borderless desktop-sized window with the client area scaled into it, aspect kept. The
// frame is the main window's parent: it gets the close box's WM_CLOSE, and WM_SETCURSOR while
// the mouse moves over the main window. `proc` receives WM_INITDIALOG before this returns.
// A frame already there is destroyed first. Destroying a frame leaves the main window as it is.
HWND CreateFrameWindow(HWND mainWindow, FrameMode mode, const char* captionSjis, DLGPROC proc, LPARAM param);

// The main window: x and y are ignored, width and height become its client size (the back
// buffer's); a framed window in window mode takes the new size at once.
BOOL MoveWindow(HWND window, int x, int y, int width, int height);
// SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_RESTORE, SW_SHOWMINIMIZED, SW_MINIMIZE on the main
// window, its frame or a dialog. Returns whether it was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL SetWindowText(HWND window, const char* textSjis);
// Copies at most maxCount - 1 bytes and a NUL; returns the bytes copied.
int GetWindowText(HWND window, char* text, int maxCount);

// --- focus ---

// The control of a dialog with the keyboard focus, or the main window or its frame when the
// main window is the active one; null while another program has the focus.
HWND GetFocus();
HWND SetFocus(HWND window);
HWND SetActiveWindow(HWND window);
BOOL SetForegroundWindow(HWND window);
// True once after the main window lost the focus while in full screen (the task switch).
bool TakeFullScreenFocusLoss();

// --- geometry: screen pixels; the main window's client pixels are back-buffer pixels ---

BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
// Where a source of srcW x srcH lands, scaled with its aspect kept and centred, in dstW x dstH
// (the full-screen presentation rule; the device presents by the same rule).
RECT FitRectKeepingAspect(int srcW, int srcH, int dstW, int dstH);

// --- keyboard and mouse ---

// 0x8000 set while the key is held. Reads the window system's keyboard state after pumping
// its events into that state (messages stay queued), plus keys held in a dialog window. A key
// pressed and released again between two mouse-device polls reads as held from the second
// poll to the next one: a tap between two frames is seen by the frame after it.
i16 GetAsyncKeyState(int virtualKey);

struct MouseState {
    i32 wheelSteps;   // notches since the last read, positive away from the user
    bool buttons[3];  // left, right, middle
};
// The poll of a frame. A button pressed since the last poll reads as held, even when already
// released (and so does GetAsyncKeyState until the next poll). False when there is no window
// system.
bool ReadMouseState(MouseState* state);

// --- display ---

struct DisplayMode {
    i32 width, height, refreshRate;
};
void GetDesktopSize(int* width, int* height);
// The modes the window system reports for the main display, one per size, largest first.
std::vector<DisplayMode> EnumDisplayModes();

// The SDL_Window of the main window (for the GL device), or null.
void* GetNativeWindow(HWND window);

}  // namespace plat
