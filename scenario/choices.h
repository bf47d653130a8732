// Choice rows of "SELECT=" and "SELECT" with a digit, on glyph sprites 200 to 254.
#pragma once
#include "platform/types.h"

struct ScenarioState;

// Lays out the fields that start at ScenarioState.scriptPos; returns the position after
// the statement and stores it there.
i32 LayoutChoices(ScenarioState& state);
// The choice window's fade and drawing, once per frame from DrawMessageText.
void DrawChoices(ScenarioState& state);
