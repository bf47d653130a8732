/*
 * Reads Windows bitmaps held in memory. ParseBmp checks the signature, header, bit masks and
 * palette, and checks that every pixel row is present, recording in a BmpLayout all that
 * DecodeRows needs. DecodeRows then turns each stored row into B, G, R, A pixels, top row first.
 * ReadBmp fills the info only after parsing succeeds and decodes only when given a buffer, so a
 * header query does no pixel work.
 */
#include "platform/image/bmp.h"

#include <algorithm>
#include <array>
#include <bit>

#include "platform/byte_reader.h"
#include "platform/image/pixels.h"

namespace plat::image {
namespace {

// Compression codes of the info header; any other code is refused.
constexpr u32 BI_RGB = 0;
constexpr u32 BI_BITFIELDS = 3;
constexpr u32 BI_ALPHABITFIELDS = 6;
constexpr u32 kCoreHeaderSize = 12;  // the oldest header: 16-bit sizes, 3-byte palette entries

// Bit masks of a 16- or 32-bit pixel's fields; a zero alpha mask means the pixel has no alpha and
// decodes with alpha 255.
struct Masks {
    u32 r, g, b, a;
    bool operator==(const Masks&) const = default;
};

struct MaskFormat {
    u32 bitCount;
    Masks masks;
    u32 format;
};

// The layouts of files without bit fields.
constexpr Masks kPlain16 = {0x7C00, 0x03E0, 0x001F, 0};
constexpr Masks kPlain32 = {0xFF0000, 0xFF00, 0xFF, 0};

// The bit-field layouts that have a Direct3D format; other layouts are refused.
constexpr MaskFormat kMaskFormats[] = {
    {16, kPlain16, FMT_X1R5G5B5},
    {16, {0x7C00, 0x03E0, 0x001F, 0x8000}, FMT_A1R5G5B5},
    {16, {0xF800, 0x07E0, 0x001F, 0}, FMT_R5G6B5},
    {32, kPlain32, FMT_X8R8G8B8},
    {32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, FMT_A8R8G8B8},
};

// The checked result of ParseBmp: stride is the row size padded to 4 bytes, and pixelOffset points
// at the first stored row, which is the bottom row unless topDown.
struct BmpLayout {
    u32 width = 0, height = 0;
    bool topDown = false;
    u32 bitCount = 0;
    u32 format = 0;
    Masks masks{};
    std::array<u32, 256> palette{};  // BGRA; entries the file lacks stay opaque black
    size_t pixelOffset = 0;
    size_t stride = 0;
};

bool IsKnownHeaderSize(u32 size)
{
    return size == kCoreHeaderSize || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Reads and checks every header field, the palette and the presence of all pixel rows.
bool ParseBmp(const u8* data, size_t size, BmpLayout* layout)
{
    ByteReader r(data, size);
    if (r.u8v() != 'B' || r.u8v() != 'M')
        return false;
    r.skip(8);  // file size and reserved words: often wrong and not needed
    const u32 pixelOffset = r.u32v();
    const size_t headerStart = r.pos();
    const u32 headerSize = r.u32v();
    if (!r.ok() || !IsKnownHeaderSize(headerSize))
        return false;

    i64 width, height;
    u32 planes, bitCount, compression = BI_RGB, colorsUsed = 0;
    // The core header's sizes are unsigned 16-bit, so such files are never top-down, and having no
    // compression field they stay BI_RGB.
    if (headerSize == kCoreHeaderSize) {
        width = r.u16v();
        height = r.u16v();
        planes = r.u16v();
        bitCount = r.u16v();
        if (bitCount == 16 || bitCount == 32)
            return false;
    } else {
        // Signed here: a negative height marks a top-down file, and i64 lets even the most
        // negative 32-bit height be negated below.
        width = r.i32v();
        height = r.i32v();
        planes = r.u16v();
        bitCount = r.u16v();
        compression = r.u32v();
        r.skip(12);  // image size (often 0 or wrong) and resolution
        colorsUsed = r.u32v();
    }

    // Bit fields follow a 40-byte header and sit inside the longer ones.
    size_t tableOffset = headerStart + headerSize;
    Masks masks{};
    if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
        if (bitCount != 16 && bitCount != 32)
            return false;
        // Masks sit at byte 40 of the header whatever its size; after a 40-byte header they come
        // before the palette, so with BI_BITFIELDS the table starts at 14 + 40 + 12 = 66.
        r.seek(headerStart + 40);
        masks.r = r.u32v();
        masks.g = r.u32v();
        masks.b = r.u32v();
        if (compression == BI_ALPHABITFIELDS || headerSize >= 56)
            masks.a = r.u32v();
        if (headerSize == 40)
            tableOffset = r.pos();
    } else if (compression != BI_RGB) {
        return false;  // run-length and embedded compressed bitmaps are not read
    } else if (bitCount == 16) {
        masks = kPlain16;
    } else if (bitCount == 32) {
        masks = kPlain32;
    }
    if (!r.ok() || planes != 1 || tableOffset > size)
        return false;

    const bool topDown = height < 0;
    height = topDown ? -height : height;
    // A zero height is refused by IsAllowedImageSize; width is tested while still signed, so a
    // negative one cannot wrap in the cast.
    if (width <= 0 || !IsAllowedImageSize(static_cast<u64>(width), static_cast<u64>(height)))
        return false;
    layout->width = static_cast<u32>(width);
    layout->height = static_cast<u32>(height);
    layout->topDown = topDown;
    layout->bitCount = bitCount;
    layout->masks = masks;

    switch (bitCount) {
    case 1:
    case 4:
    case 8: {
        layout->format = FMT_P8;
        // The most the bit depth can index, lowered by colorsUsed when set, then by the room
        // before the pixels: an 8-bit file with its table at 54 and pixels at 1078 holds (1078 -
        // 54) / 4 = 256 entries.
        u32 entries = 1u << bitCount;
        if (colorsUsed != 0)
            entries = std::min(entries, colorsUsed);
        // Entries that run into the pixels or past the end are missing, not an error.
        const size_t entrySize = headerSize == kCoreHeaderSize ? 3 : 4;
        const size_t paletteEnd = std::min<size_t>(pixelOffset, size);
        if (paletteEnd > tableOffset)
            entries = static_cast<u32>(std::min<size_t>(entries, (paletteEnd - tableOffset) / entrySize));
        else
            entries = 0;
        layout->palette.fill(kOpaqueBlack);
        for (u32 i = 0; i < entries; ++i) {
            const u8* e = data + tableOffset + i * entrySize;
            layout->palette[i] = PackBgra(e[0], e[1], e[2], 255);
        }
        break;
    }
    case 24:
        layout->format = FMT_R8G8B8;
        break;
    case 16:
    case 32: {
        // Bit count and all four masks must match a row exactly, so a 32-bit file with red in the
        // low byte is refused.
        auto known = std::find_if(std::begin(kMaskFormats), std::end(kMaskFormats),
                                  [&](const MaskFormat& f) { return f.bitCount == bitCount && f.masks == masks; });
        if (known == std::end(kMaskFormats))
            return false;
        layout->format = known->format;
        break;
    }
    default:
        return false;
    }

    // Rows are padded to 4 bytes; the last row's padding may be missing.
    const u64 rowBits = u64{layout->width} * bitCount;
    layout->stride = static_cast<size_t>((rowBits + 31) / 32 * 4);
    const u64 needed = u64{layout->stride} * (layout->height - 1) + (rowBits + 7) / 8;
    // pixelOffset is checked against size before the subtraction, and the pixels may not start
    // before the end of the header and masks.
    if (pixelOffset < tableOffset || pixelOffset > size || needed > size - pixelOffset)
        return false;
    layout->pixelOffset = pixelOffset;
    return true;
}

struct Channel {
    u32 shift, bits;
};

// Position and width of a mask's field, as for the contiguous masks of kMaskFormats: 0x07E0 gives
// shift 5 and 6 bits; a zero mask gives 0 bits.
Channel ChannelOf(u32 mask)
{
    return mask ? Channel{static_cast<u32>(std::countr_zero(mask)), static_cast<u32>(std::popcount(mask))}
                : Channel{0, 0};
}

void DecodeRows(const u8* data, const BmpLayout& layout, u8* out)
{
    const u32 w = layout.width;
    const Channel r = ChannelOf(layout.masks.r), g = ChannelOf(layout.masks.g), b = ChannelOf(layout.masks.b),
                  a = ChannelOf(layout.masks.a);
    auto field = [](u32 v, Channel c) { return ExpandChannel((v >> c.shift) & ((1u << c.bits) - 1), c.bits); };

    for (u32 row = 0; row < layout.height; ++row) {
        const u8* src = data + layout.pixelOffset + row * layout.stride;
        // In a bottom-up file the first stored row becomes the last output row.
        const u32 y = layout.topDown ? row : layout.height - 1 - row;
        u8* dst = out + size_t{y} * w * 4;
        switch (layout.bitCount) {
        case 1:
        case 4:
        case 8: {
            const u32 bits = layout.bitCount;
            const u32 indexMask = (1u << bits) - 1;
            for (u32 x = 0; x < w; ++x) {
                const u32 bit = x * bits;
                // Indices are packed high bits first: at 4 bits, x = 3 is bit 12, the low nibble
                // of byte 1; the index stays below 2^bits, inside the palette.
                const u32 index = (src[bit / 8] >> (8 - bits - bit % 8)) & indexMask;
                StoreBgra(dst + x * 4, layout.palette[index]);
            }
            break;
        }
        case 24:
            for (u32 x = 0; x < w; ++x)
                StoreBgra(dst + x * 4, PackBgra(src[x * 3], src[x * 3 + 1], src[x * 3 + 2], 255));
            break;
        default: {
            const u32 bytes = layout.bitCount / 8;
            for (u32 x = 0; x < w; ++x) {
                const u8* p = src + x * bytes;
                // Little-endian words of 2 or 4 bytes; the top byte is widened to u32 first so
                // shifting it by 24 does not overflow int.
                const u32 v =
                    bytes == 2 ? p[0] | p[1] << 8 : p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24;
                StoreBgra(dst + x * 4, PackBgra(field(v, b), field(v, g), field(v, r), a.bits ? field(v, a) : 255));
            }
            break;
        }
        }
    }
}

}  // namespace

// Only the two signature bytes are checked, and ReadImage tries this first, so data beginning with
// BM never reaches the Targa reader.
bool IsBmp(const u8* data, size_t size) { return size >= 2 && data[0] == 'B' && data[1] == 'M'; }

bool ReadBmp(const u8* data, size_t size, ImageInfo* info, std::vector<u8>* bgra)
{
    BmpLayout layout;
    if (!ParseBmp(data, size, &layout))
        return false;
    FillImageInfo(info, layout.width, layout.height, layout.format, IMAGE_FILE_BMP);
    if (bgra) {
        bgra->assign(size_t{layout.width} * layout.height * 4, 0);
        DecodeRows(data, layout, bgra->data());
    }
    return true;
}

}  // namespace plat::image
