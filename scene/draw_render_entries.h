// What the scene drawing uses of the per-frame device operations and the surface copies
// (render/frame_ops.h and render/surface_ops.h define them).
#pragma once
#include "platform/rect.h"
#include "platform/types.h"

namespace plat { class Surface; }

// 1 while a scene is open on the device.
int IsInScene();
// Copies (and scales) between two surfaces; null rectangles mean the whole surface.
HRESULT CopySurfaceRect(plat::Surface* dst, const plat::RECT* dstRect, plat::Surface* src, const plat::RECT* srcRect);
