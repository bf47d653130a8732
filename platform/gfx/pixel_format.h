// Pixel formats of surfaces and textures: sizes, kinds, and row conversion to and from
// 32-bit B, G, R, A bytes (Direct3D's A8R8G8B8 byte order).
#pragma once
#include "platform/types.h"

namespace plat {

// Bytes per pixel; 0 for formats the layer does not store.
u32 BytesPerPixel(u32 format);
// Colour formats a texture or surface may have.
bool IsColourFormat(u32 format);
// Colour formats a render target may have.
bool IsRenderTargetFormat(u32 format);
bool IsDepthFormat(u32 format);
bool HasStencil(u32 format);
// Formats with an alpha channel; the others read alpha as 1.
bool HasAlpha(u32 format);

// Converts count pixels of format into B, G, R, A bytes; alpha 255 where the format has none.
void RowToBgra8(u32 format, const u8* src, u8* dst, u32 count);
// Converts count B, G, R, A pixels into format (fields keep their top bits).
void RowFromBgra8(u32 format, const u8* src, u8* dst, u32 count);

}  // namespace plat
