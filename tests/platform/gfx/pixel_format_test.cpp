// Row conversions between the stored formats and 32-bit B, G, R, A.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/d3d_constants.h"
#include "platform/gfx/pixel_format.h"

namespace plat {
namespace {

// Converts one stored pixel. Its bytes go in as a little-endian u32 lays them out, and the B, G,
// R, A result reads back as 0xAARRGGBB.
u32 To32(u32 format, u32 stored)
{
    u8 src[4];
    std::memcpy(src, &stored, 4);
    u8 dst[4];
    RowToBgra8(format, src, dst, 1);
    u32 v;
    std::memcpy(&v, dst, 4);
    return v;
}

u32 From32(u32 format, u32 argb)
{
    u8 src[4];
    std::memcpy(src, &argb, 4);
    // dst is zeroed and only BytesPerPixel bytes are copied out, so a 16-bit result has a zero
    // upper half.
    u8 dst[4] = {};
    RowFromBgra8(format, src, dst, 1);
    u32 v = 0;
    std::memcpy(&v, dst, BytesPerPixel(format));
    return v;
}

// Worked example for R5G6B5: 0xFF >> 3 = 31, 0x80 >> 2 = 32 and 0x40 >> 3 = 8 pack to 11111 100000
// 01000, which is 0xFC08. A1R5G5B5 keeps alpha's top bit and five bits of green (16), giving
// 0xFE08.
TEST(PixelFormatTest, ConvertsBetweenStoredAnd32Bit)
{
    const struct {
        u32 format, argb, stored;
    } cases[] = {
        {D3DFMT_A4R4G4B4, 0x80FF8040u, 0x8F84},  // top four bits of each field
        {D3DFMT_R5G6B5, 0x80FF8040u, 0xFC08},
        {D3DFMT_A1R5G5B5, 0x80FF8040u, 0xFE08},
        {D3DFMT_X8R8G8B8, 0x12345678u, 0x12345678u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(From32(c.format, c.argb), c.stored) << c.format;

    // Widening repeats the top bits into the low ones, so the nibble 8 becomes 0x88. In R5G6B5,
    // green 32 becomes 0x82 (128 | 2) and blue 8 becomes 0x42. Formats without alpha read as alpha
    // 0xFF.
    EXPECT_EQ(To32(D3DFMT_A4R4G4B4, 0x8F84), 0x88FF8844u);
    EXPECT_EQ(To32(D3DFMT_X4R4G4B4, 0x0F84), 0xFFFF8844u);
    EXPECT_EQ(To32(D3DFMT_R5G6B5, 0xFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(To32(D3DFMT_R5G6B5, 0xFC08), 0xFFFF8242u);
    EXPECT_EQ(To32(D3DFMT_X8R8G8B8, 0x00123456), 0xFF123456u);
    EXPECT_EQ(To32(D3DFMT_A1R5G5B5, 0x7FFF), 0x00FFFFFFu);
}

}  // namespace
}  // namespace plat

#include "platform/gfx/fvf.h"

namespace plat {
namespace {

// Offsets are bytes from the vertex start, with -1 when an element is absent. For 0x25C, position
// (12) plus four blend weights (16) put the normal at 28. The normal's 12 bytes put diffuse at 40,
// and two 8-byte coordinate sets end the vertex at 60.
TEST(FvfTest, LayoutsOfTheEngineFormats)
{
    const struct {
        u32 fvf, size;
        i32 blend, normal, diffuse;
        u32 blendCount, texCount;
    } cases[] = {
        {0x25C, 60, 12, 28, 40, 4, 2},                                 // XYZB4 | NORMAL | DIFFUSE | TEX2, model meshes
        {0x144, 28, -1, -1, 16, 0, 1},                                 // XYZRHW | DIFFUSE | TEX1, screen quads
        {0x142, 24, -1, -1, 12, 0, 1},                                 // XYZ | DIFFUSE | TEX1, clip-space quads
        {0x112, 32, -1, 12, -1, 0, 1}, {0x006, 16, 12, -1, -1, 1, 0},  // XYZB1
    };
    for (const auto& c : cases) {
        VertexLayout l;
        ASSERT_TRUE(DescribeFvf(c.fvf, &l)) << c.fvf;
        EXPECT_EQ(l.size, c.size) << c.fvf;
        EXPECT_EQ(l.blend, c.blend) << c.fvf;
        EXPECT_EQ(l.blendCount, c.blendCount) << c.fvf;
        EXPECT_EQ(l.normal, c.normal) << c.fvf;
        EXPECT_EQ(l.diffuse, c.diffuse) << c.fvf;
        EXPECT_EQ(l.texCount, c.texCount) << c.fvf;
    }
    VertexLayout l;
    EXPECT_FALSE(DescribeFvf(0x40, &l));             // no position
    EXPECT_FALSE(DescribeFvf(0x142 | 0x30000, &l));  // other coordinate sizes
}

}  // namespace
}  // namespace plat
