// The system menu that slides in over the adventure screen and opens the other screens.
#pragma once
#include "platform/types.h"
#include "scenario/adventure_window.h"  // SYSTEM_MENU_ITEMS

struct ScenarioState;

void RunSystemMenu(ScenarioState& state);

// The item (2 to 6) whose click area holds the point, edges included; -1 for none. Items 0
// and 1 (save and load) are drawn but take no clicks.
int SystemMenuItemAt(i32 x, i32 y);
// Whether the point lies on item i's click area (0 to 6), edges included.
bool OnSystemMenuItem(int item, i32 x, i32 y);
