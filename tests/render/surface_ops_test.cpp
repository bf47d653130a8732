/*
 * Checks the surface copy and fill helpers against the recording device. It covers software
 * conversion between 32- and 16-bit formats, nearest-pixel scaling, rectangle clamping, and the
 * device calls tried before any software copy. Copies between default-pool surfaces go through
 * StretchRect one filter at a time. Other pairings use GetRenderTargetData, UpdateSurface or
 * locked memory, as the recorded calls show. Fills and copies made inside a scene end it around
 * their work and begin it again. Each test creates its own textures and releases every level and
 * texture it took.
 */
#include "core/graphics.h"
#include "render/frame_ops.h"
#include "render/surface_ops.h"
#include "tests/render/render_fixture.h"

namespace {

using plat::RECT;
using SurfaceOpsTest = RenderTest;

// 4 x 4 distinct colours: 0xFF0000yx.
std::vector<u32> Grid4()
{
    std::vector<u32> px;
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 4; ++x)
            px.push_back(0xFF000000u | y << 4 | x);
    return px;
}

TEST_F(SurfaceOpsTest, SoftwareCopyConvertsBetweenThe32And16BitFormats)
{
    struct Case {
        u32 dst, src;
        u32 in, out;
    };
    // Pixels a conversion leaves alone keep this value, so an unsupported pair shows up as no
    // change.
    const u32 untouched = 0x1234;
    // Worked through: A4R4G4B4 0x8F84 widens each nibble, 8 to 0x80 and F to 0xF0. R5G6B5 0xFC08
    // splits into red 0x1F, green 0x20 and blue 0x08, which shift left by 3, 2 and 3 into 0xF8,
    // 0x80 and 0x40.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 0x80FF8040, 0x80FF8040},
        {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 0x80FF8040, 0x80FF8040},
        {D3DFMT_R5G6B5, D3DFMT_R5G6B5, 0xFC08, 0xFC08},
        {D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4, 0x8F84, 0x8F84},
        {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, 0x8F84, 0x80F08040},  // each field to the top of its byte
        {D3DFMT_X8R8G8B8, D3DFMT_X4R4G4B4, 0x8F84, 0x80F08040},
        {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, 0xFC08, 0xFFF88040},    // shifted, alpha 0xFF
        {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, 0x80FF8040, 0x8F84},  // top 4 bits
        {D3DFMT_X4R4G4B4, D3DFMT_X8R8G8B8, 0x80FF8040, 0x8F84},
        {D3DFMT_R5G6B5, D3DFMT_A8R8G8B8, 0x80FF8040, 0xFC08},  // top 5, 6, 5 bits
        {D3DFMT_R5G6B5, D3DFMT_A4R4G4B4, 0x8F84, 0xF408},      // alpha dropped
        {D3DFMT_A4R4G4B4, D3DFMT_R5G6B5, 0xFC08, 0xFF84},      // alpha 0xF
        {D3DFMT_X4R4G4B4, D3DFMT_R5G6B5, 0xFC08, 0xFF84},
        // Pairs outside the table succeed and change nothing.
        {D3DFMT_A8R8G8B8, D3DFMT_X1R5G5B5, 0x7FFF, untouched},
        {D3DFMT_A1R5G5B5, D3DFMT_A8R8G8B8, 0x80FF8040, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dst << " <- " << c.src);
        plat::Texture* dst = MakeTexture(2, 2, c.dst, D3DPOOL_MANAGED);
        plat::Texture* src = MakeTexture(2, 2, c.src, D3DPOOL_MANAGED);
        plat::Surface* to = Level(dst);
        plat::Surface* from = Level(src);
        SetPixels(to, std::vector<u32>(4, untouched));
        SetPixels(from, std::vector<u32>(4, c.in));
        // Null rectangles stand for the whole of each 2 x 2 surface.
        EXPECT_EQ(CopySurfaceRect(to, nullptr, from, nullptr), S_OK);
        EXPECT_EQ(Pixels(to), std::vector<u32>(4, c.out));
        to->Release();
        from->Release();
        dst->Release();
        src->Release();
    }
}

TEST_F(SurfaceOpsTest, SoftwareFillKeepsTheTopBitsOfEachChannel)
{
    struct Case {
        u32 format;
        u32 stored;
    };
    // 0x80FF8040 narrows as a copy does: its top nibbles 8, F, 8, 4 give 0x8F84, and its top 5, 6,
    // 5 bits give 0xFC08. A1R5G5B5 is not among the fill's formats, so the fill returns S_OK and
    // the 0x1111 written first stays.
    for (const Case& c :
         {Case{D3DFMT_A8R8G8B8, 0x80FF8040}, Case{D3DFMT_X8R8G8B8, 0x80FF8040}, Case{D3DFMT_A4R4G4B4, 0x8F84},
          Case{D3DFMT_X4R4G4B4, 0x8F84}, Case{D3DFMT_R5G6B5, 0xFC08}, Case{D3DFMT_A1R5G5B5, 0x1111}}) {
        SCOPED_TRACE(c.format);
        plat::Texture* texture = MakeTexture(3, 2, c.format, D3DPOOL_MANAGED);
        plat::Surface* level = Level(texture);
        SetPixels(level, std::vector<u32>(6, 0x1111));
        EXPECT_EQ(FillSurfaceRect(level, nullptr, 0x80FF8040), S_OK);
        EXPECT_EQ(Pixels(level), std::vector<u32>(6, c.stored));
        level->Release();
        texture->Release();
    }
}

