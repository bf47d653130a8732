// The main function and the story frame loop.
#pragma once
#include "platform/types.h"

struct ScenarioState;

// The adventure runtime of the run; the frame's close box asks its quit question.
extern ScenarioState g_ScenarioState;

// Runs the story (or the benchmark's loop mode) until the program is to end.
void RunGame();
// One scenario run: 1 or more when the script ended, -1 on a failed present or a quit or
// restart request, -3 or less when the script asked to quit or go back to the title.
i32 RunFrameLoop(ScenarioState& state);
