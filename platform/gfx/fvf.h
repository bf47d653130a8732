// Where each element of a flexible-vertex-format vertex lies.
#pragma once
#include "platform/types.h"

namespace plat {

struct VertexLayout {
    u32 size = 0;
    bool pretransformed = false;                               // XYZRHW: x, y in target pixels, z depth, 1 / w
    u32 blendCount = 0;                                        // floats after the position
    i32 blend = -1, normal = -1, diffuse = -1, specular = -1;  // byte offsets, -1 absent
    u32 texCount = 0;
    u32 tex[8] = {};
};

// False for formats the layer does not draw (no position, texture coordinates other than
// two floats per set).
bool DescribeFvf(u32 fvf, VertexLayout* layout);

}  // namespace plat
