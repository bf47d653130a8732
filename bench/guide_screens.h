// The controls guide before the benchmark run and the score screen after it.
#pragma once

struct ScenarioState;

int ShowControlsGuide(ScenarioState* state);
int ShowScoreScreen(ScenarioState* state, int score);
