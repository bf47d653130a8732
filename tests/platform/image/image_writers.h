// Tiny BMP, TGA and PNG-header writers for the image tests. Pictures are 0xAARRGGBB, top
// row first; the writers put them into the file's own row order and pixel layout.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/types.h"

namespace imagetest {

using Bytes = std::vector<u8>;

// Colours as 0xAARRGGBB, px holding w * h of them with the top row first.
struct Picture {
    u32 w = 0, h = 0;
    std::vector<u32> px;
};

// Little-endian writers: Put16 and Put32 write the low part first, and each keeps only the bits it
// writes.
inline void Put8(Bytes& b, u32 v) { b.push_back(static_cast<u8>(v)); }
inline void Put16(Bytes& b, u32 v)
{
    Put8(b, v);
    Put8(b, v >> 8);
}
inline void Put32(Bytes& b, u32 v)
{
    Put16(b, v);
    Put16(b, v >> 16);
}
// Big-endian, for PNG chunk lengths and IHDR fields.
inline void PutBig32(Bytes& b, u32 v)
{
    for (int s = 24; s >= 0; s -= 8)
        Put8(b, v >> s);
}
// Overwrites four existing bytes little-endian, so at + 4 must lie within the buffer.
inline void Patch32(Bytes& b, size_t at, u32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<u8>(v >> (8 * i));
}

// Shift 0 gives blue, 8 green, 16 red and 24 alpha.
inline u8 Chan(u32 argb, int shift) { return static_cast<u8>(argb >> shift); }

// `colours` of the eight whose channels are 0 or 255 (exact in every format), in a diagonal
// pattern; with alpha, every other pixel is transparent.
inline Picture Colours(u32 w, u32 h, u32 colours = 8, bool alpha = false)
{
    Picture p{w, h, {}};
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            // Bit 0 of the index selects red, bit 1 green and bit 2 blue; the 2 * y term moves the
            // pattern two places per row.
            const u32 i = (x + 2 * y) % colours;
            u32 c = (i & 1 ? 0xFF0000u : 0) | (i & 2 ? 0xFF00u : 0) | (i & 4 ? 0xFFu : 0);
            p.px.push_back(c | ((alpha && (x + y) % 2) ? 0u : 0xFF000000u));
        }
    return p;
}

// Grey levels (and alpha levels when asked) that differ from pixel to pixel.
inline Picture Greys(u32 w, u32 h, bool alpha = false)
{
    Picture p{w, h, {}};
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            // The multipliers make neighbours differ: (0,0) is 5 and (1,0) is 42.
            const u32 g = (x * 37 + y * 91 + 5) & 255;
            const u32 a = alpha ? (x * 53 + y * 17) & 255 : 255;
            p.px.push_back(a << 24 | g << 16 | g << 8 | g);
        }
    return p;
}

// Works on a copy and sets full alpha, for cases where the reader must drop alpha.
inline Picture Opaque(Picture p)
{
    for (u32& c : p.px)
        c |= 0xFF000000u;
    return p;
}

