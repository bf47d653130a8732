// The adventure window: system-button bar, system menu and the adventure input.
#pragma once

struct ScenarioState;

// Fades the system-button bar in while the mouse is near the top, out otherwise.
void FadeButtonBar(ScenarioState& state);

// The message window and the system buttons (mode 0: the adventure screen).
void DrawAdventureWindow(ScenarioState& state, int mode);
// The adventure screen's mouse logic; 1 when a modal screen ran and presented its frames.
int UpdateAdventureInput(ScenarioState& state, int x, int y, int buttons, int prevButtons);
