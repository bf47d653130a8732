// Textures made from image files in memory: sizes, formats, filters and bad files.
#include "tests/platform/gfx/recording_fixture.h"

#include "platform/gfx/pixel_format.h"
#include "platform/gfx/texture_file.h"
#include "tests/platform/image/image_writers.h"

namespace plat {
namespace {

using imagetest::Bytes;
using imagetest::Picture;

class TextureFileTest : public RecordingTest {
protected:
    HRESULT Load(const Bytes& file, u32 width, u32 height, u32 format, u32 filter, Texture** texture,
                 u32 pool = D3DPOOL_MANAGED, D3DCOLOR key = 0)
    {
        return CreateTextureFromFileInMemoryEx(device, file.data(), file.size(), width, height, 1, 0, format, pool,
                                               filter, D3DX_FILTER_NONE, key, &info, texture);
    }

    // Level 0 as 0xAARRGGBB.
    std::vector<u32> Texels(Texture* texture)
    {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
        std::vector<u32> out(desc.Width * desc.Height);
        for (u32 y = 0; y < desc.Height; ++y)
            RowToBgra8(desc.Format, static_cast<u8*>(locked.pBits) + y * locked.Pitch,
                       reinterpret_cast<u8*>(&out[y * desc.Width]), desc.Width);
        texture->UnlockRect(0);
        return out;
    }

    ImageInfo info{};
};

TEST_F(TextureFileTest, DefaultSizeIsRoundedUpToPowersOfTwoAndTheImageStretched)
{
    const Picture p = imagetest::Colours(3, 2);
    Texture* t = nullptr;
    ASSERT_EQ(Load(imagetest::WriteBmp({}, p), D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_FILTER_POINT, &t),
              S_OK);
    D3DSURFACE_DESC desc;
    t->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Height, 2u);
    EXPECT_EQ(desc.Format, static_cast<u32>(D3DFMT_X8R8G8B8));
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.height, 2u);
    EXPECT_EQ(info.format, static_cast<u32>(D3DFMT_R8G8B8));
    const std::vector<u32> texels = Texels(t);
    const u32 source[4] = {0, 1, 1, 2};  // nearest source column of each texel
    for (u32 y = 0; y < 2; ++y)
        for (u32 x = 0; x < 4; ++x)
            EXPECT_EQ(texels[y * 4 + x], p.px[y * 3 + source[x]]) << x << "," << y;
    t->Release();

    ASSERT_EQ(Load(imagetest::WriteBmp({}, p), D3DX_DEFAULT_NONPOW2, 7, D3DFMT_UNKNOWN, D3DX_FILTER_POINT, &t), S_OK);
    t->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 3u);
    EXPECT_EQ(desc.Height, 7u);
    t->Release();
}

TEST_F(TextureFileTest, FormatFollowsTheRequestOrTheFile)
{
    imagetest::TgaLayout tga32;
    tga32.depth = 32;
    tga32.descriptor = 8;
    const struct {
        const char* what;
        Bytes file;
        u32 requested, expected;
    } cases[] = {
        {"24-bit file", imagetest::WriteBmp({}, imagetest::Colours(2, 2)), D3DFMT_UNKNOWN, D3DFMT_X8R8G8B8},
        {"file with alpha", imagetest::WriteTga(tga32, imagetest::Colours(2, 2, 8, true)), D3DFMT_UNKNOWN,
         D3DFMT_A8R8G8B8},
        {"16-bit asked", imagetest::WriteBmp({}, imagetest::Colours(2, 2)), D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4},
        {"opaque asked for an alpha file", imagetest::WriteTga(tga32, imagetest::Colours(2, 2, 8, true)),
         D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
    };
    for (const auto& c : cases) {
        Texture* t = nullptr;
        ASSERT_EQ(Load(c.file, D3DX_DEFAULT, D3DX_DEFAULT, c.requested, D3DX_DEFAULT, &t), S_OK) << c.what;
        D3DSURFACE_DESC desc;
        t->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, c.expected) << c.what;
        t->Release();
    }
    Texture* t = nullptr;
    EXPECT_EQ(Load(cases[0].file, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_P8, D3DX_DEFAULT, &t), D3DERR_INVALIDCALL);
    EXPECT_EQ(t, nullptr);
}

