// The script's screen filters over the adventure screen, from the GameState fields the
// filter statements write: chroma, opposite, bright and gamma through g_FilterEffect
// ("Ef\EF05.ef", "Technique2" passes 0 to 4), blur and the colour veils through the fixed
// stages, all on a copy of the frame in g_FilterSourceTexture; and the RANGE sweep of the
// global light level.
#pragma once
#include "platform/types.h"

// Bits of GameState.screenFilterMask.
constexpr u32 SCREEN_FILTER_CHROMA = 1, SCREEN_FILTER_OPPOSITE = 2, SCREEN_FILTER_BLUR = 4, SCREEN_FILTER_BRIGHT = 8,
              SCREEN_FILTER_GAMMA = 16, SCREEN_FILTER_COLOR = 32, SCREEN_FILTER_RANGE = 64;

// DrawScreenFilter types.
constexpr int FILTER_TYPE_CHROMA = 0, FILTER_TYPE_OPPOSITE = 1, FILTER_TYPE_BRIGHT = 2, FILTER_TYPE_GAMMA = 4,
              FILTER_TYPE_COLOR = 5;
// DrawScreenColorOverlay types.
constexpr int OVERLAY_TYPE_BRIGHT = 3, OVERLAY_TYPE_COLOR = 5;

// 1 when it drew; 0 without the effect or the frame copy, for GAMMA at level 0 or an
// unknown type; -1 without "Technique2". Ends with no scene open.
int DrawScreenFilter(u32 colour, int type);
// The frame shrunk by GameState.blurPercentX/Y and stretched back. 1, or 0 without the
// frame copy.
int DrawScreenBlur();
// The BRIGHT veil (type 3) or the COLOR veil (type 5); the colour comes from the
// GameState, the argument is not used. 1, or 0 without the frame copy or for a BRIGHT
// veil at level 0.
int DrawScreenColorOverlay(u32 colour, int type);
// The filters of GameState.screenFilterMask in their fixed order, then the RANGE light
// sweep (g_LightLevel, from the next frame's scene on). Called after the glow with no
// scene open.
void ApplyScreenFilters();
