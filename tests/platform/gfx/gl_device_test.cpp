// The OpenGL device drawing on a real context (Mesa llvmpipe), read back through the device.
#include <cmath>
#include <functional>

#include "tests/platform/gfx/gl_fixture.h"

namespace plat {
namespace {

// Extracts the 8-bit channel that starts at bit `shift` of a packed colour: 0 is blue, 8 green, 16
// red and 24 alpha.
int Channel(u32 c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Colours equal within a tolerance per channel (blending rounds).
::testing::AssertionResult Near(u32 got, u32 want, int tolerance = 1)
{
    // All four channels are compared, alpha included. The first channel that is further apart than
    // `tolerance` fails the check and reports both colours in hex.
    for (int shift : {0, 8, 16, 24})
        if (std::abs(Channel(got, shift) - Channel(want, shift)) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
    return ::testing::AssertionSuccess();
}

using GlDeviceTest = GlTest;

TEST_F(GlDeviceTest, ClearsWholeTargetRectanglesAndScissor)
{
    // The base colour is cleared over the whole target. Everything the later clears leave
    // untouched must read back as 0xFF336699.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00336699, 1.0f, 0), S_OK);
    D3DRECT rects[2] = {{0, 0, 8, 4}, {60, 60, 80, 80}};
    // The rectangles use right and bottom as exclusive bounds, so {0, 0, 8, 4} covers x 0..7 and y
    // 0..3, and (8, 3) and (7, 4) stay at the base colour. The second rectangle runs past the 64 x
    // 64 target and is clipped, so (63, 63) is red.
    ASSERT_EQ(device->Clear(2, rects, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), S_OK);
    // With the scissor test on, a full clear reaches only this 2 x 1 rectangle: (20, 30) and (21,
    // 30).
    RECT scissor{20, 30, 22, 31};
    device->SetScissorRect(&scissor);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), S_OK);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    // A clear with no rectangles is limited to the viewport, here x 40..49 and y 0..9. The scissor
    // test is off again, so it doesn't limit this clear.
    D3DVIEWPORT9 vp{40, 0, 10, 10, 0, 1};
    device->SetViewport(&vp);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), S_OK);

    const Pixels px = ReadBackBuffer();
    SavePng(px, "gl_clears");
    const struct {
        u32 x, y, colour;
    } expect[] = {
        {0, 0, 0xFFFF0000},   {7, 3, 0xFFFF0000},   {8, 3, 0xFF336699},   {7, 4, 0xFF336699},   {63, 63, 0xFFFF0000},
        {59, 63, 0xFF336699}, {20, 30, 0xFF00FF00}, {21, 30, 0xFF00FF00}, {22, 30, 0xFF336699}, {20, 31, 0xFF336699},
        {40, 0, 0xFF0000FF},  {49, 9, 0xFF0000FF},  {50, 9, 0xFF336699},  {49, 10, 0xFF336699},
    };
    for (const auto& e : expect)
        EXPECT_EQ(px.at(e.x, e.y), e.colour) << e.x << "," << e.y;
}

// A 4 x 4 texture with a different colour in every texel, drawn 16 times larger with point
// sampling: every pixel shows its own texel, texel (0, 0) at the top left.
TEST_F(GlDeviceTest, PointSampledSpriteIsTexelExactAndUpright)
{
    std::vector<u32> texels(16);
    for (u32 i = 0; i < 16; ++i)
        texels[i] = 0xFF000000u | (i * 16) << 16 | ((15 - i) * 16) << 8 | ((i % 4) * 60);
    Texture* texture = MakeTexture(4, 4, D3DFMT_A8R8G8B8, texels);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(device->BeginScene(), S_OK);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    ScreenVertex q[4];
    ScreenQuad(q, 0, 0, 64, 64, 0xFFFFFFFF);
    DrawQuad(q);
    device->EndScene();
    const Pixels px = ReadBackBuffer();
    SavePng(px, "gl_checker_sprite");
    int wrong = 0;
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x)
            wrong += px.at(x, y) != texels[(y / 16) * 4 + x / 16];
    EXPECT_EQ(wrong, 0);
    texture->Release();
}

