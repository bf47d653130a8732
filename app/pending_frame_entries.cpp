// Calls of the story frame loop into Parts that are not built yet; they do nothing.
#include "bench/loop_mode.h"
#include "scenario/adventure_window.h"

void RunLoopMode(ScenarioState&) {}
void DrawAdventureWindow(ScenarioState&, int) {}
int UpdateAdventureInput(ScenarioState&, int, int, int, int) { return 0; }