TEST_F(TextureFileTest, TriangleFilterBlendsNeighbours)
{
    Picture p{2, 1, {0xFF000000u, 0xFFFFFFFFu}};
    Texture* t = nullptr;
    ASSERT_EQ(Load(imagetest::WriteBmp({}, p), 8, 1, D3DFMT_UNKNOWN, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, &t),
              S_OK);
    const std::vector<u32> texels = Texels(t);
    EXPECT_EQ(texels.front(), 0xFF000000u);
    EXPECT_EQ(texels.back(), 0xFFFFFFFFu);
    for (size_t i = 1; i < texels.size(); ++i)
        EXPECT_GE(texels[i] & 0xFF, texels[i - 1] & 0xFF);
    EXPECT_GT(texels[4] & 0xFF, 0u);
    EXPECT_LT(texels[3] & 0xFF, 255u);
    t->Release();

    // A plain picture stays plain at any size.
    Picture grey{5, 3, std::vector<u32>(15, 0xFF406080u)};
    ASSERT_EQ(Load(imagetest::WriteBmp({}, grey), D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_DEFAULT, &t), S_OK);
    for (u32 texel : Texels(t))
        EXPECT_EQ(texel, 0xFF406080u);
    t->Release();
}

TEST_F(TextureFileTest, ColourKeyBecomesTransparent)
{
    Picture p{2, 1, {0xFFFF00FFu, 0xFF00FF00u}};
    Texture* t = nullptr;
    ASSERT_EQ(
        Load(imagetest::WriteBmp({}, p), 2, 1, D3DFMT_A8R8G8B8, D3DX_FILTER_NONE, &t, D3DPOOL_MANAGED, 0xFFFF00FF),
        S_OK);
    const std::vector<u32> texels = Texels(t);
    EXPECT_EQ(texels[0], 0u);
    EXPECT_EQ(texels[1], 0xFF00FF00u);
    t->Release();
}

TEST_F(TextureFileTest, DefaultPoolIsFilledThroughSystemMemory)
{
    Picture p{1, 1, {0xFF123456u}};
    Texture* t = nullptr;
    ASSERT_EQ(Load(imagetest::WriteBmp({}, p), 1, 1, D3DFMT_UNKNOWN, D3DX_DEFAULT, &t, D3DPOOL_DEFAULT), S_OK);
    EXPECT_EQ(recorder->CountCalls("UpdateSurface"), 1u);
    const std::vector<u8>* gpu = RecordedPixels(t->image());
    ASSERT_NE(gpu, nullptr);
    EXPECT_EQ((*gpu)[0], 0x56);
    EXPECT_EQ((*gpu)[2], 0x12);
    t->Release();
}

TEST_F(TextureFileTest, DamagedFilesFailCleanly)
{
    const Bytes good = imagetest::WriteBmp({}, imagetest::Colours(4, 4));
    const Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    const Bytes noise = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (const Bytes* file : {&truncated, &noise}) {
        Texture* t = reinterpret_cast<Texture*>(1);
        EXPECT_EQ(Load(*file, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_DEFAULT, &t), D3DXERR_INVALIDDATA);
        EXPECT_EQ(t, nullptr);
    }
    Texture* t = nullptr;
    EXPECT_EQ(CreateTextureFromFileInMemoryEx(device, nullptr, 10, 0, 0, 1, 0, 0, 1, 0, 0, 0, nullptr, &t),
              D3DXERR_INVALIDDATA);
}

}  // namespace
}  // namespace plat
