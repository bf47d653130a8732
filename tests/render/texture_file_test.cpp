/*
 * Loads pictures from memory with CreateTextureFromFileInMemoryEx and checks the textures it
 * builds. It covers default sizes rounded to powers of two, or kept when asked, formats taken from
 * the file or requested, the point, triangle, box and none filters, the device's size limit, and
 * refusal of data that is not a whole picture. Pictures are written as 32-bit TGA or 24-bit BMP
 * bytes. Load releases the previous texture before each call, and TearDown releases the last one.
 */
#include "app/graphics.h"
#include "platform/gfx/texture_file.h"
#include "platform/image_writers.h"
#include "render/render_fixture.h"

namespace {

using imagetest::Bytes;
using imagetest::Picture;

Bytes Tga32(const Picture& p)
{
    imagetest::TgaSpec spec;
    spec.depth = 32;
    spec.descriptor = 0x28;  // top row first, 8 alpha bits
    return imagetest::WriteTga(spec, p);
}

Bytes Bmp24(const Picture& p) { return imagetest::WriteBmp({}, p); }

// A picture of one colour left of `split` and another from it on.
Picture Halves(u32 w, u32 h, u32 split, u32 left, u32 right)
{
    Picture p{w, h, {}};
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x)
            p.px.push_back(x < split ? left : right);
    return p;
}

class TextureFileTest : public RenderTest {
protected:
    HRESULT Load(const Bytes& file, u32 width, u32 height, u32 format, u32 filter, plat::ImageInfo* info = nullptr,
                 u32 pool = D3DPOOL_MANAGED)
    {
        // Releasing first means a failed load leaves texture null rather than holding the previous
        // result.
        plat::SafeRelease(texture);
        return plat::CreateTextureFromFileInMemoryEx(g_Device, file.data(), static_cast<u32>(file.size()), width,
                                                     height, 0, format, pool, filter, info, &texture);
    }
    D3DSURFACE_DESC Desc()
    {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        return desc;
    }
    void TearDown() override
    {
        plat::SafeRelease(texture);
        RenderTest::TearDown();
    }
    plat::Texture* texture = nullptr;
};

TEST_F(TextureFileTest, DefaultSizesRoundUpToPowersOfTwoAndInfoDescribesTheFile)
{
    plat::ImageInfo info{};
    // 20 x 10 rounds up to 32 x 16, while info keeps the file's own 20 x 10, its 24-bit format and
    // its file type.
    ASSERT_EQ(Load(Bmp24(imagetest::Colours(20, 10)), D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_DEFAULT, &info),
              S_OK);
    EXPECT_EQ(Desc().Width, 32u);
    EXPECT_EQ(Desc().Height, 16u);
    EXPECT_EQ(Desc().Format, static_cast<u32>(D3DFMT_X8R8G8B8));  // 24-bit files have no texture format of their own
    EXPECT_EQ(Desc().Pool, static_cast<u32>(D3DPOOL_MANAGED));
    EXPECT_EQ(info.width, 20u);
    EXPECT_EQ(info.height, 10u);
    EXPECT_EQ(info.format, static_cast<u32>(D3DFMT_R8G8B8));
    EXPECT_EQ(info.imageFileFormat, static_cast<u32>(plat::IMAGE_FILE_BMP));

    // D3DX_DEFAULT_NONPOW2 keeps the image's width of 20, while an explicit height of 12 is used
    // as given.
    ASSERT_EQ(Load(Bmp24(imagetest::Colours(20, 10)), D3DX_DEFAULT_NONPOW2, 12, D3DFMT_UNKNOWN, D3DX_DEFAULT), S_OK);
    EXPECT_EQ(Desc().Width, 20u);
    EXPECT_EQ(Desc().Height, 12u);
}

TEST_F(TextureFileTest, PowerOfTwoImagesArriveTexelForTexel)
{
    const Picture p = imagetest::Colours(8, 4, 8, true);
    // At 8 x 4 nothing needs scaling, so even with the triangle filter and dithering each texel
    // equals its pixel.
    ASSERT_EQ(Load(Tga32(p), D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER),
              S_OK);
    EXPECT_EQ(Desc().Format, static_cast<u32>(D3DFMT_A8R8G8B8));
    EXPECT_EQ(Pixels(texture), p.px);
}

