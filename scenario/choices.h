// Choice rows of "SELECT=" and "SELECT" with a digit, on glyph sprites 200 to 254.
// ScenarioState.choiceCount is the row count while the rows wait, its negative from the
// moment one is chosen until the window has faded out, then 0.
#pragma once
#include "platform/types.h"

struct ScenarioState;

constexpr int CHOICE_FIRST_GLYPH = 200;
constexpr int CHOICE_MAX_ROWS = 9;
// Sprite colours (red in the low byte).
constexpr u32 CHOICE_ENABLED_COLOR = 0xFFFFFFFF;
constexpr u32 CHOICE_DISABLED_COLOR = 0xFFAAAAAA;
constexpr u32 CHOICE_CHOSEN_COLOR = 0xFF0000FF;
// The row plate in layout units, and the band below a row's top that takes the mouse.
constexpr f32 CHOICE_PLATE_LEFT = 175.0f;
constexpr f32 CHOICE_PLATE_RIGHT = 625.0f;
constexpr f32 CHOICE_PLATE_HEIGHT = 49.0f;
constexpr f32 CHOICE_HIT_HEIGHT = 45.0f;

// Lays out the fields that start at ScenarioState.scriptPos; returns the position after
// the statement and stores it there.
i32 LayoutChoices(ScenarioState& state);
// The choice window's fade and drawing, once per frame from DrawMessageText.
void DrawChoices(ScenarioState& state);
// Layout y of row `row`'s top edge among `rows` rows.
f32 ChoiceRowTop(i32 rows, i32 row);
// The first enabled row whose hit band holds the point (back-buffer pixels), or -1.
i32 ChoiceRowAt(const ScenarioState& state, i32 x, i32 y);
// Hover, click and countdown of the rows on screen; from UpdateAdventureInput.
void ServeChoiceInput(ScenarioState& state, i32 x, i32 y, i32 buttons, i32 prevButtons);
