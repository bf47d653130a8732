// The adventure window: system-button bar, system menu and the adventure input.
#pragma once

struct ScenarioState;

// Fades the system-button bar in while the mouse is near the top, out otherwise.
void FadeButtonBar(ScenarioState& state);