TEST_F(TextureFileTest, FiltersScaleToTheTextureSize)
{
    // Point: each texel takes the source pixel under its centre.
    const Picture two = Halves(2, 1, 1, 0xFFFF0000, 0xFF0000FF);
    // Doubling 2 to 4 puts texel centres 0.5, 1.5, 2.5 and 3.5 over source 0.25, 0.75, 1.25 and
    // 1.75, giving red, red, blue, blue.
    ASSERT_EQ(Load(Tga32(two), 4, 1, D3DFMT_A8R8G8B8, D3DX_FILTER_POINT), S_OK);
    EXPECT_EQ(Pixels(texture), (std::vector<u32>{0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF}));

    // Triangle: a plain colour stays plain, and the edges keep the colours at the edges.
    const Picture six = Halves(6, 3, 3, 0xFFFF0000, 0xFF0000FF);
    // 6 x 3 rounds up to 8 x 4. Only the first and last columns are checked, since blended texels
    // lie between them.
    ASSERT_EQ(Load(Tga32(six), D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_DEFAULT), S_OK);
    ASSERT_EQ(Desc().Width, 8u);
    ASSERT_EQ(Desc().Height, 4u);
    const std::vector<u32> px = Pixels(texture);
    for (u32 y = 0; y < 4; ++y) {
        EXPECT_EQ(px[y * 8], 0xFFFF0000u);
        EXPECT_EQ(px[y * 8 + 7], 0xFF0000FFu);
    }
    // A split of 3 equals the width, so the 3 x 5 picture is all one colour and every texel of its
    // 4 x 8 texture must match it.
    ASSERT_EQ(Load(Tga32(Halves(3, 5, 3, 0xFF204060, 0)), D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_DEFAULT),
              S_OK);
    EXPECT_EQ(Pixels(texture), std::vector<u32>(4 * 8, 0xFF204060));

    // Box, shrinking by two: the mean of each pair.
    ASSERT_EQ(Load(Tga32(Halves(4, 1, 1, 0xFF000000, 0xFF808080)), 2, 1, D3DFMT_A8R8G8B8, D3DX_FILTER_BOX), S_OK);
    EXPECT_EQ(Pixels(texture), (std::vector<u32>{0xFF404040, 0xFF808080}));

    // None: the image unscaled at the top left, the rest transparent black.
    const Picture three = imagetest::Colours(3, 3);
    // 3 x 3 rounds to 4 x 4. Texel i, at column i % 4 and row i / 4, holds pixel row × 3 + column
    // when both are under 3.
    ASSERT_EQ(Load(Tga32(three), D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_FILTER_NONE), S_OK);
    const std::vector<u32> none = Pixels(texture);
    for (u32 i = 0; i < 16; ++i)
        EXPECT_EQ(none[i], (i % 4 < 3 && i / 4 < 3) ? three.px[(i / 4) * 3 + i % 4] : 0u) << i;
}

TEST_F(TextureFileTest, FormatsAskedForAndTheDevicesLimit)
{
    // Asking for A4R4G4B4 keeps the top nibbles of 0x80FF8040, giving 0x8F84. R5G6B5 below gives
    // 0xFC08 and drops the alpha.
    ASSERT_EQ(Load(Tga32(Halves(2, 2, 2, 0x80FF8040, 0)), D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_A4R4G4B4, D3DX_DEFAULT),
              S_OK);
    EXPECT_EQ(Pixels(texture), std::vector<u32>(4, 0x8F84));
    ASSERT_EQ(Load(Tga32(Halves(2, 2, 2, 0x80FF8040, 0)), D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_R5G6B5, D3DX_DEFAULT),
              S_OK);
    EXPECT_EQ(Pixels(texture), std::vector<u32>(4, 0xFC08));
    // A format the device cannot store is refused (the caller may retry with the file's own).
    EXPECT_NE(Load(Tga32(Halves(2, 2, 2, 0x80FF8040, 0)), D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_R8G8B8, D3DX_DEFAULT),
              S_OK);
    EXPECT_EQ(texture, nullptr);
    // The same picture is refused with D3DERR_INVALIDCALL when the default pool is asked for.
    EXPECT_EQ(Load(Tga32(Halves(2, 2, 2, 0x80FF8040, 0)), D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_A8R8G8B8, D3DX_DEFAULT,
                   nullptr, D3DPOOL_DEFAULT),
              D3DERR_INVALIDCALL);

    plat::RecordingOptions small;
    small.maxTextureSize = 16;
    // With a size limit of 16, a 40 x 20 picture that would round up to 64 x 32 is held to 16 in
    // both directions.
    UseDevice(16, 12, small);
    ASSERT_EQ(Load(Bmp24(imagetest::Colours(40, 20)), D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_DEFAULT), S_OK);
    EXPECT_EQ(Desc().Width, 16u);
    EXPECT_EQ(Desc().Height, 16u);
}

TEST_F(TextureFileTest, DataThatIsNotACompleteImageIsRefused)
{
    Bytes truncated = Bmp24(imagetest::Colours(16, 16));
    truncated.resize(truncated.size() / 2);
    Bytes lying = Bmp24(imagetest::Colours(4, 4));
    imagetest::Patch32(lying, 18, 40000);  // width
    imagetest::Patch32(lying, 22, 40000);  // height
    Bytes hugeTga = Tga32(imagetest::Colours(2, 2));
    hugeTga[12] = hugeTga[13] = hugeTga[14] = hugeTga[15] = 0xFF;  // 65535 x 65535
    const std::string text = "not an image at all, just words";
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"text", Bytes(text.begin(), text.end())},
        {"truncated", truncated},
        {"lying BMP", lying},
        {"lying TGA", hugeTga},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting every field to 7 shows that a failed load leaves info unwritten.
        plat::ImageInfo info{7, 7, 7, 7, 7, 7, 7};
        recorder->ClearLog();
        // Each case must fail before any texture is created.
        EXPECT_TRUE(FAILED(Load(c.bytes, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_DEFAULT, &info)));
        EXPECT_EQ(texture, nullptr);
        EXPECT_EQ(info.width, 7u);
        EXPECT_EQ(recorder->CountCalls("CreateTexture"), 0u);
    }
}

}  // namespace
