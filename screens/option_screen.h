// The option screen.
#pragma once

struct ScenarioState;
struct SpriteObject;

void RunOptionScreen(ScenarioState& state, SpriteObject* capturedPicture);
