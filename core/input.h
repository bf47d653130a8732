// Input by polling, once per frame: the mouse and the keys every screen reads. Keys and
// buttons act only while the main window has the focus.
#pragma once
#include "platform/types.h"

// PollMouse button codes, combined with OR.
constexpr i32 MOUSE_LEFT = 1;
constexpr i32 MOUSE_RIGHT = 2;
constexpr i32 MOUSE_MIDDLE = 3;

int InitMouse();
void ReleaseMouse();
// Adds the wheel steps to *wheel and sets *button to the last held button (1, 2, 3; left
// alone with none held). -1 without a mouse device.
int ReadMouseDevice(i32* wheel, i32* button);
// x, y: the cursor in the main window's client pixels; the wheel steps of this poll are
// added to *wheel. Buttons and wheel read 0 while another window has the focus.
i32 PollMouse(i32* x, i32* y, i32* wheel);
bool MainWindowHasFocus();

// A key (virtual-key code) held now, whatever window has the focus.
bool KeyHeld(int vk);
bool AltKeyHeld();
bool CtrlKeyHeld();

// Window and full screen swap; a pending quit or restart request stays.
void ToggleScreenMode();
// Alt+Enter toggles the mode; Ctrl fast-forwards. The latch blocks only the next call.
int PollScreenModeKeys(u32* latch);
