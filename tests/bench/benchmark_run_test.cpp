// Whole benchmark runs on the recording device, with a dancer and a stage written by the
// model writer, a captions file and a clock that steps 20 ms a reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/frame_clock.h"
#include "app/settings.h"
#include "app/setup_dialog.h"
#include "bench/benchmark.h"
#include "bench/demo_scene.h"
#include "bench/fps_counter.h"
#include "models/mdt_fixtures.h"
#include "platform/gfx/d3d_constants.h"
#include "app/graphics.h"
#include "platform/fx/effect.h"
#include "platform/time/clock.h"
#include "render/effects.h"
#include "render/render_targets.h"
#include "platform/win/win_types.h"
#include "render/sprite.h"
#include "scenario/script_fixture.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/light.h"
#include "shading/shading_params.h"

namespace {

u32 g_Now = 0;
u32 SteppingClock() { return g_Now += 20; }

struct BenchmarkRun : ScriptTest {
    void SetUp() override
    {
        ScriptTest::SetUp();
        // The dancer: the sample model dancing from time 0 to 400 at 100 units a second.
        MdtFile dancer = SampleModel();
        dancer.trailer.motions = {MakeMotion("Dance", 0, 400, 100)};
        const std::vector<u8> bytes = WriteOrDie(dancer);
        WriteFile("MDT\\Demo\\Demo.MDT", std::string(bytes.begin(), bytes.end()));
        WriteModel("MDT\\bg\\BG_03.mdt");
        WriteFile("Song.txt", Sjis("100:踊ろう\n"));
        g_SystemBlock.lighting = 1;
        g_SystemBlock.timeOfDay = 2;
        g_SystemBlock.blackBars = 1;
        g_UseDefaultStage = 1;
        plat::SetMillisecondSource(SteppingClock);
        PresentFramesUntilFailure(100000);
    }
    // The run's result and the frames it presented.
    std::pair<int, size_t> Run()
    {
        recorder->ClearLog();
        const int result = RunBenchmarkDemo(&state);
        return {result, recorder->CountCalls("Present")};
    }
};

TEST_F(BenchmarkRun, DancesToTheEndScoresAndLeavesTheSceneAsItWas)
{
    const i32 sceneChildren = GetChildCount(g_SceneRoot);
    const auto [score, frames] = Run();
    // Five seconds of fade-in, then two of fade-out to white, at three clock readings (60 ms)
    // a frame: 119 frames. The counter reports every 17 frames (1,020 ms), so seven reports
    // of 17 fold the starting 1 into 17 - 16 / 2^7 = 16.875, truncated to 16.
    EXPECT_EQ(frames, 119u);
    EXPECT_EQ(score, 16);
    EXPECT_STREQ(g_FpsText, "17");

    // Every frame's black bars: colour 0 and depth 0 over the top and bottom 50 rows.
    size_t bars = 0;
    for (const plat::RecordedCall& c : recorder->calls())
        bars += c.name == "Clear" && c.args[0] == 1 && c.args[2] == (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER) &&
                c.args[3] == 0 && c.args[4] == 0;
    EXPECT_EQ(bars, 2 * frames);

    // Stage, dancer, cameras and light set are gone; the glow keeps the light set's power.
    EXPECT_EQ(GetChildCount(g_SceneRoot), sceneChildren);
    EXPECT_EQ(g_CameraList.cameras[1], nullptr);
    EXPECT_EQ(g_LightSetIndex, 0);
    EXPECT_FLOAT_EQ(g_HdrPower, 0.51f);
    for (SpriteObject* glyph : state.glyphs)
        if (glyph)
            EXPECT_EQ(glyph->posX, -1000.0f);
}

// With rain, the glow and the soft filter on, every frame draws the rain, then builds the
// glow from the finished frame, then softens it: the glow's source pass comes after the
// frame's last rain drop and before its first blur pass.
TEST_F(BenchmarkRun, EachFrameDrawsTheWeatherThenTheGlowThenTheSoftFilter)
{
    for (const char* name : {"EF01.ef", "EF02.ef", "EF03.ef", "EF04.ef", "EF05.ef"}) {
        std::ifstream in(std::string(ALDERVALE_SOURCE_DIR "/data/Ef/") + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        WriteFile(std::string("Ef\\") + name, text.str());
    }
    ASSERT_EQ(LoadEffects(), 1);
    ASSERT_NE(g_PostEffect, nullptr);
    g_SystemBlock.hdrOn = g_SystemBlock.softFilterOn = 1;
    g_SystemBlock.depthOfFieldOn = 0;
    CreateRenderTargets();
    g_HdrOn = g_SoftFilterOn = 1;
    g_SystemBlock.weather = 1;  // rain
    SpriteObject* rain = nullptr;
    ASSERT_EQ(CreateBlankSprite(&rain, 8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0), 1);
    state.rainSprite = rain;

    plat::Surface* backBuffer = nullptr;
    ASSERT_EQ(g_Device->GetRenderTarget(0, &backBuffer), S_OK);
    const plat::Image* screen = &backBuffer->image();
    backBuffer->Release();
    struct Cleanup {
        ScenarioState& state;
        SpriteObject* rain;
        ~Cleanup()
        {
            state.rainSprite = nullptr;
            ReleaseObject(rain);
            ReleaseRenderTargets();
            ReleaseEffects();
            g_HdrOn = g_SoftFilterOn = 0;
        }
    } cleanup{state, rain};

    const auto [score, frames] = Run();
    ASSERT_GT(frames, 10u);
    // The draws that matter, in order, runs of one kind counted once: R rain, G the glow's
    // source, B the blur. Every frame gives R G B.
    std::string order;
    for (const plat::RecordedDraw& draw : recorder->draws()) {
        // The glow's source pass reads the frame's copy and the bright image; the blur reads
        // the frame's copy into the back buffer; the rain draws its drop sprite.
        char kind = 0;
        if (draw.textures[0] == g_HdrSourceTexture && draw.textures[1] == g_ScreenWorkTexture2)
            kind = 'G';
        else if (draw.textures[0] == g_ScreenWorkTexture1 && draw.renderTarget == screen)
            kind = 'B';
        else if (draw.textures[0] == rain->texture)
            kind = 'R';
        if (kind && (order.empty() || order.back() != kind))
            order += kind;
    }
    std::string expected;
    for (size_t f = 0; f < frames; ++f)
        expected += "RGB";
    EXPECT_EQ(order, expected);
}

TEST_F(BenchmarkRun, CtrlFastForwardsAndEscEndsTheDance)
{
    const size_t frames = Run().second;
    windows->keysDown = {plat::VK_CONTROL};
    // The motion runs eight times faster; the fades, on the same clock, too.
    EXPECT_LT(Run().second * 5, frames);

    windows->keysDown = {plat::VK_ESCAPE};
    const auto [escScore, escFrames] = Run();
    EXPECT_EQ(escFrames, 0u);
    EXPECT_EQ(escScore, 1);  // nothing folded into the starting score

    // Without the focus the keys do nothing.
    windows->focused = false;
    EXPECT_EQ(Run().second, frames);
}

TEST_F(BenchmarkRun, AMissingDancerEndsAtOnceWithNoScore)
{
    g_SystemBlock.costume = 7;  // no file name
    const auto [score, frames] = Run();
    EXPECT_EQ(score, 0);
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(g_LightSetIndex, 0);
    EXPECT_EQ(g_FastForwardAllowed, 1u);
}

}  // namespace

namespace {

using StagePicture = ScriptTest;

TEST_F(StagePicture, TheUsersPictureBecomesTheStagesTexture)
{
    SpriteObject* stage = nullptr;
    ASSERT_EQ(CreateBlankSprite(&stage, 4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0), 1);
    SetObjectName(stage, "bg04.bmp");
    WritePicture("user.tga", 0xFF00FF00, 16, 8);
    ReplaceStagePicture("user.tga");
    D3DSURFACE_DESC desc{};
    ASSERT_NE(stage->texture, nullptr);
    stage->texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 8u);
    EXPECT_EQ(FindObjectByName("user.tga", OBJ_SPRITE), nullptr);  // the emptied picture is gone
    EXPECT_EQ(stage->header.refCount, 1);  // the lookup's reference was given back

    // A picture that does not load leaves the stage's own.
    plat::Texture* own = stage->texture;
    ReplaceStagePicture("missing.tga");
    EXPECT_EQ(stage->texture, own);
    ReleaseObject(stage);
}

}  // namespace
