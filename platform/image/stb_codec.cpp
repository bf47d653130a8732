/*
 * Recognises PNG and JPEG by signature and decodes them through stb_image into B, G, R, A pixels.
 * Since stb reports only a channel count, the format stored in the info comes, for PNG, from the
 * header and chunk types read by hand, and for JPEG from that count alone.
 */
#include "platform/image/stb_codec.h"

#include <climits>
#include <cstring>
#include <utility>

#include <stb_image.h>

#include "platform/byte_reader.h"
#include "platform/image/pixels.h"

namespace plat::image {
namespace {

constexpr u8 kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

u32 BigEndian32(const u8* p) { return static_cast<u32>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// stb tells only the channel count; the format comes from the header's colour type and bit
// depth, and a transparency chunk before the image data adds alpha. 0 when unreadable.
u32 PngFormat(const u8* data, size_t size)
{
    ByteReader r(data, size);
    r.skip(sizeof kPngSignature);
    // The first chunk must be a 13-byte IHDR: length and type (8), data (13) and checksum (4); bit
    // depth sits at ihdr[16] and colour type at ihdr[17].
    const u8* ihdr = r.bytes(8 + 13 + 4);
    if (!ihdr || BigEndian32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0)
        return 0;
    const bool wide = ihdr[16] == 16;
    const u8 colorType = ihdr[17];
    bool transparency = false;
    // The walk stops at the first image-data or end chunk, or once no full chunk head is left.
    while (const u8* head = r.bytes(8)) {
        if (std::memcmp(head + 4, "IDAT", 4) == 0 || std::memcmp(head + 4, "IEND", 4) == 0)
            break;
        transparency |= std::memcmp(head + 4, "tRNS", 4) == 0;
        r.skip(size_t{BigEndian32(head)} + 4);  // data and checksum
    }
    // PNG colour types: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with alpha; for example
    // 8-bit grey with tRNS gives A8L8, and 16-bit RGB gives A16B16G16R16 with or without tRNS.
    switch (colorType) {
    case 0:
        return transparency ? FMT_A8L8 : wide ? FMT_L16 : FMT_L8;
    case 2:
        return wide ? FMT_A16B16G16R16 : transparency ? FMT_A8R8G8B8 : FMT_R8G8B8;
    case 3:
        return FMT_P8;
    case 4:
        return wide ? FMT_A16B16G16R16 : FMT_A8L8;
    case 6:
        return wide ? FMT_A16B16G16R16 : FMT_A8R8G8B8;
    default:
        return 0;
    }
}

}  // namespace

bool IsPng(const u8* data, size_t size)
{
    return size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0;
}

bool IsJpeg(const u8* data, size_t size) { return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF; }

bool ReadStbImage(const u8* data, size_t size, u32 fileFormat, ImageInfo* info, std::vector<u8>* bgra)
{
    // stb takes the length as an int.
    if (size > INT_MAX)
        return false;
    const int length = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
    // The size is checked before decoding, so a small file cannot ask for a huge buffer.
    if (!stbi_info_from_memory(data, length, &w, &h, &channels) || w <= 0 || h <= 0 ||
        !IsAllowedImageSize(static_cast<u64>(w), static_cast<u64>(h)))
        return false;
    const u32 format = fileFormat == IMAGE_FILE_PNG ? PngFormat(data, size) : channels == 1 ? FMT_L8 : FMT_R8G8B8;
    if (format == 0)
        return false;

    if (bgra) {
        int dw = 0, dh = 0;
        // Asking for 4 channels makes stb return R, G, B, A for every file; the loop below swaps R
        // and B.
        stbi_uc* rgba = stbi_load_from_memory(data, length, &dw, &dh, &channels, 4);
        if (!rgba)
            return false;
        if (dw != w || dh != h) {
            stbi_image_free(rgba);
            return false;
        }
        const size_t bytes = size_t{static_cast<u32>(w)} * static_cast<u32>(h) * 4;
        bgra->assign(rgba, rgba + bytes);
        stbi_image_free(rgba);
        for (size_t i = 0; i < bytes; i += 4)
            std::swap((*bgra)[i], (*bgra)[i + 2]);
    }
    FillImageInfo(info, static_cast<u32>(w), static_cast<u32>(h), format, fileFormat);
    return true;
}

}  // namespace plat::image
