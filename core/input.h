// Input by polling, once per frame: the mouse, the screens' key pollers and the arrow-key
// cursor navigation. Keys and buttons act only while the main window has the focus.
#pragma once
#include "platform/types.h"
#include "platform/win/win_types.h"

struct ScenarioState;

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
// Window and full screen swap; a pending quit or restart request stays.
void ToggleScreenMode();

// Alt+Enter toggles the mode; Ctrl fast-forwards. The latch blocks only the next call.
int PollScreenModeKeys(u32* latch);
int PollShortcutKeys(ScenarioState& state, u32* latch);
// mode 0: five entries must follow the scroll position; 1: one; other: no test.
int PollBacklogKeys(ScenarioState& state, u32* latch, i32* scroll, int mode);

// Moves the cursor to the nearest button in the arrow's direction (dx, dy each -1, 0, +1)
// among layout rectangles; once per press through the latch.
void WarpCursorToButton(int dx, int dy, u32* latch, const plat::RECT* rects, int count, i32 mouseX, i32 mouseY);

void NavigateConfirmPrompt(ScenarioState& state, u32* latch);
void NavigateShortcutScreen(ScenarioState& state, u32* latch);
void NavigateSaveLoadScreen(ScenarioState& state, u32* latch, int mode);
void NavigateOptionScreen(ScenarioState& state, u32* latch, int tab);
void NavigateBmpMenu(ScenarioState& state, u32* latch);
// set 0: the adventure screen's system buttons; set 1: the system menu.
void NavigateAdventureScreen(ScenarioState& state, u32* latch, int set);
