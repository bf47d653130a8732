// Drawing one adventure frame: scene, effects, pictures, fades and the picture menu.
#pragma once

struct ScenarioState;

void DrawAdventureFrame(ScenarioState& state);
