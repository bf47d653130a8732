// What the scene needs from the per-frame device operations and the graphics globals: the
// device, the view matrix, the clip planes, the field of view and the transform cache.
#pragma once
#include "app/graphics.h"
#include "render/transforms.h"

constexpr int TRANSFORM_VIEW = 2;  // D3DTS_VIEW in the transform cache
