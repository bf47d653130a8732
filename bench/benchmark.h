// The timed benchmark run.
#pragma once
#include "platform/types.h"

struct ScenarioState;
struct ModelObject;
struct SpriteObject;

constexpr i32 CREDIT_SLOTS = 10;

// The score truncated toward zero; 0 when the dancer cannot be loaded; -1 when a present
// fails.
int RunBenchmarkDemo(ScenarioState* state);
// The credit panels (slots 0..5), the banner (6) and, in loop mode, the two logos (7, 8)
// at the dancer's motion time.
void DrawDemoCredits(ModelObject* dancer, SpriteObject* const credits[CREDIT_SLOTS]);
