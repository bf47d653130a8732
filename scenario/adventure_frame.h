// Drawing one adventure frame: the wall backdrop, or the light, models, camera, scene,
// weather, picture, CHP animations, glow, screen filters, soft filter, late meshes, the
// fade colour with the letterbox bars, and the picture menu. Each step opens and closes
// its own scene; the caller clears before and presents after.
#pragma once
#include "platform/types.h"

struct ScenarioState;

void DrawAdventureFrame(ScenarioState& state);
// With 1, depth 0.0 in the letterbox strips, so that no mesh lands there.
void MaskLetterbox(int on);
// The fade colour over the frame, the black bars (and the side bars of a wide screen), and
// the strips cleared to black.
void DrawFadeOverlay(ScenarioState& state);
// The picture menu's items and hover items, its hover sound and its left and right clicks.
void DrawBmpMenu(ScenarioState& state);
