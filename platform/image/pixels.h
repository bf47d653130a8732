// What the image readers share: format codes, the size limit and pixel helpers.
#pragma once
#include "platform/image/image.h"

namespace plat::image {

// Direct3D format codes of file pixels.
enum : u32 {
    FMT_R8G8B8 = 20,
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
    FMT_R5G6B5 = 23,
    FMT_X1R5G5B5 = 24,
    FMT_A1R5G5B5 = 25,
    FMT_A16B16G16R16 = 36,
    FMT_P8 = 41,
    FMT_L8 = 50,
    FMT_A8L8 = 51,
    FMT_L16 = 81,
};

// Larger than any texture the device can hold; keeps width x height x 4 far below overflow.
constexpr u32 kMaxImageSide = 16384;

inline bool IsAllowedImageSize(u64 width, u64 height)
{
    return width != 0 && height != 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

// The info of a single-level texture image.
inline void FillImageInfo(ImageInfo* info, u32 width, u32 height, u32 format, u32 fileFormat)
{
    *info = ImageInfo{width, height, 1, 1, format, 3, fileFormat};
}

// Widens a channel of `bits` bits to 8 by repeating its bits (31 of 5 bits gives 255).
inline u8 ExpandChannel(u32 value, u32 bits)
{
    if (bits == 0)
        return 0;
    if (bits >= 8)
        return static_cast<u8>(value >> (bits - 8));
    u32 out = 0;
    for (int shift = 8 - static_cast<int>(bits); shift > -static_cast<int>(bits); shift -= static_cast<int>(bits))
        out |= shift >= 0 ? value << shift : value >> -shift;
    return static_cast<u8>(out);
}

inline u32 PackBgra(u8 b, u8 g, u8 r, u8 a) { return b | g << 8 | r << 16 | static_cast<u32>(a) << 24; }

inline void StoreBgra(u8* out, u32 bgra)
{
    out[0] = static_cast<u8>(bgra);
    out[1] = static_cast<u8>(bgra >> 8);
    out[2] = static_cast<u8>(bgra >> 16);
    out[3] = static_cast<u8>(bgra >> 24);
}

// A 16-bit x1r5g5b5 pixel; the top bit is alpha only when the file says it is.
inline u32 Bgra555(u16 v, bool topBitIsAlpha)
{
    u8 a = topBitIsAlpha ? ((v & 0x8000) ? 255 : 0) : 255;
    return PackBgra(ExpandChannel(v & 31, 5), ExpandChannel((v >> 5) & 31, 5), ExpandChannel((v >> 10) & 31, 5), a);
}

constexpr u32 kOpaqueBlack = 0xFF000000u;

}  // namespace plat::image
