// Textures made from image files in memory: sizes, formats, filters and bad files.
#include "tests/platform/gfx/recording_fixture.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/gfx/pixel_format.h"
#include "platform/gfx/texture_file.h"
#include "tests/platform/image/image_writers.h"

namespace plat {
namespace {

using imagetest::Bytes;
using imagetest::Picture;

// The first scaling, per pixel and per channel, kept as the reference the faster one must
// match byte for byte.
struct ReferenceTap {
    // first is the first source pixel read, count is how many are read, and weights holds their
    // factors. In smooth mode the factors sum to one, and zero weights at the ends of the range
    // are counted too.
    u32 first, count;
    std::vector<f32> weights;
};

std::vector<ReferenceTap> ReferenceTaps(u32 from, u32 to, bool smooth)
{
    std::vector<ReferenceTap> taps(to);
    const double scale = static_cast<double>(from) / to;
    const double radius = std::max(1.0, scale);
    for (u32 x = 0; x < to; ++x) {
        ReferenceTap& t = taps[x];
        const double centre = (x + 0.5) * scale;
        if (!smooth) {
            t = {std::min(from - 1, static_cast<u32>(centre)), 1, {1.0f}};
            continue;
        }
        // The range is clamped to the picture, so edge pixels get fewer taps. Dividing by total
        // then restores a sum of one.
        const i64 lo = std::max<i64>(0, static_cast<i64>(std::floor(centre - radius)));
        const i64 hi = std::min<i64>(from - 1, static_cast<i64>(std::ceil(centre + radius)));
        double total = 0;
        for (i64 s = lo; s <= hi; ++s) {
            const double w = std::max(0.0, 1.0 - std::abs(s + 0.5 - centre) / radius);
            t.weights.push_back(static_cast<f32>(w));
            total += w;
        }
        for (f32& w : t.weights)
            w = static_cast<f32>(w / total);
        t.first = static_cast<u32>(lo);
        t.count = static_cast<u32>(t.weights.size());
    }
    return taps;
}

// The filter is separable: each source row is filtered across into floats, then the columns are
// filtered down. Rounding happens once at the end, with +0.5 and a clamp to 0..255. Equal sizes
// return the source unfiltered.
std::vector<u8> ReferenceResample(const std::vector<u8>& src, u32 sw, u32 sh, u32 dw, u32 dh, bool smooth)
{
    if (sw == dw && sh == dh)
        return src;
    const std::vector<ReferenceTap> across = ReferenceTaps(sw, dw, smooth), down = ReferenceTaps(sh, dh, smooth);
    std::vector<f32> rows(static_cast<size_t>(dw) * sh * 4);
    for (u32 y = 0; y < sh; ++y)
        for (u32 x = 0; x < dw; ++x)
            for (u32 i = 0; i < across[x].count; ++i)
                for (int c = 0; c < 4; ++c)
                    rows[(static_cast<size_t>(y) * dw + x) * 4 + c] +=
                        across[x].weights[i] * src[(static_cast<size_t>(y) * sw + across[x].first + i) * 4 + c];
    std::vector<u8> out(static_cast<size_t>(dw) * dh * 4);
    for (u32 y = 0; y < dh; ++y)
        for (u32 x = 0; x < dw; ++x)
            for (int c = 0; c < 4; ++c) {
                f32 v = 0;
                for (u32 i = 0; i < down[y].count; ++i)
                    v += down[y].weights[i] * rows[(static_cast<size_t>(down[y].first + i) * dw + x) * 4 + c];
                out[(static_cast<size_t>(y) * dw + x) * 4 + c] = static_cast<u8>(std::clamp(v + 0.5f, 0.0f, 255.0f));
            }
    return out;
}

// Noise of every byte value, or of 0 and 255 only (sums of weights a hair over one reach
// past 255 there).
std::vector<u8> Noise(u32 w, u32 h, bool extremes, std::mt19937& rng)
{
    std::vector<u8> out(static_cast<size_t>(w) * h * 4);
    for (u8& b : out)
        b = extremes ? (rng() & 1 ? 255 : 0) : static_cast<u8>(rng());
    return out;
}

// Every size runs with both kinds of noise and both filters. The fixed seed keeps failures
// reproducible.
TEST(ResampleTest, MatchesTheReferenceByteForByte)
{
    const struct {
        u32 sw, sh, dw, dh;
    } sizes[] = {
        // Up to powers of two, as the program's pictures are.
        {800, 600, 1024, 1024}, {640, 790, 1024, 1024}, {740, 560, 1024, 1024}, {512, 272, 512, 512},
        {450, 50, 512, 64}, {197, 56, 256, 64}, {187, 133, 256, 256},
        // Down, by whole and odd factors, and halved for a small device.
        {1024, 1024, 256, 256}, {800, 600, 300, 200}, {1024, 512, 512, 256}, {1000, 3, 7, 1},
        // Odd sizes, one axis each way, lines and single pixels.
        {13, 7, 5, 11}, {3, 2, 4, 2}, {1, 37, 1, 64}, {37, 1, 64, 1}, {1, 9, 1, 2}, {5, 9, 1, 1}, {1, 1, 16, 16},
        {2, 1, 8, 1}, {9, 9, 9, 4},
    };
    std::mt19937 rng(20240611);
    for (const auto& s : sizes)
        for (bool extremes : {false, true})
            for (bool smooth : {true, false}) {
                const std::vector<u8> src = Noise(s.sw, s.sh, extremes, rng);
                const std::vector<u8> want = ReferenceResample(src, s.sw, s.sh, s.dw, s.dh, smooth);
                const std::vector<u8> got = ResampleBgra8(src, s.sw, s.sh, s.dw, s.dh, smooth);
                ASSERT_EQ(got.size(), want.size());
                size_t differ = 0, first = 0;
                // Walking backwards leaves first at the lowest differing byte.
                for (size_t i = got.size(); i-- > 0;)
                    if (got[i] != want[i]) {
                        ++differ;
                        first = i;
                    }
                EXPECT_EQ(differ, 0u) << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh
                                      << (smooth ? " smooth" : " nearest") << (extremes ? " 0/255" : "")
                                      << ": first at byte " << first << ", " << int(got[first]) << " for "
                                      << int(want[first]);
            }
}

// Into rows further apart than a row (a locked texture's pitch): the same pixels, the
// bytes between rows untouched.
TEST(ResampleTest, IntoRowsAPitchApartKeepsTheGaps)
{
    std::mt19937 rng(7);
    const std::vector<u8> src = Noise(13, 7, false, rng);
    const std::vector<u8> want = ResampleBgra8(src, 13, 7, 20, 9, true);
    // Rows are 80 bytes wide and placed 92 apart. The 0xA5 fill marks the 12 gap bytes after each
    // row, which must come through untouched.
    const size_t row = 20 * 4, pitch = row + 12;
    std::vector<u8> out(pitch * 9, 0xA5);
    ResampleBgra8Into(src.data(), 13, 7, 20, 9, true, out.data(), pitch);
    for (size_t y = 0; y < 9; ++y) {
        EXPECT_TRUE(std::equal(want.begin() + y * row, want.begin() + (y + 1) * row, out.begin() + y * pitch)) << y;
        EXPECT_TRUE(std::all_of(out.begin() + y * pitch + row, out.begin() + (y + 1) * pitch,
                                [](u8 b) { return b == 0xA5; }))
            << y;
    }
}

// Loads from a file in memory with one level and no mip filter. info receives what the file itself
// holds.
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

// A 3 x 2 BMP at default size becomes 4 x 2, the next powers of two. With point filtering, texel x
// samples source column (x + 0.5) * 0.75, giving 0.375, 1.125, 1.875 and 2.625. That yields
// columns 0, 1, 1 and 2.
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
    // info reports the file's 24-bit layout, while the texture is stored in 32 bits.
    EXPECT_EQ(info.format, static_cast<u32>(D3DFMT_R8G8B8));
    const std::vector<u32> texels = Texels(t);
    const u32 source[4] = {0, 1, 1, 2};  // nearest source column of each texel
    for (u32 y = 0; y < 2; ++y)
        for (u32 x = 0; x < 4; ++x)
            EXPECT_EQ(texels[y * 4 + x], p.px[y * 3 + source[x]]) << x << "," << y;
    t->Release();

