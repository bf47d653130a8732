/*
 * Derives a flexible-vertex-format vertex's layout by walking its elements in order: position,
 * blend weights, normal, point size, diffuse, specular, then texture sets, advancing a byte offset
 * past each one. The layout is written only when every part is accepted; otherwise false is
 * returned and *layout is left untouched.
 */
#include "platform/gfx/fvf.h"

#include "platform/gfx/d3d_constants.h"

namespace plat {

bool DescribeFvf(u32 fvf, VertexLayout* layout)
{
    VertexLayout l;
    u32 offset = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
        offset = 12;
        break;
    case D3DFVF_XYZRHW:
        offset = 16, l.pretransformed = true;
        break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
        // The blend count comes from the distance past XYZRHW. XYZB1 (6) minus XYZRHW (4), divided
        // by 2, gives 1.
        l.blendCount = ((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZRHW) / 2;
        l.blend = 12;
        offset = 12 + 4 * l.blendCount;
        break;
    default:
        return false;
    }
    if (fvf >> 16)  // texture coordinate sets of other than two floats
        return false;
    if (fvf & D3DFVF_NORMAL)
        l.normal = static_cast<i32>(offset), offset += 12;
    if (fvf & D3DFVF_PSIZE)
        offset += 4;
    if (fvf & D3DFVF_DIFFUSE)
        l.diffuse = static_cast<i32>(offset), offset += 4;
    if (fvf & D3DFVF_SPECULAR)
        l.specular = static_cast<i32>(offset), offset += 4;
    l.texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (l.texCount > 8)
        return false;
    // Each texture set is two floats, eight bytes, in set order.
    for (u32 i = 0; i < l.texCount; ++i)
        l.tex[i] = offset, offset += 8;
    l.size = offset;
    *layout = l;
    return true;
}

}  // namespace plat
