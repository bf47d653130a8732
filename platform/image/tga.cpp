#include "platform/image/tga.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/byte_reader.h"
#include "platform/image/pixels.h"

namespace plat::image {
namespace {

constexpr u8 kTopOrigin = 0x20;
constexpr u8 kRightOrigin = 0x10;
constexpr u8 kInterleave = 0xC0;  // old interlaced row orders, not read
constexpr u8 kAlphaBits = 0x0F;

struct TgaLayout {
    u32 width = 0, height = 0;
    u8 descriptor = 0;
    bool rle = false;
    u32 pixelBytes = 0;
    u32 format = 0;
    std::array<u32, 256> palette{};  // BGRA by pixel value; values outside the map stay opaque black
    size_t pixelOffset = 0;
};

u32 BytesOfDepth(u32 bits)
{
    switch (bits) {
    case 15:
    case 16:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

// A colour-map entry or true-colour pixel of 2, 3 or 4 bytes.
u32 ColorOf(const u8* p, u32 bytes, bool topBitIsAlpha)
{
    switch (bytes) {
    case 2:
        return Bgra555(static_cast<u16>(p[0] | p[1] << 8), topBitIsAlpha);
    case 3:
        return PackBgra(p[0], p[1], p[2], 255);
    default:
        return PackBgra(p[0], p[1], p[2], p[3]);
    }
}

bool ParseTga(const u8* data, size_t size, TgaLayout* layout)
{
    ByteReader r(data, size);
    const u8 idLength = r.u8v();
    const u8 mapType = r.u8v();
    const u8 type = r.u8v();
    const u16 mapFirst = r.u16v();
    const u16 mapLength = r.u16v();
    const u8 mapEntryBits = r.u8v();
    r.skip(4);  // screen origin: not used
    const u16 width = r.u16v();
    const u16 height = r.u16v();
    const u8 depth = r.u8v();
    const u8 descriptor = r.u8v();
    if (!r.ok() || mapType > 1 || (descriptor & kInterleave) || !IsAllowedImageSize(width, height))
        return false;

    // 16-bit pixels carry alpha in their top bit when the descriptor counts an alpha bit.
    const bool alpha16 = depth == 16 && (descriptor & kAlphaBits) != 0;
    switch (type) {
    case 1:
    case 9:
        if (mapType != 1 || depth != 8)
            return false;
        layout->format = FMT_P8;
        layout->pixelBytes = 1;
        break;
    case 2:
    case 10:
        layout->pixelBytes = BytesOfDepth(depth);
        if (depth == 15 || depth == 16)
            layout->format = alpha16 ? FMT_A1R5G5B5 : FMT_X1R5G5B5;
        else if (depth == 24)
            layout->format = FMT_R8G8B8;
        else if (depth == 32)
            layout->format = FMT_A8R8G8B8;
        else
            return false;
        break;
    case 3:
    case 11:
        if (depth != 8 && depth != 16)
            return false;
        layout->format = depth == 8 ? FMT_L8 : FMT_A8L8;
        layout->pixelBytes = depth / 8;
        break;
    default:
        return false;
    }

    r.skip(idLength);
    // A colour map may also precede true-colour pixels; it is then only skipped.
    if (mapType == 1) {
        const u32 entryBytes = BytesOfDepth(mapEntryBits);
        if (entryBytes == 0 || !r.fits(mapLength, entryBytes))
            return false;
        const u8* map = r.bytes(size_t{mapLength} * entryBytes);
        if (layout->format == FMT_P8) {
            if (mapLength == 0)
                return false;
            const bool mapAlpha = mapEntryBits == 16 && (descriptor & kAlphaBits) != 0;
            layout->palette.fill(kOpaqueBlack);
            for (u32 value = mapFirst; value < 256 && value - mapFirst < mapLength; ++value)
                layout->palette[value] = ColorOf(map + (value - mapFirst) * entryBytes, entryBytes, mapAlpha);
        }
    }
    if (!r.ok())
        return false;

    // Raw pixels must all be there; a run-length packet of 1 + pixelBytes bytes gives at most
    // 128 pixels, so fewer bytes than that cannot hold the image.
    const u64 pixels = u64{width} * height;
    const u64 left = r.left();
    layout->rle = type >= 9;
    if (layout->rle ? pixels > left / (1 + layout->pixelBytes) * 128 : pixels * layout->pixelBytes > left)
        return false;
    layout->width = width;
    layout->height = height;
    layout->descriptor = descriptor;
    layout->pixelOffset = r.pos();
    return true;
}

// Expands run-length packets into raw pixels; packets may run across rows. False when the
// data ends before the image is complete.
bool ExpandRuns(const u8* data, size_t size, size_t pixelBytes, std::vector<u8>* raw)
{
    ByteReader r(data, size);
    const size_t total = raw->size();
    size_t at = 0;
    while (at < total) {
        const u8 head = r.u8v();
        const size_t count = (head & 0x7F) + 1u;
        const size_t n = std::min(count * pixelBytes, total - at);
        if (head & 0x80) {
            const u8* pixel = r.bytes(pixelBytes);
            if (!pixel)
                return false;
            for (size_t i = 0; i < n; i += pixelBytes)
                std::memcpy(raw->data() + at + i, pixel, pixelBytes);
        } else {
            const u8* pixels = r.bytes(count * pixelBytes);
            if (!pixels)
                return false;
            std::memcpy(raw->data() + at, pixels, n);
        }
        at += n;
    }
    return true;
}

u32 PixelOf(const TgaLayout& layout, const u8* p)
{
    switch (layout.format) {
    case FMT_P8:
        return layout.palette[p[0]];
    case FMT_L8:
        return PackBgra(p[0], p[0], p[0], 255);
    case FMT_A8L8:
        return PackBgra(p[0], p[0], p[0], p[1]);
    default:
        return ColorOf(p, layout.pixelBytes, layout.format == FMT_A1R5G5B5);
    }
}

bool DecodeTga(const u8* data, size_t size, const TgaLayout& layout, std::vector<u8>* bgra)
{
    const u32 w = layout.width, h = layout.height;
    const u8* pixels = data + layout.pixelOffset;
    std::vector<u8> raw;
    if (layout.rle) {
        raw.resize(size_t{w} * h * layout.pixelBytes);
        if (!ExpandRuns(pixels, size - layout.pixelOffset, layout.pixelBytes, &raw))
            return false;
        pixels = raw.data();
    }
    std::vector<u8> out(size_t{w} * h * 4);
    const bool topDown = layout.descriptor & kTopOrigin;
    const bool rightToLeft = layout.descriptor & kRightOrigin;
    // 32-bit rows are already B G R A, and 24-bit ones only lack the alpha: those two are
    // taken a row at a time rather than through the per-pixel conversion.
    const bool bgraRows = layout.format == FMT_A8R8G8B8 && !rightToLeft;
    const bool bgrRows = layout.format == FMT_R8G8B8 && !rightToLeft;
    for (u32 row = 0; row < h; ++row) {
        const u8* src = pixels + size_t{row} * w * layout.pixelBytes;
        u8* dst = out.data() + size_t{topDown ? row : h - 1 - row} * w * 4;
        if (bgraRows) {
            std::memcpy(dst, src, size_t{w} * 4);
        } else if (bgrRows) {
            for (u32 x = 0; x < w; ++x, src += 3, dst += 4) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 255;
            }
        } else {
            for (u32 x = 0; x < w; ++x)
                StoreBgra(dst + (rightToLeft ? w - 1 - x : x) * 4, PixelOf(layout, src + x * layout.pixelBytes));
        }
    }
    *bgra = std::move(out);
    return true;
}

}  // namespace

bool ReadTga(const u8* data, size_t size, ImageInfo* info, std::vector<u8>* bgra)
{
    TgaLayout layout;
    if (!ParseTga(data, size, &layout))
        return false;
    if (bgra && !DecodeTga(data, size, layout, bgra))
        return false;
    FillImageInfo(info, layout.width, layout.height, layout.format, IMAGE_FILE_TGA);
    return true;
}

}  // namespace plat::image
