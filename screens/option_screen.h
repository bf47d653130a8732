// The option screen with its three tabs of settings, the shortcut screen, and the widgets
// the option screen is drawn and edited with.
#pragma once
#include "platform/types.h"

struct ScenarioState;
struct SpriteObject;

void RunOptionScreen(ScenarioState& state, SpriteObject* capturedPicture);
void RunShortcutScreen(ScenarioState& state, SpriteObject* capturedPicture);
// The arrow keys between the widgets of a tab (0 to 2), and on the shortcut screen.
void NavigateOptionScreen(ScenarioState& state, u32* latch, int tab);
void NavigateShortcutScreen(ScenarioState& state, u32* latch);

// The pointer and the buttons of this and the last frame, as the widgets see them.
struct WidgetInput {
    i32 x, y;
    i32 buttons, prevButtons;
};

// Each widget is drawn and tested once per frame; x, y are its top-left corner in
// back-buffer pixels, its sizes layout units scaled by height / 600.
// A slider over 0..1: a click on the track jumps there and starts a drag.
void UpdateOptionSlider(SpriteObject* sheet, f32 x, f32 y, f32* setting, i32* drag, const WidgetInput& in);
// The small ON / OFF pair; hoverMemory keeps the part under the pointer (-1, 0 ON, 1 OFF).
void UpdateOptionToggle(ScenarioState& state, SpriteObject* sheet, f32 x, f32 y, u32* setting, const WidgetInput& in,
                        i32* hoverMemory);
// The large pair, its sheet cells shifted by (dx, dy).
void UpdateOptionToggleAt(ScenarioState& state, SpriteObject* sheet, f32 x, f32 y, u32* setting, const WidgetInput& in,
                          i32* hoverMemory, i32 dx, i32 dy);
// 1 on a new left press over the button.
int UpdateOptionButton(SpriteObject* sheet, f32 x, f32 y, const WidgetInput& in);
