// The save and load screens.
#pragma once

struct ScenarioState;
struct SpriteObject;

constexpr int SAVE_LOAD_FROM_SCRIPT = 2;

// mode 0 save, 1 load, 2 load from the script; returns the next screen code.
int RunSaveLoadScreen(ScenarioState& state, SpriteObject* capturedFrame, int mode);
