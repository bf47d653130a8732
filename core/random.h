// The C library's rand() for the engine's random choices (random motion repeats, morph group
// timers), through a source that tests replace with a seeded one.
#pragma once
#include "platform/types.h"

using RandomSource = i32 (*)();

// A non-negative number as rand() gives it.
i32 EngineRandom();
// Replaces the generator; null restores rand().
void SetRandomSource(RandomSource source);
