// The post effects that the benchmark frame calls, declared as the glow, soft filter and
// depth of field will define them in shading/. Until they land, each entry in
// bench/effect_entries_pending.cpp does nothing.
#pragma once
#include "platform/types.h"

// The per-frame glow; ends the open scene itself and leaves a scene begun.
void RenderHdrPostProcess();
// The rectangle in back-buffer pixels; mode 0 blurs and lays the sharp frame back, mode 2
// only blurs. 0 when it drew, -1 when something it needs is missing.
int ApplySoftFilter(f32 x, f32 y, f32 w, f32 h, int mode);
// Mode 0 before the blur, any other value after it; 1 when it acted.
int RenderDepthOfField(int mode);
// One textured quad over the whole current render target, white at the given alpha.
void DrawFullScreenQuad(f32 uLeft, f32 vTop, f32 uRight, f32 vBottom, f32 alpha);
