// The adventure window: the system-button bar along the top edge, the system menu's panel
// and items, and the adventure screen's input at the end of every story frame.
#pragma once
#include "platform/types.h"
#include "platform/win/win_types.h"

struct ScenarioState;

constexpr i32 SYSTEM_BUTTONS = 6;     // 0 quick save, 1 save and load, 2 skip, 3 auto, 4 backlog, 5 menu
constexpr i32 SYSTEM_MENU_ITEMS = 7;  // entry 7 of the menu tables is the panel

// The button tables (scenario/navigation_tables.h) and the menu items' label cells.
extern const plat::RECT g_SystemMenuLabelRects[SYSTEM_MENU_ITEMS];
// The system button the mouse was over in the last frame, -1 for none.
extern i32 g_HoverSystemButton;

// Fades the system-button bar in while the mouse is near the top, out otherwise.
void FadeButtonBar(ScenarioState& state);

// Mode 0: the system-button bar; any other mode: the system menu. Nothing while a picture
// menu is up or the window is switched off.
void DrawAdventureWindow(ScenarioState& state, int mode);
// The adventure screen's mouse logic: prompts and modal screens asked for, skip and auto
// stopped by a click, system buttons, advancing, choices and the idle cursor. 1 when a
// modal screen ran and presented its frames.
int UpdateAdventureInput(ScenarioState& state, int x, int y, int buttons, int prevButtons);