// Clockwise on screen is the front; the default culling removes counter-clockwise faces.
TEST_F(GlDeviceTest, CullingFollowsScreenWinding)
{
    // In screen coordinates y grows downward, so going (4,4) to (28,4) to (4,28) turns clockwise.
    // The second triangle runs the other way, in the right half of the target.
    const ScreenVertex clockwise[3] = {
        {4, 4, 0, 1, 0xFFFF0000, 0, 0}, {28, 4, 0, 1, 0xFFFF0000, 0, 0}, {4, 28, 0, 1, 0xFFFF0000, 0, 0}};
    const ScreenVertex counter[3] = {
        {36, 4, 0, 1, 0xFF00FF00, 0, 0}, {36, 28, 0, 1, 0xFF00FF00, 0, 0}, {60, 4, 0, 1, 0xFF00FF00, 0, 0}};
    const struct {
        u32 cull;
        bool clockwiseShown, counterShown;
    } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetFVF(SCREEN_FVF);
    for (const auto& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        device->BeginScene();
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(ScreenVertex));
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(ScreenVertex));
        device->EndScene();
        const Pixels px = ReadBackBuffer();
        EXPECT_EQ(px.at(8, 8) == 0xFFFF0000u, c.clockwiseShown) << c.cull;
        EXPECT_EQ(px.at(40, 8) == 0xFF00FF00u, c.counterShown) << c.cull;
    }
}

// Transformed vertices: clip-space y up is the top of the target, z 0 is the near plane.
TEST_F(GlDeviceTest, TransformedVerticesKeepDirect3DOrientationAndDepthRange)
{
    struct Vertex {
        f32 x, y, z;
        D3DCOLOR colour;
    };
    // The red triangle is in clip space and spans y 1 to 0, which is the upper half, at depth 0.
    // The blue one reaches down to y -1 at depth 0.999.
    const Vertex top[3] = {{-1, 1, 0.0f, 0xFFFF0000}, {1, 1, 0.0f, 0xFFFF0000}, {-1, 0, 0.0f, 0xFFFF0000}};
    const Vertex far[3] = {{-1, 1, 0.999f, 0xFF0000FF}, {1, 1, 0.999f, 0xFF0000FF}, {-1, -1, 0.999f, 0xFF0000FF}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, top, sizeof(Vertex));
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, far, sizeof(Vertex));  // behind: hidden where both are
    device->EndScene();
    const Pixels px = ReadBackBuffer();
    SavePng(px, "gl_transformed");
    // At (2, 2) both triangles cover the pixel. Red must be at the top and win the default
    // LESSEQUAL test against blue's 0.999. At (2, 40) only blue covers the pixel, and 0.999 still
    // passes against the cleared 1.0. At (60, 60) neither triangle covers it, so the pixel keeps
    // the clear colour.
    EXPECT_EQ(px.at(2, 2), 0xFFFF0000u);
    EXPECT_EQ(px.at(2, 40), 0xFF0000FFu);
    EXPECT_EQ(px.at(60, 60), 0xFF000000u);
}

TEST_F(GlDeviceTest, BlendPairsOfTheEngine)
{
    const u32 dst = 0xFF204060;
    const u32 src = 0x80C0A080;  // alpha 128
    // Worked channel by channel with source alpha 0x80, which is about 0.5. ONE/ONE gives C0+20,
    // A0+40, 80+60 = E0 E0 E0. SRCALPHA/ONE gives 60+20, 50+40, 40+60 = 80 90 A0. ONE/INVSRCALPHA
    // gives C0+10, A0+20, 80+30 = D0 C0 B0. The tolerance of 2 covers 128/255 not being exactly
    // one half.
    const struct {
        u32 srcBlend, dstBlend, expected;
    } cases[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF707070},  // 0.5 src + 0.5 dst
        {D3DBLEND_ONE, D3DBLEND_ONE, 0xFFE0E0E0},
        {D3DBLEND_ZERO, D3DBLEND_ONE, dst},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xFF8090A0},
        {D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, 0xFFD0C0B0},
        {D3DBLEND_ONE, D3DBLEND_ZERO, 0xFFC0A080},
    };
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // The alpha comes from the diffuse colour, so SRCALPHA and INVSRCALPHA use the quad's 0x80.
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    for (const auto& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, dst, 1.0f, 0);
        device->SetRenderState(D3DRS_SRCBLEND, c.srcBlend);
        device->SetRenderState(D3DRS_DESTBLEND, c.dstBlend);
        device->BeginScene();
        ScreenVertex q[4];
        ScreenQuad(q, 0, 0, 64, 64, src);
        DrawQuad(q);
        device->EndScene();
        EXPECT_TRUE(Near(ReadBackBuffer().at(10, 10), c.expected, 2)) << c.srcBlend << "/" << c.dstBlend;
    }
}

