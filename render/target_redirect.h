// Drawing sent for a while from render target 0 into another surface of the same size, with
// the view kept, so that a pass that draws over the scene's depth writes straight into the
// texture that reads it later instead of into the frame and out again by a copy.
#pragma once
#include "platform/gfx/device.h"

struct TargetRedirect {
    plat::Surface* target = nullptr;  // render target 0 before the redirect (one reference)
    D3DVIEWPORT9 viewport{};
    plat::RECT scissor{};
};

// Whether surface can stand in for render target 0 with the current depth surface: the same
// size, and no multisampling on either (Direct3D pairs a depth surface only with a target of
// the same sampling, and a texture is never multisampled).
bool CanRedirectTarget(plat::Surface* surface);
// Render target 0 := surface; the viewport and scissor rectangle stay as they were.
void BeginTargetRedirect(plat::Surface* surface, TargetRedirect* saved);
// The saved render target back, with its view.
void EndTargetRedirect(TargetRedirect* saved);
