// Do-nothing entries of the post effects until shading/ defines them (see the header).
#include "bench/effect_entries_pending.h"

void RenderHdrPostProcess() {}
int ApplySoftFilter(f32, f32, f32, f32, int) { return -1; }
int RenderDepthOfField(int) { return 0; }
void DrawFullScreenQuad(f32, f32, f32, f32, f32) {}