TEST_F(GlDeviceTest, DepthFunctionsAndWrites)
{
    const struct {
        u32 func;
        f32 z;
        bool drawn;
    } cases[] = {
        {D3DCMP_LESS, 0.25f, true},    {D3DCMP_LESS, 0.5f, false},        {D3DCMP_LESSEQUAL, 0.5f, true},
        {D3DCMP_GREATER, 0.75f, true}, {D3DCMP_GREATER, 0.25f, false},    {D3DCMP_ALWAYS, 0.9f, true},
        {D3DCMP_NEVER, 0.1f, false},   {D3DCMP_GREATEREQUAL, 0.5f, true},
    };
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    for (const auto& c : cases) {
        // The depth buffer is cleared to 0.5 each time, so every case compares its z against 0.5.
        // For example, LESS passes 0.25 and fails 0.5, while LESSEQUAL and GREATEREQUAL pass 0.5.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
        device->SetRenderState(D3DRS_ZFUNC, c.func);
        device->BeginScene();
        ScreenVertex q[4];
        ScreenQuad(q, 0, 0, 64, 64, 0xFFFFFFFF, c.z);
        DrawQuad(q);
        device->EndScene();
        EXPECT_EQ(ReadBackBuffer().at(30, 30) == 0xFFFFFFFFu, c.drawn) << c.func << " at " << c.z;
    }
    // Without depth writes the buffer keeps 0.5; with the test off everything draws.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    // With writes off, red at 0.25 passes but leaves 0.5 in the buffer. The green quad at 0.4 then
    // still passes LESS. If red had written 0.25, green would have been rejected.
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    device->BeginScene();
    ScreenVertex q[4];
    ScreenQuad(q, 0, 0, 64, 64, 0xFFFF0000, 0.25f);
    DrawQuad(q);
    ScreenQuad(q, 0, 0, 64, 64, 0xFF00FF00, 0.4f);
    DrawQuad(q);  // still in front of 0.5
    // With the depth test disabled, the blue quad at 0.9 covers the left half, even though it lies
    // behind the stored 0.5.
    device->SetRenderState(D3DRS_ZENABLE, 0);
    ScreenQuad(q, 0, 0, 32, 64, 0xFF0000FF, 0.9f);
    DrawQuad(q);
    device->EndScene();
    const Pixels px = ReadBackBuffer();
    // (40, 30) is outside the blue quad, so green, the last quad that passed the depth test there,
    // remains.
    EXPECT_EQ(px.at(40, 30), 0xFF00FF00u);
    EXPECT_EQ(px.at(10, 30), 0xFF0000FFu);
}

TEST_F(GlDeviceTest, RenderToTextureThenSample)
{
    Texture* target = nullptr;
    ASSERT_EQ(device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), S_OK);
    Surface* level = nullptr;
    target->GetSurfaceLevel(0, &level);
    device->SetRenderTarget(0, level);
    // The render target now points at the 32 x 32 texture level instead of the back buffer.
    device->SetDepthStencilSurface(nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->BeginScene();
    ScreenVertex q[4];
    ScreenQuad(q, 0, 0, 16, 16, 0xFF00FF00);
    DrawQuad(q);
    device->EndScene();

    // The texture is switched back to sampling. The 32 x 32 texture is stretched over the 64 x 64
    // back buffer, so its green 16 x 16 corner becomes the top-left 32 x 32 pixels.
    device->SetRenderTarget(0, backBuffer);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTexture(0, target);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    ScreenQuad(q, 0, 0, 64, 64, 0xFFFFFFFF);
    DrawQuad(q);
    device->EndScene();
    device->SetTexture(0, nullptr);
    const Pixels px = ReadBackBuffer();
    SavePng(px, "gl_render_to_texture");
    // Green at the top left and red elsewhere show that the rendered image was not flipped on its
    // way through the texture.
    EXPECT_EQ(px.at(5, 5), 0xFF00FF00u);
    EXPECT_EQ(px.at(50, 5), 0xFFFF0000u);
    EXPECT_EQ(px.at(5, 50), 0xFFFF0000u);
    level->Release();
    target->Release();
}

