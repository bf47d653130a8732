// The screen effects the adventure frame draws with, as the shading names them: the glow,
// the script's screen filters and the soft filter. Until they are built, each entry in
// effect_entries_pending.cpp only reports its call (PendingCall) and does nothing.
#pragma once
#include "platform/types.h"

// The per-frame glow; ends the open scene itself and leaves a scene begun.
void RenderHdrPostProcess();
// type 0 CHROMA, 1 OPPOSITE, 2 BRIGHT, 4 GAMMA, 5 COLOR; 1 when it drew.
int DrawScreenFilter(u32 colour, int type);
int DrawScreenBlur();
// The veils: type 3 BRIGHT, 5 COLOR.
int DrawScreenColorOverlay(u32 colour, int type);
// Back-buffer pixels; mode 0 blurs and lays the sharp frame back.
int ApplySoftFilter(f32 x, f32 y, f32 w, f32 h, int mode);