// Colours in order of first appearance, which fixes each palette index.
inline std::vector<u32> DistinctColours(const Picture& p)
{
    std::vector<u32> out;
    for (u32 c : p.px)
        if (std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(c);
    return out;
}

// Gives palette.size() when the colour is absent.
inline u32 IndexOf(const std::vector<u32>& palette, u32 c)
{
    return static_cast<u32>(std::find(palette.begin(), palette.end(), c) - palette.begin());
}

// Packs a colour into bit fields; channels are 0 or 255, or exact at 8 bits.
inline u32 PackMasks(u32 argb, const u32 masks[4])
{
    u32 v = 0;
    // Mask order r, g, b, a maps to the 0xAARRGGBB shifts 16, 8, 0, 24.
    const int shifts[4] = {16, 8, 0, 24};
    for (int i = 0; i < 4; ++i) {
        if (!masks[i])
            continue;
        // The shift is the mask's lowest set bit and max its full value: for 0x7C00 the shift is
        // 10 and max 31, so 255 packs as (255 * 31 + 127) / 255 = 31 and 0 as 0. Zero masks are
        // skipped above because __builtin_ctz(0) is undefined.
        const u32 shift = __builtin_ctz(masks[i]);
        const u32 max = masks[i] >> shift;
        v |= ((Chan(argb, shifts[i]) * max + 127) / 255) << shift & masks[i];
    }
    return v;
}

// A headerSize of 12 writes the short core header; larger sizes write the 40-byte fields, then
// masks and zero fill.
struct BmpLayout {
    u32 bitCount = 24;
    u32 headerSize = 40;
    u32 compression = 0;
    u32 masks[4] = {};  // r, g, b, a; plain 16 and 32-bit files get 555 and 8888
    bool topDown = false;
    u32 colorsUsed = 0;
};

// Header, palette and rows already in file order (each padded to 4 bytes).
inline Bytes WriteBmpFile(const BmpLayout& s, u32 w, u32 h, const std::vector<u32>& palette, const Bytes& rows)
{
    Bytes b;
    // Only a 40-byte header keeps masks after itself, 12 bytes for compression 3 and 16 for 6;
    // larger headers hold them inside.
    const bool fieldsAfter = s.headerSize == 40 && (s.compression == 3 || s.compression == 6);
    const u32 maskBytes = fieldsAfter ? (s.compression == 6 ? 16 : 12) : 0;
    // Core-header palettes use 3-byte entries, the others 4.
    const u32 entrySize = s.headerSize == 12 ? 3 : 4;
    const u32 offset = 14 + s.headerSize + maskBytes + static_cast<u32>(palette.size()) * entrySize;
    b.push_back('B');
    b.push_back('M');
    Put32(b, offset + static_cast<u32>(rows.size()));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, s.headerSize);
    if (s.headerSize == 12) {
        Put16(b, w);
        Put16(b, h);
        Put16(b, 1);
        Put16(b, s.bitCount);
    } else {
        Put32(b, w);
        // A top-down picture is written with a negative height in two's complement.
        Put32(b, s.topDown ? static_cast<u32>(-static_cast<i32>(h)) : h);
        Put16(b, 1);
        Put16(b, s.bitCount);
        Put32(b, s.compression);
        Put32(b, static_cast<u32>(rows.size()));
        Put32(b, 2835);
        Put32(b, 2835);
        Put32(b, s.colorsUsed);
        Put32(b, 0);
        // Masks go inside the header only as far as it reaches, so 56, 108 and 124-byte headers
        // get all four and a 40-byte one none; the resize then zero-fills the rest of the header.
        for (u32 i = 0; i < 4 && 40 + 4 * i < s.headerSize; ++i)
            Put32(b, s.masks[i]);
        b.resize(14 + s.headerSize, 0);
        for (u32 i = 0; i < maskBytes / 4; ++i)
            Put32(b, s.masks[i]);
    }
    // Entries are B, G, R and, outside the core header, a zero byte.
    for (u32 c : palette) {
        Put8(b, c);
        Put8(b, c >> 8);
        Put8(b, c >> 16);
        if (entrySize == 4)
            Put8(b, 0);
    }
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

inline Bytes WriteBmp(BmpLayout s, const Picture& p)
{
    // Plain 16 and 32-bit files get implicit 555 and 8888 masks so that PackMasks can encode them.
    if (s.compression == 0 && s.bitCount == 16) {
        const u32 m[4] = {0x7C00, 0x3E0, 0x1F, 0};
        std::copy(m, m + 4, s.masks);
    } else if (s.compression == 0 && s.bitCount == 32) {
        const u32 m[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};  // alpha written, to be ignored
        std::copy(m, m + 4, s.masks);
    }
    std::vector<u32> palette;
    if (s.bitCount <= 8)
        palette = DistinctColours(p);
    // The stride rounds bits up to a 32-bit boundary: 5 pixels take 16 bytes at 24 bits and 4
    // bytes at 1 bit.
    const u32 stride = (p.w * s.bitCount + 31) / 32 * 4;
    Bytes rows;
    for (u32 r = 0; r < p.h; ++r) {
        // Bottom-up files store the last picture row first.
        const u32 y = s.topDown ? r : p.h - 1 - r;
        Bytes row(stride, 0);
        for (u32 x = 0; x < p.w; ++x) {
            const u32 c = p.px[y * p.w + x];
            if (s.bitCount <= 8) {
                const u32 bit = x * s.bitCount;
                // The first pixel goes in the high bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
                // 0.
                row[bit / 8] |= IndexOf(palette, c) << (8 - s.bitCount - bit % 8);
            } else if (s.bitCount == 24) {
                row[x * 3] = Chan(c, 0);
                row[x * 3 + 1] = Chan(c, 8);
                row[x * 3 + 2] = Chan(c, 16);
            } else {
                const u32 v = PackMasks(c, s.masks);
                // Bit-field pixels take 2 or 4 bytes, written little-endian.
                for (u32 i = 0; i < s.bitCount / 8; ++i)
                    row[x * (s.bitCount / 8) + i] = static_cast<u8>(v >> (8 * i));
            }
        }
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return WriteBmpFile(s, p.w, p.h, palette, rows);
}

// type & 7 selects mapped, true colour or grey, and types 9 and above are run-length encoded.
struct TgaLayout {
    u8 type = 2;
    u8 depth = 24;
    u8 descriptor = 0;  // 0x20 top origin, 0x10 right origin, low bits alpha bits
    u8 mapEntryBits = 24;
    u16 mapFirst = 0;
    std::string id;
    bool mapWithTrueColour = false;  // a colour map the true-colour image does not use
};

inline void PutTgaColour(Bytes& b, u32 c, u32 bits)
{
    // 15 and 16-bit values keep the top 5 bits of each channel with red highest and set bit 15
    // when alpha is at least 128; other depths write B, G, R, and A only at 32 bits.
    if (bits == 15 || bits == 16) {
        const u32 v =
            (Chan(c, 16) >> 3) << 10 | (Chan(c, 8) >> 3) << 5 | Chan(c, 0) >> 3 | (Chan(c, 24) >= 128 ? 0x8000 : 0);
        Put16(b, v);
        return;
    }
    Put8(b, c);
    Put8(b, c >> 8);
    Put8(b, c >> 16);
    if (bits == 32)
        Put8(b, c >> 24);
}

// Run-length packets over the whole pixel stream, so runs cross rows.
inline Bytes RunLengthEncode(const Bytes& raw, u32 pixelBytes)
{
    Bytes out;
    const size_t n = raw.size() / pixelBytes;
    auto same = [&](size_t a, size_t b) {
        return std::memcmp(&raw[a * pixelBytes], &raw[b * pixelBytes], pixelBytes) == 0;
    };
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        // A run stops at 128 pixels, the most a packet header can count.
        while (i + run < n && run < 128 && same(i, i + run))
            ++run;
        if (run > 1) {
            // A run header is 0x80 plus count - 1, followed by one pixel.
            Put8(out, 0x80 | (run - 1));
            out.insert(out.end(), raw.begin() + i * pixelBytes, raw.begin() + (i + 1) * pixelBytes);
        } else {
            size_t count = 1;
            // A literal packet grows until two equal pixels come next and leaves them to start a
            // run: A A B C C becomes a run of two A, a literal B, and a run of two C.
            while (i + count < n && count < 128 && !(i + count + 1 < n && same(i + count, i + count + 1)))
                ++count;
            Put8(out, count - 1);
            out.insert(out.end(), raw.begin() + i * pixelBytes, raw.begin() + (i + count) * pixelBytes);
            run = count;
        }
        i += run;
    }
    return out;
}

// Header, id, colour map entries (already encoded) and pixel data (already in file order).
inline Bytes WriteTgaFile(const TgaLayout& s, u32 w, u32 h, u32 mapLength, const Bytes& map, const Bytes& pixels)
{
    Bytes b;
    // Map type and entry width are zero when there is no map; the four zero bytes that follow are
    // the origin.
    Put8(b, s.id.size());
    Put8(b, mapLength ? 1 : 0);
    Put8(b, s.type);
    Put16(b, s.mapFirst);
    Put16(b, mapLength);
    Put8(b, mapLength ? s.mapEntryBits : 0);
    Put32(b, 0);
    Put16(b, w);
    Put16(b, h);
    Put8(b, s.depth);
    Put8(b, s.descriptor);
    b.insert(b.end(), s.id.begin(), s.id.end());
    b.insert(b.end(), map.begin(), map.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

inline Bytes WriteTga(const TgaLayout& s, const Picture& p)
{
    // The low three bits are 1 for mapped, 2 for true colour and 3 for grey; run-length types 9 to
    // 11 share them.
    const u32 base = s.type & 7;
    std::vector<u32> palette;
    Bytes map;
    if (base == 1 || s.mapWithTrueColour) {
        // An unused map gets two fixed colours that the pixels never reference.
        palette = base == 1 ? DistinctColours(p) : std::vector<u32>{0xFF102030u, 0xFF405060u};
        for (u32 c : palette)
            PutTgaColour(map, c, s.mapEntryBits);
    }
    const bool top = s.descriptor & 0x20, right = s.descriptor & 0x10;
    Bytes raw;
    for (u32 r = 0; r < p.h; ++r)
        for (u32 i = 0; i < p.w; ++i) {
            // Rows go bottom first unless 0x20 is set, and pixels go right to left when 0x10 is
            // set; mapped indices are offset by mapFirst.
            const u32 c = p.px[(top ? r : p.h - 1 - r) * p.w + (right ? p.w - 1 - i : i)];
            if (base == 1)
                Put8(raw, IndexOf(palette, c) + s.mapFirst);
            else if (base == 3) {
                Put8(raw, c);
                if (s.depth == 16)
                    Put8(raw, c >> 24);
            } else
                PutTgaColour(raw, c, s.depth);
        }
    // 15 bits round up to 2 bytes per pixel for the run encoder.
    const u32 pixelBytes = (s.depth + 7) / 8;
    return WriteTgaFile(s, p.w, p.h, static_cast<u32>(palette.size()), map,
                        s.type >= 9 ? RunLengthEncode(raw, pixelBytes) : raw);
}

// A PNG of the given header and chunk names only (no image data, dummy checksums): enough
// for reading the image info.
inline Bytes PngHeaderOnly(u32 w, u32 h, u8 depth, u8 colourType, const std::vector<std::string>& chunks)
{
    // The PNG signature, then chunks of big-endian length, name, data and a zero checksum.
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* name, const Bytes& data) {
        PutBig32(b, static_cast<u32>(data.size()));
        b.insert(b.end(), name, name + 4);
        b.insert(b.end(), data.begin(), data.end());
        PutBig32(b, 0);
    };
    Bytes ihdr;
    PutBig32(ihdr, w);
    PutBig32(ihdr, h);
    ihdr.insert(ihdr.end(), {depth, colourType, 0, 0, 0});
    chunk("IHDR", ihdr);
    for (const std::string& name : chunks)
        chunk(name.c_str(), name == "PLTE" ? Bytes(6, 0x80) : Bytes(2, 0));
    chunk("IDAT", Bytes{});
    chunk("IEND", Bytes{});
    return b;
}

}  // namespace imagetest