TEST_F(GlDeviceTest, ScaledAndFormatConvertingCopies)
{
    Surface* source = nullptr;
    Surface* half = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(64, 64, D3DFMT_A8R8G8B8, 0, 0, 0, &source), S_OK);
    ASSERT_EQ(device->CreateRenderTarget(32, 32, D3DFMT_X8R8G8B8, 0, 0, 0, &half), S_OK);
    // Vertical stripes one pixel wide, black and white, with alpha 0.
    for (i32 x = 0; x < 64; x += 2) {
        // Only the even columns are filled, with white at alpha 0. The odd columns stay black.
        RECT stripe{x, 0, x + 1, 64};
        device->ColorFill(source, &stripe, 0x00FFFFFF);
    }
    // Halving the width merges each white and black pair into grey at about 0x80.
    ASSERT_EQ(device->StretchRect(source, nullptr, half, nullptr, D3DTEXF_LINEAR), S_OK);
    Pixels px = Read(half);
    // The source alpha is 0, but a pixel of an X8 target reads back with alpha 0xFF.
    EXPECT_TRUE(Near(px.at(7, 7), 0xFF808080, 2));  // averaged, and opaque in an X8 target
    // With point filtering, each destination pixel takes a single source column, so it is pure
    // white or pure black.
    ASSERT_EQ(device->StretchRect(source, nullptr, half, nullptr, D3DTEXF_POINT), S_OK);
    px = Read(half);
    for (u32 x = 0; x < 32; ++x)  // whole texels only
        EXPECT_TRUE(px.at(x, 3) == 0xFFFFFFFFu || px.at(x, 3) == 0xFF000000u) << x;

    // A 16-bit texture through UpdateSurface and sampling.
    Surface* sysmem = nullptr;
    Texture* texture = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(2, 1, D3DFMT_A4R4G4B4, D3DPOOL_SYSTEMMEM, &sysmem), S_OK);
    ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT, &texture), S_OK);
    D3DLOCKED_RECT locked;
    sysmem->LockRect(&locked, nullptr, 0);
    // A4R4G4B4 texels: 0xF84C is alpha F, red 8, green 4, blue C, which reads back as 0xFF8844CC.
    // 0xF0F0 is alpha F, red 0, green F, blue 0, which is opaque green.
    static_cast<u16*>(locked.pBits)[0] = 0xF84C;
    static_cast<u16*>(locked.pBits)[1] = 0xF0F0;
    sysmem->UnlockRect();
    Surface* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    ASSERT_EQ(device->UpdateSurface(sysmem, nullptr, level, nullptr), S_OK);
    device->SetTexture(0, texture);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    ScreenVertex q[4];
    ScreenQuad(q, 0, 0, 64, 64, 0xFFFFFFFF);
    DrawQuad(q);
    device->EndScene();
    px = ReadBackBuffer();
    // The 2 x 1 texture is stretched over 64 pixels, so x 10 samples the first texel and x 50 the
    // second. The white diffuse leaves the texel colour as it is.
    EXPECT_EQ(px.at(10, 10), 0xFF8844CCu);
    EXPECT_EQ(px.at(50, 10), 0xFF00FF00u);
    for (Unknown* u : std::initializer_list<Unknown*>{level, texture, sysmem, source, half})
        u->Release();
}

// Stage 1 adds its texture to stage 0's, as the glow's composition does.
TEST_F(GlDeviceTest, TwoStageAdditionAndOpaqueFormats)
{
    // The X8 texel's alpha byte of 0 must read as 1. That makes SRCALPHA/INVSRCALPHA blending draw
    // the source fully over the white clear.
    Texture* a = MakeTexture(1, 1, D3DFMT_X8R8G8B8, {0x00402010});  // alpha byte 0, read as 1
    // Converted to R5G6B5, this colour reads back as about 0x08, 0x41, 0xFF.
    Texture* b = MakeTexture(1, 1, D3DFMT_R5G6B5, {0xFF0840F8});
    device->SetTexture(0, a);
    device->SetTexture(1, b);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    device->BeginScene();
    ScreenVertex q[4];
    ScreenQuad(q, 0, 0, 64, 64, 0xFFFFFFFF);
    DrawQuad(q);
    device->EndScene();
    // Stage 1 adds the two textures: 40+08 = 48 and 20+41 = 61, while 10+FF clamps at FF. The
    // result is 0xFF4861FF.
    EXPECT_TRUE(Near(ReadBackBuffer().at(20, 20), 0xFF4861FF, 1));
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    a->Release();
    b->Release();
}

