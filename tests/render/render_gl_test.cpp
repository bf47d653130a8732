// Sprites and the loading screen on a real OpenGL device (offscreen; Mesa's llvmpipe in CI).
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/graphics.h"
#include "render/effects.h"
#include "render/frame_ops.h"
#include "render/loading_screen.h"
#include "render/sprite.h"
#include "tests/core/temp_folder.h"
#include "tests/platform/gfx/gl_fixture.h"
#include "tests/platform/image/image_writers.h"

namespace {

using imagetest::Picture;

imagetest::Bytes Tga32(const Picture& p)
{
    imagetest::TgaLayout tga;
    tga.depth = 32;
    tga.descriptor = 0x28;
    return imagetest::WriteTga(tga, p);
}

Picture Plain(u32 w, u32 h, u32 colour) { return {w, h, std::vector<u32>(w * h, colour)}; }

// The engine's globals point at the test's GL device (which the fixture owns).
class RenderGlTest : public plat::GlTest {
protected:
    void SetUp() override
    {
        plat::GlTest::SetUp();
        g_Device = device;
        g_PresentParams = plat::TestPresentParameters(64, 64);
        CreateObjectRegistry();
    }
    void TearDown() override
    {
        StopLoadingScreen();
        DestroyObjectRegistry();
        g_InScene = 0;
        g_Device = nullptr;
        plat::GlTest::TearDown();
    }

    TempFolder folder;
};

TEST_F(RenderGlTest, ASpriteDrawnOneToOneIsTexelExactAndTheRightWayUp)
{
    // A checker with a red top-left texel and a blue bottom-right one.
    Picture checker{8, 8, {}};
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 8; ++x)
            checker.px.push_back((x + y) % 2 ? 0xFF000000u : 0xFFFFFFFFu);
    checker.px.front() = 0xFFFF0000u;
    checker.px.back() = 0xFF0000FFu;
    folder.Put("CHIP/checker.tga", Tga32(checker));
    SpriteObject* sprite = nullptr;
    ASSERT_EQ(LoadSprite(&sprite, "CHIP\\checker.tga"), 1);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
    ASSERT_EQ(BeginSceneOnce(), 1);
    // Texel centres on pixel centres: Direct3D's half-pixel offset, which callers apply.
    ASSERT_EQ(DrawSprite(sprite, 8 - 0.5f, 16 - 0.5f, 16 - 0.5f, 24 - 0.5f), 1);
    EndSceneOnce();
    const plat::Pixels px = ReadBackBuffer();
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 8; ++x)
            ASSERT_EQ(px.at(8 + x, 16 + y), checker.px[y * 8 + x]) << x << "," << y;
    EXPECT_EQ(px.at(7, 16), 0xFF808080u);
    EXPECT_EQ(px.at(16, 24), 0xFF808080u);
    ReleaseObject(sprite);
}

TEST_F(RenderGlTest, TheLoadingThreadPresentsWhileTheMainThreadCreatesTextures)
{
    folder.Put("CHIP/load_a.bmp", imagetest::WriteBmp({}, Plain(64, 48, 0xFF336699)));
    folder.Put("CHIP/load_b.tga", Tga32(Plain(256, 256, 0xFFFFFF00)));
    for (u32 i = 0; i < 8; ++i)
        folder.Put("MDL/t" + std::to_string(i) + ".tga", Tga32(Plain(32, 32, 0xFF000000u | (i + 1) * 0x10)));

    StartLoadingScreen();
    ASSERT_TRUE(g_LoadingThread.joinable());
    std::vector<SpriteObject*> loaded;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (u32 n = 0; std::chrono::steady_clock::now() < until; ++n) {
        SpriteObject* texture = nullptr;
        ASSERT_EQ(LoadModelTexture(&texture, ("MDL\\t" + std::to_string(n % 8) + ".tga").c_str()), 1);
        loaded.push_back(texture);
        if (loaded.size() > 16) {
            ReleaseObject(loaded.front());
            loaded.erase(loaded.begin());
        }
    }
    StopLoadingScreen();
    EXPECT_EQ(IsInScene(), 0);

    // The loading frame is in the back buffer: the background, the strip's cell over it.
    plat::Pixels px = ReadBackBuffer();
    EXPECT_EQ(px.at(4, 4), 0xFF336699u);
    EXPECT_EQ(px.at(24, 30), 0xFFFFFF00u);

    // A texture made while the other thread drew draws on this one.
    SpriteObject* last = loaded.back();
    last->alpha = 1.0f;  // the model-texture form keeps its has-alpha word there
    ASSERT_EQ(BeginSceneOnce(), 1);
    ASSERT_EQ(DrawSprite(last, 40 - 0.5f, 40 - 0.5f, 72 - 0.5f, 72 - 0.5f), 1);
    EndSceneOnce();
    px = ReadBackBuffer();
    D3DLOCKED_RECT locked;
    ASSERT_EQ(last->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    const u32 expected = static_cast<const u32*>(locked.pBits)[0] | 0xFF000000u;
    last->texture->UnlockRect(0);
    EXPECT_EQ(px.at(50, 50), expected);
    for (SpriteObject* s : loaded)
        ReleaseObject(s);
}

TEST_F(RenderGlTest, AnEffectThatDoesNotCompileIsLeftOutAndTheOthersLoad)
{
    for (int n = 1; n <= 5; ++n) {
        std::ifstream in(std::string(ALDERVALE_SOURCE_DIR) + "/data/Ef/EF0" + std::to_string(n) + ".ef");
        std::stringstream text;
        text << in.rdbuf();
        std::string body = text.str();
        // The shadow effect's first program gets a statement GLSL does not accept.
        if (n == 3)
            body.insert(body.find("{{") + 3, "vec4 broken = ;\n");
        folder.Put("Ef/EF0" + std::to_string(n) + ".ef", body);
    }
    LoadEffects();
    EXPECT_EQ(g_ShadowEffect, nullptr);
    for (plat::Effect* e : {g_ToonEffect, g_ToonHighlightEffect, g_PostEffect, g_FilterEffect})
        EXPECT_NE(e, nullptr);
    ReleaseEffects();
}

}  // namespace
