// What the scene needs from the per-frame device operations: the view matrix, the clip
// planes and the transform cache.
#pragma once
#include "render/transforms.h"

constexpr int TRANSFORM_VIEW = 2;  // D3DTS_VIEW in the transform cache
