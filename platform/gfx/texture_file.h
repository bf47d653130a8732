// Textures made from image files in memory (BMP, TGA, PNG, JPEG), as the engine's texture
// loader expects: the size rounded up to powers of two unless given, the image scaled to
// it with the filter, the format the caller asks for or one chosen from the file's.
#pragma once
#include "platform/gfx/device.h"
#include "platform/image/image.h"

namespace plat {

// width, height: D3DX_DEFAULT (or 0) rounds the image's size up to powers of two;
// D3DX_DEFAULT_NONPOW2 keeps it; other values are taken as they are. Sizes beyond the
// device's limit are scaled down to it. format D3DFMT_UNKNOWN takes the file's format, or
// A8R8G8B8 / X8R8G8B8 where the device cannot store that. filter: D3DX_FILTER_NONE (the
// image at the top left, the rest transparent black), POINT, LINEAR, TRIANGLE or BOX, with
// D3DX_FILTER_DITHER allowed (and ignored); D3DX_DEFAULT is TRIANGLE. Pools MANAGED and
// SYSTEMMEM. info, when given, receives the file's own description. One level.
// D3DXERR_INVALIDDATA for data that is not a complete image; the device's result when the
// texture cannot be made. *texture is null on every failure.
HRESULT CreateTextureFromFileInMemoryEx(Device* device, const void* data, u32 size, u32 width, u32 height, u32 usage,
                                        u32 format, u32 pool, u32 filter, ImageInfo* info, Texture** texture);

}  // namespace plat
