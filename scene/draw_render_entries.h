// What the scene drawing uses of the per-frame device operations and the surface copies.
#pragma once
#include "render/frame_ops.h"
#include "render/surface_ops.h"
