/*
 * Tests the platform image reader through its two entry points, plat::GetImageInfoFromMemory and
 * plat::DecodeImageFromMemory, on files built in memory by the imagetest writers and, when the stb
 * write header exists, by stb_image_write. Each Fixture pairs a file with the picture it must
 * decode to and the format and file-format codes the info must report. ExpectDecodes runs both
 * entry points on a fixture and repacks the decoded BGRA bytes as 0xAARRGGBB to compare them with
 * the picture. Further tests pin single-pixel bit expansion, palette values outside the map,
 * damaged headers made by byte patches, output left untouched on failure, PNG format taken from
 * the header alone, and a pass over every prefix and random mutation of every fixture.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "tests/platform/image/image_writers.h"

#if __has_include(<stb/stb_image_write.h>)
#include <stb/stb_image_write.h>
// Set only when the stb writer header is found; the PNG, JPEG and second-writer code below is
// compiled only then.
#define HAVE_STB_WRITE 1
#endif

namespace {

using namespace imagetest;
using plat::DecodedImage;
using plat::ImageInfo;

// One decode case: the encoded file, the picture it must decode to, and the format and file-format
// codes the info must report.
struct Fixture {
    std::string name;
    Bytes file;
    Picture expected;
    u32 format;
    u32 fileFormat;
};

// Packs each 4 decoded bytes little-endian, so the bytes B, G, R, A become 0xAARRGGBB as in
// Picture; the i + 3 bound drops a trailing partial pixel, and alpha is cast to u32 before its
// shift because a u8 promotes to int.
std::vector<u32> PixelsOf(const DecodedImage& image)
{
    std::vector<u32> out;
    for (size_t i = 0; i + 3 < image.bgra.size(); i += 4)
        out.push_back(image.bgra[i] | image.bgra[i + 1] << 8 | image.bgra[i + 2] << 16 |
                      static_cast<u32>(image.bgra[i + 3]) << 24);
    return out;
}

// Builds a BmpLayout; masks are copied in the order r, g, b, a, so callers pass at most four, and
// an empty list leaves them zero for WriteBmp to fill in for plain 16 and 32-bit files.
BmpLayout Bmp(u32 bits, u32 header = 40, u32 compression = 0, std::vector<u32> masks = {}, bool topDown = false)
{
    BmpLayout s;
    s.bitCount = bits;
    s.headerSize = header;
    s.compression = compression;
    std::copy(masks.begin(), masks.end(), s.masks);
    s.topDown = topDown;
    return s;
}

// Builds a TgaLayout; the descriptor and mapFirst go straight into the header, and the entry width
// is written only when the file carries a map.
TgaLayout Tga(u8 type, u8 depth, u8 descriptor = 0, u8 mapEntryBits = 24, u16 mapFirst = 0)
{
    TgaLayout s;
    s.type = type;
    s.depth = depth;
    s.descriptor = descriptor;
    s.mapEntryBits = mapEntryBits;
    s.mapFirst = mapFirst;
    return s;
}

// Every kind of BMP and TGA the reader takes, 5 x 3 so that rows need padding.
std::vector<Fixture> BmpTgaFixtures()
{
    // two holds only black and red, which fits a 1-bit palette; eight holds all eight colours;
    // clear makes every other pixel transparent.
    const Picture two = Colours(5, 3, 2), eight = Colours(5, 3), clear = Colours(5, 3, 8, true);
    const Picture grey = Greys(5, 3), greyAlpha = Greys(5, 3, true);
    const std::vector<u32> m565 = {0xF800, 0x07E0, 0x001F}, m1555 = {0x7C00, 0x03E0, 0x001F, 0x8000};
    const std::vector<u32> argb = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, xrgb = {0xFF0000, 0xFF00, 0xFF};
    TgaLayout withIdAndMap = Tga(2, 24);
    withIdAndMap.id = "fixture";
    withIdAndMap.mapWithTrueColour = true;
    const u32 B = plat::IMAGE_FILE_BMP, T = plat::IMAGE_FILE_TGA;
    // A 24-bit row of 5 pixels is 15 bytes in a 16-byte stride, so padding is exercised; files
    // with no source of alpha expect Opaque(clear).
    return {
        {"bmp 1-bit", WriteBmp(Bmp(1), two), two, 41, B},
        {"bmp 4-bit", WriteBmp(Bmp(4), eight), eight, 41, B},
        {"bmp 8-bit top-down", WriteBmp(Bmp(8, 40, 0, {}, true), eight), eight, 41, B},
        {"bmp 8-bit core header", WriteBmp(Bmp(8, 12), eight), eight, 41, B},
        {"bmp 16-bit 555", WriteBmp(Bmp(16), eight), eight, 24, B},
        {"bmp 16-bit 565 fields", WriteBmp(Bmp(16, 40, 3, m565), eight), eight, 23, B},
        {"bmp 16-bit 1555 v5", WriteBmp(Bmp(16, 124, 3, m1555), clear), clear, 25, B},
        {"bmp 24-bit", WriteBmp(Bmp(24), eight), eight, 20, B},
        {"bmp 24-bit top-down", WriteBmp(Bmp(24, 40, 0, {}, true), eight), eight, 20, B},
        {"bmp 32-bit ignores alpha", WriteBmp(Bmp(32), clear), Opaque(clear), 22, B},
        {"bmp 32-bit fields", WriteBmp(Bmp(32, 40, 3, xrgb), eight), eight, 22, B},
        {"bmp 32-bit v4 alpha", WriteBmp(Bmp(32, 108, 3, argb), clear), clear, 21, B},
        {"tga mapped", WriteTga(Tga(1, 8), eight), eight, 41, T},
        {"tga mapped rle top, 32-bit map from 3", WriteTga(Tga(9, 8, 0x28, 32, 3), clear), clear, 41, T},
        {"tga 15-bit", WriteTga(Tga(2, 15), eight), eight, 24, T},
        {"tga 16-bit alpha bit", WriteTga(Tga(2, 16, 1), clear), clear, 25, T},
        {"tga 16-bit no alpha bit", WriteTga(Tga(2, 16, 0), clear), Opaque(clear), 24, T},
        {"tga 24-bit top", WriteTga(Tga(2, 24, 0x20), eight), eight, 20, T},
        {"tga 32-bit", WriteTga(Tga(2, 32, 8), clear), clear, 21, T},
        {"tga 32-bit right-to-left", WriteTga(Tga(2, 32, 0x18), clear), clear, 21, T},
        {"tga id and unused map", WriteTga(withIdAndMap, eight), eight, 20, T},
        {"tga grey", WriteTga(Tga(3, 8), grey), grey, 50, T},
        {"tga grey alpha", WriteTga(Tga(3, 16, 8), greyAlpha), greyAlpha, 51, T},
        {"tga rle 24-bit", WriteTga(Tga(10, 24), eight), eight, 20, T},
        {"tga rle 32-bit top right", WriteTga(Tga(10, 32, 0x38), clear), clear, 21, T},
        {"tga rle 32-bit top", WriteTga(Tga(10, 32, 0x28), clear), clear, 21, T},
        {"tga rle grey", WriteTga(Tga(11, 8), grey), grey, 50, T},
    };
}

// Both entry points must agree on size and format, so a change made to only one of them fails
// here.
void ExpectDecodes(const Fixture& f)
{
    SCOPED_TRACE(f.name);
    ImageInfo info{};
    ASSERT_TRUE(plat::GetImageInfoFromMemory(f.file.data(), f.file.size(), &info));
    EXPECT_EQ(info.width, f.expected.w);
    EXPECT_EQ(info.height, f.expected.h);
    EXPECT_EQ(info.depth, 1u);
    EXPECT_EQ(info.mipLevels, 1u);
    EXPECT_EQ(info.format, f.format);
    EXPECT_EQ(info.resourceType, 3u);
    EXPECT_EQ(info.imageFileFormat, f.fileFormat);

    DecodedImage image;
    ASSERT_TRUE(plat::DecodeImageFromMemory(f.file.data(), f.file.size(), &image));
    EXPECT_EQ(image.width, f.expected.w);
    EXPECT_EQ(image.height, f.expected.h);
    EXPECT_EQ(image.info.format, f.format);
    EXPECT_EQ(PixelsOf(image), f.expected.px);
}

TEST(ImageDecode, EveryBmpAndTgaKind)
{
    for (const Fixture& f : BmpTgaFixtures())
        ExpectDecodes(f);
}

// Single pixels whose channels are not 0 or 255, to pin down bit widths and expansion.
TEST(ImageDecode, PixelConversion)
{
    struct Case {
        const char* name;
        Bytes file;
        u32 bgra;  // as 0xAARRGGBB
    };
    // Pads the pixel's bytes out to one 4-byte row and writes a 1 x 1 file with no palette.
    auto bmpPixel = [](BmpLayout s, Bytes raw) {
        raw.resize(4, 0);
        return WriteBmpFile(s, 1, 1, {}, raw);
    };
    auto tgaPixel = [](TgaLayout s, Bytes raw) { return WriteTgaFile(s, 1, 1, 0, {}, raw); };
    // The 555 bytes {0x10, 0x42} read as 0x4210, which is 16 in each 5-bit channel, and the
    // expected 0x84 equals 16 << 3 | 16 >> 2; in the 565 case green is 32 of 6 bits, and 32 << 2 |
    // 32 >> 4 gives 0x82. Plain 32-bit drops the 0x44 alpha, while the 56-byte header with an
    // alpha mask keeps it.
    const Case cases[] = {
        {"bmp 555 mid grey", bmpPixel(Bmp(16), {0x10, 0x42}), 0xFF848484},
        {"bmp 565 mid", bmpPixel(Bmp(16, 40, 3, {0xF800, 0x07E0, 0x001F}), {0x10, 0x84}), 0xFF848284},
        {"bmp 1555 clear white", bmpPixel(Bmp(16, 124, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}), {0xFF, 0x7F}), 0x00FFFFFF},
        {"bmp 1555 opaque black", bmpPixel(Bmp(16, 124, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}), {0x00, 0x80}),
         0xFF000000},
        {"bmp 24", bmpPixel(Bmp(24), {0x11, 0x22, 0x33}), 0xFF332211},
        {"bmp 32 plain", bmpPixel(Bmp(32), {0x11, 0x22, 0x33, 0x44}), 0xFF332211},
        {"bmp 32 alpha field", bmpPixel(Bmp(32, 56, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}), {0x11, 0x22, 0x33, 0x44}),
         0x44332211},
        {"tga 15 top bit ignored", tgaPixel(Tga(2, 15), {0x10, 0xC2}), 0xFF848484},
        {"tga 16 alpha bit clear", tgaPixel(Tga(2, 16, 1), {0x10, 0x42}), 0x00848484},
        {"tga 16 alpha bit set", tgaPixel(Tga(2, 16, 1), {0x10, 0xC2}), 0xFF848484},
        {"tga 24", tgaPixel(Tga(2, 24), {0x11, 0x22, 0x33}), 0xFF332211},
        {"tga 32", tgaPixel(Tga(2, 32, 8), {0x11, 0x22, 0x33, 0x44}), 0x44332211},
        {"tga grey", tgaPixel(Tga(3, 8), {0x80}), 0xFF808080},
        {"tga grey alpha", tgaPixel(Tga(3, 16), {0x80, 0x40}), 0x40808080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        ASSERT_TRUE(plat::DecodeImageFromMemory(c.file.data(), c.file.size(), &image));
        EXPECT_EQ(PixelsOf(image), std::vector<u32>{c.bgra});
    }
}

TEST(ImageDecode, PaletteValuesOutsideTheMapAreBlack)
{
    // Two BMP palette entries; pixel values 0, 1 and 5.
    BmpLayout s = Bmp(8);
    // Only two palette entries are declared, so the index 5 has no colour.
    s.colorsUsed = 2;
    const Bytes bmp = WriteBmpFile(s, 3, 1, {0xFF0000FFu, 0xFF00FF00u}, {0, 1, 5, 0});
    // A TGA map of two entries starting at value 3; pixel values 3, 4 and 2.
    TgaLayout t = Tga(1, 8, 0, 24, 3);
    Bytes map;
    PutTgaColour(map, 0xFF0000FFu, 24);
    PutTgaColour(map, 0xFF00FF00u, 24);
    const Bytes tga = WriteTgaFile(t, 3, 1, 2, map, {3, 4, 2});
    // Both files must turn the value with no entry, 5 in the BMP and 2 below the TGA map start of
    // 3, into opaque black.
    for (const Bytes* file : {&bmp, &tga}) {
        DecodedImage image;
        ASSERT_TRUE(plat::DecodeImageFromMemory(file->data(), file->size(), &image));
        EXPECT_EQ(PixelsOf(image), (std::vector<u32>{0xFF0000FFu, 0xFF00FF00u, 0xFF000000u}));
    }
}

TEST(ImageDecode, BmpSizesThatLieButDoNotMatter)
{
    Bytes file = WriteBmp(Bmp(24), Colours(5, 3));
    Patch32(file, 2, 0xFFFFFFFF);   // file size
    Patch32(file, 34, 0xFFFFFFFF);  // image size
    // The 5-pixel 24-bit stride is 16 bytes for 15 bytes of pixels, and the last row in file order
    // is the picture's top row, so no pixel byte is lost.
    file.pop_back();                // the last row's padding
    DecodedImage image;
    ASSERT_TRUE(plat::DecodeImageFromMemory(file.data(), file.size(), &image));
    EXPECT_EQ(PixelsOf(image), Colours(5, 3).px);
}

// A header field overwritten with a little-endian value of `bytes` bytes.
struct Patch {
    const char* name;
    size_t at;
    u32 value;
    int bytes;
};

// Patches a fresh copy of the good file for each case and requires both entry points to reject it.
template <size_t N>
void ExpectPatchesFail(const Bytes& good, const Patch (&patches)[N])
{
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.name);
        Bytes file = good;
        for (int i = 0; i < p.bytes; ++i)
            file[p.at + i] = static_cast<u8>(p.value >> (8 * i));
        ImageInfo info{};
        DecodedImage image;
        EXPECT_FALSE(plat::GetImageInfoFromMemory(file.data(), file.size(), &info));
        EXPECT_FALSE(plat::DecodeImageFromMemory(file.data(), file.size(), &image));
    }
}

TEST(ImageDecode, DamagedBmpHeadersFail)
{
    const Bytes good = WriteBmp(Bmp(24), Colours(4, 2));
    // Offsets follow WriteBmpFile: 10 pixel offset, 14 header size, 18 width, 22 height, 26
    // planes, 28 bit count, 30 compression. A width of 16385 is one past the 16384 that the huge
    // cases use.
    const Patch patches[] = {
        {"pixel offset past the end", 10, 1000, 4},
        {"pixel offset inside the header", 10, 20, 4},
        {"header size 64", 14, 64, 4},
        {"header size 0", 14, 0, 4},
        {"width 0", 18, 0, 4},
        {"negative width", 18, 0xFFFFFFFF, 4},
        {"width over the limit", 18, 16385, 4},
        {"height 0", 22, 0, 4},
        {"most negative height", 22, 0x80000000, 4},
        {"two planes", 26, 2, 2},
        {"12 bits", 28, 12, 2},
        {"run-length compression", 30, 1, 4},
        {"bit fields on 24 bits", 30, 3, 4},
        {"unknown compression", 30, 7, 4},
    };
    ExpectPatchesFail(good, patches);
    // Bit fields of a layout without a format of its own, and a 16-bit core header.
    Bytes bgr555 = WriteBmp(Bmp(16, 40, 3, {0x001F, 0x03E0, 0x7C00}), Colours(2, 2));
    Bytes core16 = WriteBmpFile(Bmp(16, 12), 1, 1, {}, Bytes(4, 0));
    // A huge 1-bit picture whose rows are not there.
    Bytes huge = WriteBmpFile(Bmp(1), 16384, 16384, {0xFF000000u, 0xFFFFFFFFu}, Bytes(64, 0));
    // bgr555 puts blue in the high bits, the reverse of 555. A 16384-pixel 1-bit row takes 2048
    // bytes, so huge would need 32 MiB of rows but carries 64 bytes; the info call alone must
    // already fail for all three.
    for (const Bytes* file : {&bgr555, &core16, &huge}) {
        ImageInfo info{};
        EXPECT_FALSE(plat::GetImageInfoFromMemory(file->data(), file->size(), &info));
    }
}

TEST(ImageDecode, DamagedTgaHeadersFail)
{
    const Bytes good = WriteTga(Tga(2, 24), Colours(4, 2));
    // Offsets follow WriteTgaFile: 0 id length, 1 map type, 2 image type, 12 width, 14 height, 16
    // depth, 17 descriptor. Type 1 fails because the good file has no map, and type 3 because the
    // grey would have 24 bits.
    const Patch patches[] = {
        {"map type 2", 1, 2, 1},
        {"type 0", 2, 0, 1},
        {"type 4", 2, 4, 1},
        {"type 32", 2, 32, 1},
        {"mapped without a map", 2, 1, 1},
        {"grey of 24 bits", 2, 3, 1},
        {"width 0", 12, 0, 2},
        {"height 0", 14, 0, 2},
        {"width over the limit", 12, 16385, 2},
        {"12 bits", 16, 12, 1},
        {"interleaved rows", 17, 0x40, 1},
        {"id longer than the file", 0, 255, 1},
    };
    ExpectPatchesFail(good, patches);

    // These headers stay valid, so only the decode is checked: the last pixel byte or run byte is
    // missing, the map entry width at offset 7 becomes 12, or the low byte of the map length at
    // offset 5 becomes 255 so the map runs past the file.
    Bytes truncatedRaw = good;
    truncatedRaw.pop_back();
    Bytes truncatedRuns = WriteTga(Tga(10, 24), Colours(4, 2));
    truncatedRuns.pop_back();
    Bytes badMapEntry = WriteTga(Tga(1, 8), Colours(4, 2));
    badMapEntry[7] = 12;
    Bytes mapPastEnd = WriteTga(Tga(1, 8), Colours(4, 2));
    mapPastEnd[5] = 0xFF;
    // 16384 x 16384 pixels cannot come out of a few bytes of runs.
    Bytes hugeRuns = WriteTgaFile(Tga(10, 32), 16384, 16384, 0, {}, {0xFF, 1, 2, 3, 4});
    // In hugeRuns the single packet 0xFF repeats one pixel 128 times, far short of 16384 x 16384.
    for (const Bytes* file : {&truncatedRaw, &truncatedRuns, &badMapEntry, &mapPastEnd, &hugeRuns}) {
        DecodedImage image;
        EXPECT_FALSE(plat::DecodeImageFromMemory(file->data(), file->size(), &image));
    }
}

TEST(ImageDecode, FailureLeavesTheOutputAlone)
{
    // Sets fields that a successful decode would overwrite, then checks that junk, null data with
    // a size, and a zero size all leave them as they were.
    DecodedImage image;
    image.width = 7;
    image.bgra = {1, 2, 3};
    const u8 junk[] = {0, 0, 0, 0};
    EXPECT_FALSE(plat::DecodeImageFromMemory(junk, sizeof junk, &image));
    EXPECT_FALSE(plat::DecodeImageFromMemory(nullptr, 100, &image));
    EXPECT_FALSE(plat::DecodeImageFromMemory(junk, 0, &image));
    EXPECT_EQ(image.width, 7u);
    EXPECT_EQ(image.bgra.size(), 3u);
}

TEST(ImageInfo, PngFormatFollowsTheHeader)
{
    // Only the chunk names matter, because PngHeaderOnly writes no image data; a palette keeps the
    // same format with or without tRNS.
    struct Case {
        u8 depth, colourType;
        std::vector<std::string> chunks;
        u32 format;
    };
    const Case cases[] = {
        {8, 0, {}, 50},       {16, 0, {}, 81}, {8, 0, {"tRNS"}, 51}, {8, 2, {}, 20},
        {8, 2, {"tRNS"}, 21}, {16, 2, {}, 36}, {8, 3, {"PLTE"}, 41}, {8, 3, {"PLTE", "tRNS"}, 41},
        {8, 4, {}, 51},       {8, 6, {}, 21},  {16, 6, {}, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.depth) << "-bit type " << int(c.colourType));
        const Bytes png = PngHeaderOnly(3, 2, c.depth, c.colourType, c.chunks);
        ImageInfo info{};
        ASSERT_TRUE(plat::GetImageInfoFromMemory(png.data(), png.size(), &info));
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.width, 3u);
        EXPECT_EQ(info.height, 2u);
        EXPECT_EQ(info.imageFileFormat, u32{plat::IMAGE_FILE_PNG});
    }
    // 16385 columns are rejected, just as in the BMP and TGA width cases.
    const Bytes tooWide = PngHeaderOnly(16385, 1, 8, 2, {});
    ImageInfo info{};
    EXPECT_FALSE(plat::GetImageInfoFromMemory(tooWide.data(), tooWide.size(), &info));
}

#ifdef HAVE_STB_WRITE
// Sink for the stb *_to_func writers: appends each block they emit to the Bytes passed as context.
void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<u8*>(data), static_cast<u8*>(data) + size);
}

// RGBA bytes of a picture, as the writer takes them.
Bytes Rgba(const Picture& p, int channels)
{
    // Channels 1 and 2 take red as the grey value, which suits Greys pictures whose r, g and b are
    // equal; 3 and 4 take RGB; 2 and 4 add alpha.
    Bytes out;
    for (u32 c : p.px) {
        const u8 rgba[4] = {Chan(c, 16), Chan(c, 8), Chan(c, 0), Chan(c, 24)};
        if (channels == 1 || channels == 2)
            out.push_back(rgba[0]);
        else
            out.insert(out.end(), rgba, rgba + 3);
        if (channels == 2 || channels == 4)
            out.push_back(rgba[3]);
    }
    return out;
}

// Row stride is w * channels, since Rgba leaves no padding.
Bytes WritePng(const Picture& p, int channels)
{
    Bytes out;
    const Bytes rgba = Rgba(p, channels);
    stbi_write_png_to_func(AppendBytes, &out, p.w, p.h, channels, rgba.data(), p.w * channels);
    return out;
}

std::vector<Fixture> PngJpegFixtures()
{
    const Picture clear = Colours(5, 3, 8, true), grey = Greys(5, 3), greyAlpha = Greys(5, 3, true);
    // Four flat 8 x 8 blocks survive JPEG almost unchanged.
    Picture blocks{16, 16, {}};
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 16; ++x)
            blocks.px.push_back(y < 8 ? (x < 8 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 8 ? 0xFF0000FFu : 0xFFFFFFFFu));
    Bytes jpeg;
    const Bytes rgb = Rgba(blocks, 3);
    // Even at quality 100, the check below allows each byte to differ by 8.
    stbi_write_jpg_to_func(AppendBytes, &jpeg, 16, 16, 3, rgb.data(), 100);
    const u32 P = plat::IMAGE_FILE_PNG;
    return {
        {"png rgba", WritePng(clear, 4), clear, 21, P},   {"png rgb", WritePng(clear, 3), Opaque(clear), 20, P},
        {"png grey", WritePng(grey, 1), grey, 50, P},     {"png grey alpha", WritePng(greyAlpha, 2), greyAlpha, 51, P},
        {"jpeg", jpeg, blocks, 20, plat::IMAGE_FILE_JPG},
    };
}

TEST(ImageDecode, PngAndJpeg)
{
    // PNG is lossless and checked exactly; the JPEG is checked by format, size and a per-byte
    // tolerance.
    for (const Fixture& f : PngJpegFixtures()) {
        if (f.fileFormat == plat::IMAGE_FILE_PNG) {
            ExpectDecodes(f);
            continue;
        }
        DecodedImage image;
        ASSERT_TRUE(plat::DecodeImageFromMemory(f.file.data(), f.file.size(), &image));
        EXPECT_EQ(image.info.format, f.format);
        EXPECT_EQ(image.info.imageFileFormat, f.fileFormat);
        ASSERT_EQ(image.bgra.size(), f.expected.px.size() * 4);
        for (size_t i = 0; i < image.bgra.size(); ++i)
            EXPECT_NEAR(image.bgra[i], Chan(f.expected.px[i / 4], static_cast<int>(i % 4) * 8), 8) << "byte " << i;
    }
}

// Another writer's TGAs and BMPs (run-length TGA, grey with alpha, 32-bit BMP fields).
TEST(ImageDecode, AgreesWithAnotherWriter)
{
    const Picture clear = Colours(5, 3, 8, true), greyAlpha = Greys(5, 3, true);
    // stbi_write_tga_with_rle is a global switch, so each pass sets it before writing.
    for (int rle : {0, 1}) {
        stbi_write_tga_with_rle = rle;
        for (int channels : {2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << "tga rle " << rle << " channels " << channels);
            const Picture& p = channels == 2 ? greyAlpha : clear;
            Bytes file;
            const Bytes rgba = Rgba(p, channels);
            stbi_write_tga_to_func(AppendBytes, &file, p.w, p.h, channels, rgba.data());
            DecodedImage image;
            ASSERT_TRUE(plat::DecodeImageFromMemory(file.data(), file.size(), &image));
            // Three channels carry no alpha, so the expected picture is made opaque.
            EXPECT_EQ(PixelsOf(image), channels == 3 ? Opaque(p).px : p.px);
        }
    }
    stbi_write_tga_with_rle = 1;
    Bytes bmp;
    const Bytes rgb = Rgba(clear, 3);
    // The BMP is written with 3 channels, so the decode must come out opaque.
    stbi_write_bmp_to_func(AppendBytes, &bmp, clear.w, clear.h, 3, rgb.data());
    DecodedImage image;
    ASSERT_TRUE(plat::DecodeImageFromMemory(bmp.data(), bmp.size(), &image));
    EXPECT_EQ(PixelsOf(image), Opaque(clear).px);
}
#endif

// Damaged files of every kind: each prefix and random byte changes must fail or give a
// consistent image, never crash (the sanitizer build runs this).
TEST(ImageDecode, PrefixesAndMutationsAreSafe)
{
    // PNG and JPEG fixtures join only when the stb writer exists.
    std::vector<Fixture> fixtures = BmpTgaFixtures();
#ifdef HAVE_STB_WRITE
    for (Fixture& f : PngJpegFixtures())
        fixtures.push_back(std::move(f));
#endif
    // A successful decode must come with successful info and a buffer of width x height x 4 bytes;
    // the product is taken in size_t so that large sizes cannot wrap in u32.
    auto check = [](const Bytes& file) {
        DecodedImage image;
        ImageInfo info{};
        const bool hasInfo = plat::GetImageInfoFromMemory(file.data(), file.size(), &info);
        if (plat::DecodeImageFromMemory(file.data(), file.size(), &image)) {
            EXPECT_TRUE(hasInfo);
            EXPECT_EQ(image.bgra.size(), size_t{image.width} * image.height * 4);
            EXPECT_EQ(image.info.width, image.width);
        }
    };
    // A fixed seed makes a failing mutation come back on every run.
    std::mt19937 random(12345);
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        // Every strict prefix, from empty up to one byte short.
        for (size_t n = 0; n < f.file.size(); ++n)
            check(Bytes(f.file.begin(), f.file.begin() + n));
        for (int round = 0; round < 300; ++round) {
            Bytes file = f.file;
            // Changes one to four bytes, drawing both position and value from the same generator.
            const int changes = 1 + random() % 4;
            for (int i = 0; i < changes; ++i)
                file[random() % file.size()] = static_cast<u8>(random());
            check(file);
        }
    }
}

}  // namespace