TEST_F(SurfaceOpsTest, SoftwareCopyScalesByTheNearestPixel)
{
    plat::Texture* src = MakeTexture(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    plat::Texture* half = MakeTexture(2, 2, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    plat::Texture* twice = MakeTexture(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    plat::Surface* from = Level(src);
    SetPixels(from, Grid4());
    from->Release();

    // Halving reads source (2x, 2y) for destination (x, y), so only columns and rows 0 and 2
    // survive.
    CopyTextureRect(half, nullptr, src, nullptr);
    EXPECT_EQ(Pixels(half), (std::vector<u32>{0xFF000000, 0xFF000002, 0xFF000020, 0xFF000022}));

    // The 2 x 2 block at (1, 1) over the whole 8 x 8: each pixel four times in each direction.
    const RECT block{1, 1, 3, 3};
    CopyTextureRect(twice, nullptr, src, &block);
    const std::vector<u32> big = Pixels(twice);
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 8; ++x)
            ASSERT_EQ(big[y * 8 + x], 0xFF000000u | (1 + y / 4) << 4 | (1 + x / 4)) << x << "," << y;
    src->Release();
    half->Release();
    twice->Release();
}

TEST_F(SurfaceOpsTest, RectanglesAreClampedAndAnEmptyOneCopiesNothing)
{
    plat::Texture* dst = MakeTexture(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    plat::Texture* src = MakeTexture(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    plat::Surface* from = Level(src);
    SetPixels(from, std::vector<u32>(16, 0xFFABCDEF));
    from->Release();

    // Reaching past the right and bottom edges: cut at the edge, the 2 x 2 that is left.
    const RECT over{2, 2, 10, 10};
    // Both rectangles are cut to {2, 2, 4, 4}, so only the bottom-right quarter of the destination
    // turns 0xFFABCDEF.
    CopyTextureRect(dst, &over, src, &over);
    std::vector<u32> px = Pixels(dst);
    for (u32 i = 0; i < 16; ++i)
        EXPECT_EQ(px[i], (i % 4 >= 2 && i / 4 >= 2) ? 0xFFABCDEFu : 0u) << i;

    // A rectangle wholly above and left of the surface clamps to nothing. Both calls still return
    // S_OK without locking anything.
    const RECT outside{-10, -10, -2, -2};
    plat::Surface* to = Level(dst);
    from = Level(src);
    recorder->ClearLog();
    EXPECT_EQ(CopySurfaceRect(to, &outside, from, nullptr), S_OK);
    EXPECT_EQ(FillSurfaceRect(to, &outside, 0xFF00FF00), S_OK);
    EXPECT_EQ(recorder->CountCalls("LockRect"), 0u);
    EXPECT_EQ(Pixels(to), px);
    to->Release();
    from->Release();
    dst->Release();
    src->Release();
}

TEST_F(SurfaceOpsTest, ACopyClosesAnOpenSceneAndOpensItAgain)
{
    plat::Texture* dst = MakeTexture(2, 2, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    // Only these calls are compared, so other entries in the log do not matter.
    const std::vector<std::string> sceneCalls{"BeginScene", "EndScene", "ColorFill", "LockRect"};

    ASSERT_EQ(BeginSceneOnce(), 1);
    recorder->ClearLog();
    // Inside a scene the fill ends it, works, and begins it again, so the caller still has an open
    // scene afterwards.
    EXPECT_EQ(FillTexture(dst, nullptr, 0xFF102030), S_OK);
    EXPECT_EQ(CallNames(sceneCalls), (std::vector<std::string>{"EndScene", "ColorFill", "LockRect", "BeginScene"}));
    EXPECT_EQ(IsInScene(), 1);
    EndSceneOnce();

    recorder->ClearLog();
    // Outside a scene no scene calls are made.
    EXPECT_EQ(FillTexture(dst, nullptr, 0xFF102030), S_OK);
    EXPECT_EQ(CallNames(sceneCalls), (std::vector<std::string>{"ColorFill", "LockRect"}));
    EXPECT_EQ(IsInScene(), 0);
    EXPECT_EQ(Pixels(dst), std::vector<u32>(4, 0xFF102030));
    dst->Release();
}

TEST_F(SurfaceOpsTest, TheDeviceIsAskedFirstFilterByFilter)
{
    plat::Texture* a = MakeTexture(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    plat::Texture* b = MakeTexture(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    plat::Surface* target = nullptr;
    // A system-memory surface, the destination of the read-back below.
    g_Device->CreateOffscreenPlainSurface(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &target);
    plat::Surface* from = Level(a);
    plat::Surface* to = Level(b);
    FillSurfaceRect(from, nullptr, 0xFF336699);

    // Render target to render target: the first StretchRect does it.
    recorder->ClearLog();
    EXPECT_EQ(CopySurfaceRect(to, nullptr, from, nullptr), S_OK);
    ASSERT_EQ(CallsNamed("StretchRect").size(), 1u);
    // Argument 4 of StretchRect is its filter, and linear is asked first.
    EXPECT_EQ(CallsNamed("StretchRect")[0].args[4], static_cast<u64>(D3DTEXF_LINEAR));
    EXPECT_EQ(Pixels(to), std::vector<u32>(64, 0xFF336699));

    // A refused linear filter falls back to point, then none.
    recorder->ClearLog();
    // The first two StretchRect calls fail, so linear and point are refused and the third try,
    // with no filter, does the copy.
    recorder->FailCall("StretchRect", D3DERR_INVALIDCALL, 2);
    EXPECT_EQ(CopySurfaceRect(to, nullptr, from, nullptr), S_OK);
    std::vector<u64> filters;
    for (const plat::RecordedCall& c : CallsNamed("StretchRect"))
        filters.push_back(c.args[4]);
    EXPECT_EQ(filters, (std::vector<u64>{D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTEXF_NONE}));

    // Into system memory, whole surfaces: the read-back.
    recorder->ClearLog();
    EXPECT_EQ(CopySurfaceRect(target, nullptr, from, nullptr), S_OK);
    // StretchRect is tried with all three filters before the copy reads the whole render target
    // back with GetRenderTargetData.
    EXPECT_EQ(CallNames({"StretchRect", "GetRenderTargetData", "UpdateSurface", "LockRect"}),
              (std::vector<std::string>{"StretchRect", "StretchRect", "StretchRect", "GetRenderTargetData"}));
    EXPECT_EQ(Pixels(target), std::vector<u32>(64, 0xFF336699));

    // Only part of it: the read-back would copy the whole surface, so it is not used; the
    // render target cannot be locked, so the copy fails.
    const RECT part{0, 0, 4, 4};
    recorder->ClearLog();
    EXPECT_NE(CopySurfaceRect(target, &part, from, &part), S_OK);
    EXPECT_EQ(recorder->CountCalls("GetRenderTargetData"), 0u);

    // From system memory into the default pool: the update, at the rectangle's corner.
    const RECT corner{4, 4, 8, 8};
    SetPixels(target, std::vector<u32>(64, 0xFF0000FF));
    recorder->ClearLog();
    // The source's 4 x 4 part lands at (4, 4), so texel (5, 5) turns blue while (0, 0) keeps the
    // colour filled earlier.
    EXPECT_EQ(CopySurfaceRect(to, &corner, target, &part), S_OK);
    EXPECT_EQ(recorder->CountCalls("UpdateSurface"), 1u);
    const std::vector<u32> px = Pixels(to);
    EXPECT_EQ(px[5 * 8 + 5], 0xFF0000FFu);
    EXPECT_EQ(px[0], 0xFF336699u);

    for (plat::Unknown* u : std::initializer_list<plat::Unknown*>{from, to, target, a, b})
        u->Release();
}

TEST_F(SurfaceOpsTest, RenderTargetsReachManagedTexturesThroughSystemMemory)
{
    plat::Texture* rt = MakeTexture(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    plat::Texture* managed = MakeTexture(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    plat::Surface* from = Level(rt);
    plat::Surface* to = Level(managed);
    const RECT left{0, 0, 2, 4};
    FillSurfaceRect(from, nullptr, 0xFF112233);
    // Giving the left half its own colour means the copy must keep pixels in place, not just the
    // colour.
    FillSurfaceRect(from, &left, 0x80445566);

    CopySurfaceViaSysMem(to, from);
    EXPECT_EQ(Pixels(to), Pixels(from));
    EXPECT_EQ(Pixels(to)[0], 0x80445566u);

    // Capturing the back buffer into a target texture.
    g_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF778899, 1.0f, 0);
    // With a null rectangle, all 16 texels of the 4 x 4 target take the cleared colour.
    EXPECT_EQ(CaptureBackBufferToTexture(rt, nullptr), S_OK);
    EXPECT_EQ(Pixels(from), std::vector<u32>(16, 0xFF778899));
    // Null textures are accepted by both the capture and the fill, which return S_OK.
    EXPECT_EQ(CaptureBackBufferToTexture(nullptr, nullptr), S_OK);
    EXPECT_EQ(FillTexture(nullptr, nullptr, 0), S_OK);

    from->Release();
    to->Release();
    rt->Release();
    managed->Release();
}

}  // namespace
