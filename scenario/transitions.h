// Blocking screen transitions; each runs its own frames until it has finished.
#pragma once
#include "platform/types.h"

struct ScenarioState;

constexpr int WIPE_MASKS = 40;

void RunFade(ScenarioState& state, f32 rate, int fadeOut, u32 color, int keepWindow);
void RunCrossFade(ScenarioState& state, f32 rate);
void RunSoftWipe(ScenarioState& state, f32 rate);
void RunWipe(ScenarioState& state, f32 rate, int mask, int keepWindow);
void RunFade3(ScenarioState& state, f32 rate, u32 color, int liveScene);
