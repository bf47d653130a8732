// Loop mode: the benchmark dance repeated without end under random costume, time of day,
// lighting and weather, until a run reports a quit or restart.
#pragma once
#include "platform/types.h"

struct ScenarioState;

// A generator of values 0 to 32767 (rand()'s range).
using RandomSource = i32 (*)();

// Draws value mod `modulus` up to 100 times until it differs from current; current when
// every draw repeats it.
i32 DrawDifferent(RandomSource random, i32 modulus, i32 current);

struct LoopChoices {
    i32 costume, timeOfDay, lighting, weather;
};
// The next pass's choices: costume 0..1, time of day 0..2 and lighting 0..1 each differing
// from the last pass, weather none (0) or confetti (5).
LoopChoices NextLoopChoices(RandomSource random, const LoopChoices& last);

// Runs passes until a run returns 0 or less; the four settings it changes are restored.
void RunLoopMode(ScenarioState* state);
