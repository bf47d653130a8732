// The soft filter and the depth of field: one separable blur ("Technique4" passes 4 and
// 5 of g_PostEffect) over a screen rectangle, with the sharp frame laid back at 75 %
// (soft filter) or through a focus mask drawn from the meshes flagged MESH_FLAG_DOF_MASK
// (depth of field, pass 6).
#pragma once
#include "platform/types.h"

constexpr int SOFT_FILTER_BLEND = 0;  // blur, then the sharp frame at 75 %
constexpr int SOFT_FILTER_BLUR = 2;   // blur only (between the two depth-of-field steps)

// The rectangle in back-buffer pixels (left, top, width, height). 0 when it drew, -1 when
// a work texture, the effect, the render target or "Technique4" is missing (the frame is
// untouched). Leaves the device transforms set for the blur and a scene begun.
int ApplySoftFilter(f32 x, f32 y, f32 w, f32 h, int mode);
// Mode 0 before the blur: the sharp copy and the focus mask (the mask meshes drawn over
// white, hidden by the scene's depth), leaving a scene begun. Any other mode after the
// blur: the sharp copy laid back where the mask holds a mesh. 1 when it acted, 0 without
// the post effect or the depth-of-field targets.
int RenderDepthOfField(int mode);
// Eight weights of the blur's taps, 1, 3, ... 15 pixels out on each side; twice their sum is 1.
void ComputeSoftFilterWeights(f32 weights[8]);
// The clip-space corners at z 0.1 in grey (0..1, clamped), the texture moved by half a
// texel of render target 0 so that every pixel reads its own texel.
void DrawClipSpaceQuad(f32 grey);
