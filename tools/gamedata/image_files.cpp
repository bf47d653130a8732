/*
 * Encodes a Canvas as BMP, TGA or PNG from the RGBA8 bytes that ToRgba8 returns. The BMP and TGA
 * bytes are built by hand, with Put16 and Put32 writing little-endian fields. Both flip the rows
 * so the last canvas row is written first. PNG encoding goes to stb_image_write, with a callback
 * that collects the output into a vector.
 */
#include "tools/gamedata/image_files.h"

#include <stb_image_write.h>

#include <algorithm>

namespace gamedata {
namespace {

void Put16(std::vector<u8>& out, u32 v)
{
    // Low byte first; only the low 16 bits of v are written.
    out.push_back(u8(v));
    out.push_back(u8(v >> 8));
}

void Put32(std::vector<u8>& out, u32 v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::vector<u8> EncodeBmp24(const Canvas& picture)
{
    const u32 w = u32(picture.width()), h = u32(picture.height());
    // Rounds each row up to a multiple of 4 bytes. For w = 5, 15 bytes become (15+3)&~3 = 18, so
    // there are 3 bytes of padding.
    const u32 stride = (w * 3 + 3) & ~3u;
    const u32 pixelBytes = stride * h;
    std::vector<u8> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    // The header is 14 file bytes plus the 40-byte info header, 54 in all, followed by the pixels.
    Put32(out, 54 + pixelBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);  // BITMAPINFOHEADER
    Put32(out, w);
    Put32(out, h);
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);  // BI_RGB
    Put32(out, pixelBytes);
    // 2835 pixels per metre.
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    const std::vector<u8> rgba = picture.ToRgba8();
    for (u32 row = 0; row < h; ++row) {
        // With a positive height, BMP stores rows bottom-up.
        const u8* src = &rgba[size_t(h - 1 - row) * w * 4];
        for (u32 x = 0; x < w; ++x) {
            const u8* p = src + x * 4;
            // Scales the colour by alpha, which is the same as laying it over black, with
            // rounding. c = 200 and a = 128 give (25600+127)/255 = 100.
            auto over = [&](u8 c) { return u8((c * p[3] + 127) / 255); };
            // BMP pixels are in blue, green, red order.
            out.push_back(over(p[2]));
            out.push_back(over(p[1]));
            out.push_back(over(p[0]));
        }
        out.resize(out.size() + (stride - w * 3), 0);
    }
    return out;
}

std::vector<u8> EncodeTga32(const Canvas& picture)
{
    const u32 w = u32(picture.width()), h = u32(picture.height());
    // These 12 bytes plus width, height, depth and descriptor make the 18-byte header.
    std::vector<u8> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // no ID, no colour map, type 2
    Put16(out, w);
    Put16(out, h);
    out.push_back(32);
    // Descriptor 8: the low 4 bits give the alpha bit count, and bit 5 clear puts the origin at
    // the bottom-left.
    out.push_back(8);  // 8 alpha bits, origin bottom-left
    const std::vector<u8> rgba = picture.ToRgba8();
    for (u32 row = 0; row < h; ++row) {
        const u8* src = &rgba[size_t(h - 1 - row) * w * 4];
        for (u32 x = 0; x < w; ++x) {
            const u8* p = src + x * 4;
            // Stored as blue, green, red, alpha.
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    }
    return out;
}

std::vector<u8> EncodePng(const Canvas& picture)
{
    std::vector<u8> out;
    const std::vector<u8> rgba = picture.ToRgba8();
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<u8>*>(context);
            bytes->insert(bytes->end(), static_cast<u8*>(data), static_cast<u8*>(data) + size);
        },
        &out, picture.width(), picture.height(), 4, rgba.data(), picture.width() * 4);
    return out;
}

}  // namespace gamedata
