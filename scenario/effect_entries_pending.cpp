// Stand-ins for the screen effects until the shading defines them; one line each.
#include "scenario/effect_entries_pending.h"

#include "scenario/pending_entries.h"

void RenderHdrPostProcess() { PendingCall(0, "RenderHdrPostProcess"); }
int DrawScreenFilter(u32 colour, int type) { return PendingCall(0, "DrawScreenFilter %08X %d", colour, type); }
int DrawScreenBlur() { return PendingCall(0, "DrawScreenBlur"); }
int DrawScreenColorOverlay(u32 colour, int type) { return PendingCall(0, "DrawScreenColorOverlay %08X %d", colour, type); }
int ApplySoftFilter(f32 x, f32 y, f32 w, f32 h, int mode) { return PendingCall(0, "ApplySoftFilter %g %g %g %g %d", x, y, w, h, mode); }
