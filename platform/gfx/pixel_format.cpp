/*
 * Sizes and classifies Direct3D 9 formats, and converts rows of pixels between them and 8-bit B,
 * G, R, A order. 16-bit formats are read and written as little-endian words. Widening repeats the
 * top bits into the freed low bits so full intensity stays 255, and narrowing keeps the top bits.
 * Formats without a case have 0 bytes per pixel, read as zero pixels and are left unwritten.
 */
#include "platform/gfx/pixel_format.h"

#include <cstring>

#include "platform/gfx/d3d_constants.h"

namespace plat {

u32 BytesPerPixel(u32 format)
{
    switch (format) {
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D32:
        return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_D16:
        return 2;
    default:
        return 0;
    }
}

bool IsColourFormat(u32 format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        return true;
    default:
        return false;
    }
}

bool IsRenderTargetFormat(u32 format)
{
    // Only these three can be drawn to; the other colour formats can be sampled but are not
    // targets here.
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5;
}

bool IsDepthFormat(u32 format)
{
    return format == D3DFMT_D16 || format == D3DFMT_D24X8 || format == D3DFMT_D24S8 || format == D3DFMT_D32;
}

bool HasStencil(u32 format) { return format == D3DFMT_D24S8; }

bool HasAlpha(u32 format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A4R4G4B4;
}

namespace {

// Example: 0xF gives 15 * 17 = 255, and 0x8 gives 136.
u8 Expand4(u32 v) { return static_cast<u8>((v & 0xF) * 17); }
// Example: 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
u8 Expand5(u32 v)
{
    v &= 0x1F;
    return static_cast<u8>((v << 3) | (v >> 2));
}
// Example: 63 gives 252 | 15 = 255.
u8 Expand6(u32 v)
{
    v &= 0x3F;
    return static_cast<u8>((v << 2) | (v >> 4));
}

// Low byte first, whatever the host's byte order.
u16 Load16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
void Store16(u8* p, u32 v)
{
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}

}  // namespace

void RowToBgra8(u32 format, const u8* src, u8* dst, u32 count)
{
    // dst advances four bytes per pixel, while src is indexed by the format's size. The 32- and
    // 24-bit cases copy bytes unchanged because they already store B, G, R first.
    for (u32 i = 0; i < count; ++i, dst += 4) {
        u32 v = 0;
        switch (format) {
        case D3DFMT_A8R8G8B8:
            std::memcpy(dst, src + 4 * i, 4);
            continue;
        case D3DFMT_X8R8G8B8:
            std::memcpy(dst, src + 4 * i, 3);
            dst[3] = 255;
            continue;
        case D3DFMT_R8G8B8:
            std::memcpy(dst, src + 3 * i, 3);
            dst[3] = 255;
            continue;
        case D3DFMT_R5G6B5:
            v = Load16(src + 2 * i);
            dst[0] = Expand5(v), dst[1] = Expand6(v >> 5), dst[2] = Expand5(v >> 11), dst[3] = 255;
            continue;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
            v = Load16(src + 2 * i);
            dst[0] = Expand5(v), dst[1] = Expand5(v >> 5), dst[2] = Expand5(v >> 10);
            // X1R5G5B5 is always opaque; A1R5G5B5 takes 255 or 0 from bit 15.
            dst[3] = (format == D3DFMT_X1R5G5B5 || (v & 0x8000)) ? 255 : 0;
            continue;
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
            v = Load16(src + 2 * i);
            dst[0] = Expand4(v), dst[1] = Expand4(v >> 4), dst[2] = Expand4(v >> 8);
            dst[3] = format == D3DFMT_X4R4G4B4 ? 255 : Expand4(v >> 12);
            continue;
        default:
            // An unknown format gives all-zero pixels.
            std::memset(dst, 0, 4);
        }
    }
}

void RowFromBgra8(u32 format, const u8* src, u8* dst, u32 count)
{
    for (u32 i = 0; i < count; ++i, src += 4) {
        // X8R8G8B8 copies the alpha byte as well, and the 16-bit X formats also store alpha's top
        // bits in their unused bits.
        const u32 b = src[0], g = src[1], r = src[2], a = src[3];
        switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            std::memcpy(dst + 4 * i, src, 4);
            break;
        case D3DFMT_R8G8B8:
            std::memcpy(dst + 3 * i, src, 3);
            break;
        case D3DFMT_R5G6B5:
            // Example: white, r = g = b = 255, packs to 31 << 11 | 63 << 5 | 31 = 0xFFFF.
            Store16(dst + 2 * i, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            break;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
            Store16(dst + 2 * i, ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
            break;
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
            Store16(dst + 2 * i, ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
            break;
        default:
            // Unknown formats leave dst untouched.
            break;
        }
    }
}

}  // namespace plat
