// The timed benchmark run.
#pragma once

struct ScenarioState;

// The score truncated toward zero; 0 when the dancer cannot be loaded; -1 when a present
// fails.
int RunBenchmarkDemo(ScenarioState* state);