    // D3DX_DEFAULT_NONPOW2 keeps the width of 3, and the explicit height of 7 is used as given.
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
    // Descriptor 8 declares eight alpha bits per pixel in the TGA header.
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
    // A palettised format is refused, and the out pointer stays null.
    EXPECT_EQ(Load(cases[0].file, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_P8, D3DX_DEFAULT, &t), D3DERR_INVALIDCALL);
    EXPECT_EQ(t, nullptr);
}

// Black and white are stretched from 2 to 8 texels. The ends must stay pure, blue must never fall
// from left to right, and the middle pair must be blended. Traced with the tent above, texel 3
// weighs 0.625 black and 0.375 white (about 96), and texel 4 the reverse (about 159).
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
    // The weights sum to one, so a 5 x 3 grey stretched to 8 x 4 keeps every texel at 0xFF406080.
    ASSERT_EQ(Load(imagetest::WriteBmp({}, grey), D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_DEFAULT, &t), S_OK);
    for (u32 texel : Texels(t))
        EXPECT_EQ(texel, 0xFF406080u);
    t->Release();
}

TEST_F(TextureFileTest, TexelsAreTheScaledPicture)
{
    // Random opaque colours: the BMP holds B, G, R and the decoder adds alpha 255.
    std::mt19937 rng(7);
    Picture p{37, 23, {}};
    for (u32 i = 0; i < p.w * p.h; ++i)
        p.px.push_back(0xFF000000u | (rng() & 0xFFFFFFu));
    std::vector<u8> bgra;
    for (u32 c : p.px)
        for (int shift : {0, 8, 16, 24})
            bgra.push_back(imagetest::Chan(c, shift));
    // Each format and pool must hold the reference resample of the picture at 64 x 32, which is 37
    // and 23 rounded up. The expectation is passed through the format and back, so the bits R5G6B5
    // drops are dropped there too.
    for (u32 format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
        for (u32 pool : {D3DPOOL_MANAGED, D3DPOOL_DEFAULT}) {
            Texture* t = nullptr;
            ASSERT_EQ(Load(imagetest::WriteBmp({}, p), D3DX_DEFAULT, D3DX_DEFAULT, format, D3DX_DEFAULT, &t, pool), S_OK);
            const std::vector<u8> scaled = ReferenceResample(bgra, 37, 23, 64, 32, true);
            std::vector<u8> stored(64 * 32 * 4), want(64 * 32 * 4);
            RowFromBgra8(format, scaled.data(), stored.data(), 64 * 32);
            RowToBgra8(format, stored.data(), want.data(), 64 * 32);
            D3DSURFACE_DESC desc;
            t->GetLevelDesc(0, &desc);
            ASSERT_EQ(desc.Width, 64u);
            ASSERT_EQ(desc.Height, 32u);
            // A managed texture is read through a lock, and a default-pool texture through the
            // pixels the recording device keeps. Comparing words with bytes through memcmp relies
            // on a little-endian host.
            if (pool == D3DPOOL_MANAGED) {
                const std::vector<u32> texels = Texels(t);
                EXPECT_EQ(std::memcmp(texels.data(), want.data(), want.size()), 0) << format;
            } else {
                const std::vector<u8>* gpu = RecordedPixels(t->image());
                ASSERT_NE(gpu, nullptr);
                EXPECT_EQ(*gpu, want) << format;  // held as B, G, R, A
            }
            t->Release();
        }
}

TEST_F(TextureFileTest, ColourKeyBecomesTransparent)
{
    // The key 0xFFFF00FF matches the first texel, which becomes 0, transparent black, while the
    // other keeps its colour. Filter none and the file's own 2 x 1 size keep the texels from
    // mixing.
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

// A default-pool texture is filled by exactly one UpdateSurface call. Its held bytes are B, G, R,
// A, so 0xFF123456 gives 0x56 first and 0x12 third.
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
    // Half a BMP, and a "BM" header followed by junk, must both fail with INVALIDDATA.
    const Bytes good = imagetest::WriteBmp({}, imagetest::Colours(4, 4));
    const Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    const Bytes noise = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (const Bytes* file : {&truncated, &noise}) {
        // The non-null starting value shows that a failure writes null to the out pointer. It is
        // never dereferenced.
        Texture* t = reinterpret_cast<Texture*>(1);
        EXPECT_EQ(Load(*file, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_DEFAULT, &t), D3DXERR_INVALIDDATA);
        EXPECT_EQ(t, nullptr);
    }
    Texture* t = nullptr;
    // Null data with a non-zero size fails the same way.
    EXPECT_EQ(CreateTextureFromFileInMemoryEx(device, nullptr, 10, 0, 0, 1, 0, 0, 1, 0, 0, 0, nullptr, &t),
              D3DXERR_INVALIDDATA);
}

}  // namespace
}  // namespace plat
