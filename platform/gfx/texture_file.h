// Textures made from image files in memory, as the engine loads every picture: the image
// is decoded (platform/image), scaled to the texture's size with the filter asked for, and
// converted to the texture's format.
#pragma once
#include <vector>

#include "platform/gfx/device.h"
#include "platform/image/image.h"

namespace plat {

// width, height: D3DX_DEFAULT (or 0) for the image's size rounded up to powers of two,
// D3DX_DEFAULT_NONPOW2 for the image's own size, else the size wanted. format
// D3DFMT_UNKNOWN: the file's own format where a texture can have it (24-bit and
// palettised files become X8R8G8B8, other files with alpha A8R8G8B8). filter: the low
// byte a D3DX_FILTER kind (D3DX_DEFAULT: triangle); mipLevels and mipFilter ask for more
// than the one level the layer makes and are not used. colorKey: an A8R8G8B8 colour that
// becomes transparent black, 0 for none. info (may be null) receives the file's own
// description. Undecodable data gives D3DXERR_INVALIDDATA; a format no texture can have,
// D3DERR_INVALIDCALL.
HRESULT CreateTextureFromFileInMemoryEx(Device* device, const void* data, size_t size, u32 width, u32 height,
                                        u32 mipLevels, u32 usage, u32 format, u32 pool, u32 filter, u32 mipFilter,
                                        D3DCOLOR colorKey, ImageInfo* info, Texture** texture);

// The scaling the above does: sw x sh B, G, R, A pixels to dw x dh, through a tent as wide
// as the scale (at least a pixel) when smooth, else the nearest pixel.
std::vector<u8> ResampleBgra8(const std::vector<u8>& src, u32 sw, u32 sh, u32 dw, u32 dh, bool smooth);
// The same into dw x dh pixels at out, rows pitch bytes apart; src holds sw x sh pixels.
void ResampleBgra8Into(const u8* src, u32 sw, u32 sh, u32 dw, u32 dh, bool smooth, u8* out, size_t pitch);

}  // namespace plat
