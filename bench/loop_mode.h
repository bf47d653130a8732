// The benchmark's loop mode: the dance scene over and over with random settings.
#pragma once

struct ScenarioState;

void RunLoopMode(ScenarioState& state);