// A stage without a texture reads white: modulating by it leaves the colour as it is.
// Setting a texture on that stage, with no other state changed, must then take effect.
TEST_F(GlDeviceTest, StageWithoutTextureReadsWhiteUntilOneIsSet)
{
    Texture* base = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0xFF806040});
    Texture* half = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0xFF808080});
    device->SetTexture(0, base);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // Stages 1 and 2 each multiply their texture into the result so far. Neither has a texture
    // yet.
    for (u32 stage : {1u, 2u}) {
        device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
        device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
    }
    // From buffers, which stay bound between the draws (a draw from memory unbinds its
    // vertices, and so changes more than the texture).
    ScreenVertex q[4];
    ScreenQuad(q, 0, 0, 64, 64, 0xFFFFFFFF);
    // Two triangles, 0-1-2 and 0-2-3, make the quad from the four vertices that ScreenQuad filled.
    const u16 fan[6] = {0, 1, 2, 0, 2, 3};
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof q, 0, SCREEN_FVF, D3DPOOL_MANAGED, &vertices), S_OK);
    ASSERT_EQ(device->CreateIndexBuffer(sizeof fan, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), S_OK);
    void* data = nullptr;
    vertices->Lock(0, 0, &data, 0);
    std::memcpy(data, q, sizeof q);
    vertices->Unlock();
    indices->Lock(0, 0, &data, 0);
    std::memcpy(data, fan, sizeof fan);
    indices->Unlock();
    device->SetFVF(SCREEN_FVF);
    device->SetStreamSource(0, vertices, 0, sizeof(ScreenVertex));
    device->SetIndices(indices);
    auto draw = [&] {
        device->BeginScene();
        // Base vertex 0 and minimum index 0, four vertices, starting at index 0, two triangles.
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), S_OK);
        device->EndScene();
        return ReadBackBuffer().at(20, 20);
    };
    EXPECT_EQ(draw(), 0xFF806040u) << "stages 1 and 2 without textures";
    device->SetTexture(2, half);
    // Stage 2's half-grey texel halves each channel: 80, 60, 40 become about 40, 30, 20.
    EXPECT_TRUE(Near(draw(), 0xFF403020u, 1)) << "stage 2 given a texture";
    // The buffers are unbound before they are released.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    for (u32 stage = 0; stage < 3; ++stage)
        device->SetTexture(stage, nullptr);
    vertices->Release();
    indices->Release();
    base->Release();
    half->Release();
}

TEST_F(GlDeviceTest, ResetKeepsManagedTexturesUsable)
{
    Texture* texture = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0xFF123456});
    device->SetTexture(0, texture);
    device->BeginScene();
    ScreenVertex q[4];
    ScreenQuad(q, 0, 0, 64, 64, 0xFFFFFFFF);
    DrawQuad(q);
    device->EndScene();
    // The fixture's reference to the back buffer is dropped before Reset. Direct3D 9 refuses a
    // Reset while such references remain.
    SafeRelease(backBuffer);
    D3DPRESENT_PARAMETERS p = TestPresentParameters(40, 20);
    ASSERT_EQ(device->Reset(&p), S_OK);
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), S_OK);
    device->SetTexture(0, texture);
    device->BeginScene();
    // The new target is 40 x 20, so the quad is sized to match. Its last pixel (39, 19) must still
    // show the texture made before the Reset.
    ScreenQuad(q, 0, 0, 40, 20, 0xFFFFFFFF);
    DrawQuad(q);
    device->EndScene();
    const Pixels px = ReadBackBuffer();
    EXPECT_EQ(px.width, 40u);
    EXPECT_EQ(px.at(39, 19), 0xFF123456u);
    texture->Release();
}

TEST_F(GlDeviceTest, OversizedResourcesFailCleanly)
{
    Texture* t = nullptr;
    D3DCAPS9 caps;
    d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
    // A width twice the reported maximum must be refused with INVALIDCALL, and the out pointer
    // must be left null.
    EXPECT_EQ(device->CreateTexture(caps.MaxTextureWidth * 2, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &t),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(t, nullptr);
    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), S_OK);
    EXPECT_NE(std::string(id.Description), "");
}

class GlMultisampleTest : public GlTest {
protected:
    // Opens the device with a 64 x 64 back buffer and a sample count of 4.
    void SetUp() override { Open(64, 64, 4); }
};

