// The adventure screen's keys: the shortcut keys of the story frame and the system menu, and
// the arrow-key navigation of the system buttons, the system menu and the choices.
#pragma once
#include "platform/types.h"

struct ScenarioState;

int PollShortcutKeys(ScenarioState& state, u32* latch);
// set 0: the adventure screen's system buttons; set 1: the system menu.
void NavigateAdventureScreen(ScenarioState& state, u32* latch, int set);