TEST_F(GlMultisampleTest, EdgesAreSmoothedAndResolvedOnCopy)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    const ScreenVertex diagonal[3] = {
        {0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {64, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {0, 64, 0, 1, 0xFFFFFFFF, 0, 0}};
    device->SetFVF(SCREEN_FVF);
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, diagonal, sizeof(ScreenVertex));
    device->EndScene();
    const Pixels px = ReadBackBuffer();
    SavePng(px, "gl_multisample");
    int partial = 0;  // pixels whose centres lie on the edge x + y = 64
    // Walks the pixels that lie on the hypotenuse x + y = 64, for x 1..63, and counts those whose
    // blue channel lies strictly between black and white. Without multisampling each of them would
    // be 0 or 255.
    for (u32 x = 1; x < 64; ++x) {
        const int grey = Channel(px.at(x, 64 - x), 0);
        partial += grey > 0 && grey < 255;
    }
    // More than half of the 63 edge pixels must be partly covered. Pixels well inside the triangle
    // must be full white, and pixels well outside it black.
    EXPECT_GT(partial, 32);
    EXPECT_EQ(px.at(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(px.at(60, 60), 0xFF000000u);
}

// Copies into and out of a multisampled back buffer at each level the setup offers: out
// of it the samples are resolved first, into it the copy fills every sample, scaled or not.
class GlMultisampleCopyTest : public GlTest, public ::testing::WithParamInterface<u32> {
protected:
    // Opens a 64 x 64 back buffer with the sample count given by the test parameter.
    void SetUp() override { Open(64, 64, GetParam()); }

    // Red left half, blue right half, a green square at the top left.
    Surface* Pattern(u32 size)
    {
        Surface* s = nullptr;
        EXPECT_EQ(device->CreateRenderTarget(size, size, D3DFMT_X8R8G8B8, 0, 0, 0, &s), S_OK);
        // For size 64, the halves split at x 32 and the green corner is 16 x 16.
        const i32 h = static_cast<i32>(size) / 2, q = static_cast<i32>(size) / 4;
        const RECT left{0, 0, h, 2 * h}, right{h, 0, 2 * h, 2 * h}, corner{0, 0, q, q};
        device->ColorFill(s, &left, 0xFFFF0000);
        device->ColorFill(s, &right, 0xFF0000FF);
        device->ColorFill(s, &corner, 0xFF00FF00);
        return s;
    }
    static void ExpectPattern(const Pixels& px, u32 size)
    {
        // Size / 8 lies inside the green corner, which is size / 4 wide. Size - 2 stays clear of
        // any blended last column or row.
        EXPECT_EQ(px.at(size / 8, size / 8), 0xFF00FF00u);
        EXPECT_EQ(px.at(size / 8, size - 2), 0xFFFF0000u);
        EXPECT_EQ(px.at(size - 2, size / 8), 0xFF0000FFu);
        EXPECT_EQ(px.at(size - 2, size - 2), 0xFF0000FFu);
    }
};

TEST_P(GlMultisampleCopyTest, CopiesResolveOutOfAndFillEverySampleOfTheBackBuffer)
{
    D3DSURFACE_DESC desc;
    backBuffer->GetDesc(&desc);
    // Confirms that the back buffer really is multisampled at the level under test.
    ASSERT_EQ(desc.MultiSampleType, GetParam());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);

    Surface* same = Pattern(64);
    // The pattern is copied in at the same size. Every sample must be filled, or the resolved read
    // would mix in the black clear.
    ASSERT_EQ(device->StretchRect(same, nullptr, backBuffer, nullptr, D3DTEXF_LINEAR), S_OK) << "unscaled in";
    ExpectPattern(ReadBackBuffer(), 64);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    Surface* small = Pattern(16);
    // A 16 x 16 pattern is scaled up fourfold with point filtering. The result must show the same
    // layout as the 64 x 64 copy.
    ASSERT_EQ(device->StretchRect(small, nullptr, backBuffer, nullptr, D3DTEXF_POINT), S_OK) << "scaled in";
    ExpectPattern(ReadBackBuffer(), 64);

    Surface* half = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(32, 32, D3DFMT_X8R8G8B8, 0, 0, 0, &half), S_OK);
    // Copying out of the multisampled buffer must resolve it first. The 32 x 32 result keeps the
    // layout at half size.
    ASSERT_EQ(device->StretchRect(backBuffer, nullptr, half, nullptr, D3DTEXF_LINEAR), S_OK) << "scaled out";
    ExpectPattern(Read(half), 32);

    const RECT box{40, 40, 48, 48};
    // ColorFill also writes straight into the multisampled back buffer.
    EXPECT_EQ(device->ColorFill(backBuffer, &box, 0xFFFFFFFF), S_OK);
    EXPECT_EQ(ReadBackBuffer().at(44, 44), 0xFFFFFFFFu);

    // As on the device the layer stands in for: a read-back wants a resolved surface.
    Surface* sysmem = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(64, 64, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &sysmem), S_OK);
    // GetRenderTargetData must refuse the multisampled source with INVALIDCALL.
    EXPECT_EQ(device->GetRenderTargetData(backBuffer, sysmem), D3DERR_INVALIDCALL);
    for (Unknown* u : std::initializer_list<Unknown*>{same, small, half, sysmem})
        u->Release();
}

// The copy tests run at 2 and 4 samples, with names x2 and x4.
INSTANTIATE_TEST_SUITE_P(Samples, GlMultisampleCopyTest, ::testing::Values(2u, 4u),
                         [](const auto& info) { return "x" + std::to_string(info.param); });

// The layer keeps a multisampled target's resolved copy while nothing is written to it, and
// leaves out a clear that repeats the last one on an untouched target. Each kind of write
// must end both: a read after it sees it, and the same clear again undoes it.
class GlWriteTrackingTest : public GlTest, public ::testing::WithParamInterface<u32> {
protected:
    // Opens a 32 x 32 back buffer with the sample count from the parameter. A count of 0 means no
    // multisampling.
    void SetUp() override { Open(32, 32, GetParam()); }

    // The centre pixel through a scaled copy (which reads the resolved copy) and through a
    // whole read (which resolves straight into its surface).
    void ExpectCentre(u32 colour, const char* when)
    {
        Surface* small = nullptr;
        ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, 0, 0, 0, &small), S_OK);
        // A point-filtered copy down to 8 x 8 is made, so its pixel (4, 4) comes from near the
        // centre (16, 16) of the back buffer.
        ASSERT_EQ(device->StretchRect(backBuffer, nullptr, small, nullptr, D3DTEXF_POINT), S_OK);
        EXPECT_EQ(Read(small).at(4, 4), colour) << when << ", scaled copy";
        small->Release();
        EXPECT_EQ(ReadBackBuffer().at(16, 16), colour) << when << ", whole read";
    }
};

TEST_P(GlWriteTrackingTest, EachKindOfWriteShowsAfterAReadAndTheSameClearAgainUndoesIt)
{
    constexpr u32 RED = 0xFFFF0000, GREEN = 0xFF00FF00;
    Surface* green = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(32, 32, D3DFMT_X8R8G8B8, 0, 0, 0, &green), S_OK);
    device->ColorFill(green, nullptr, GREEN);
    const struct {
        const char* name;
        std::function<void()> write;
    } writes[] = {
        {"draw",
         [&] {
             device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
             device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
             ScreenVertex q[4];
             ScreenQuad(q, 0, 0, 32, 32, GREEN);
             device->BeginScene();
             DrawQuad(q);
             device->EndScene();
         }},
        {"copy", [&] { EXPECT_EQ(device->StretchRect(green, nullptr, backBuffer, nullptr, D3DTEXF_NONE), S_OK); }},
        {"fill", [&] { EXPECT_EQ(device->ColorFill(backBuffer, nullptr, GREEN), S_OK); }},
        {"clear", [&] { EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, GREEN, 1.0f, 0), S_OK); }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        // This read, right after the red clear, builds the resolved copy. The write that follows
        // must cause the next read to replace it.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, RED, 1.0f, 0);
        ExpectCentre(RED, "cleared");
        w.write();
        ExpectCentre(GREEN, "written after a read");
        // The red clear is repeated with the write in between. The second red clear must not be
        // skipped as a repeat of the first, or green would remain.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, RED, 1.0f, 0);
        w.write();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, RED, 1.0f, 0);
        ExpectCentre(RED, "the same clear again right after the write");
    }
    green->Release();
}

// The write tracking runs without multisampling (x0) as well as at 2 and 4 samples.
INSTANTIATE_TEST_SUITE_P(Samples, GlWriteTrackingTest, ::testing::Values(0u, 2u, 4u),
                         [](const auto& info) { return "x" + std::to_string(info.param); });

}  // namespace
}  // namespace plat
