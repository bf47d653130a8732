// The transitions: their lengths and the held-button speed-up, one frame's sequence on the
// recording device, what they leave behind, the wipe's mask names and the quake.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/frame_clock.h"
#include "core/graphics.h"
#include "platform/gfx/d3d_constants.h"
#include "platform/time/clock.h"
#include "render/render_targets.h"
#include "render/sprite.h"
#include "scenario/camera_place.h"
#include "scenario/transitions.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "tests/scenario/script_fixture.h"

namespace {

u32 g_Now = 0;
// 100 ms pass at every reading, so a frame lasts a reading or two.
u32 SteppingNow() { return g_Now += 100; }

struct Transitions : ScriptTest {
    void SetUp() override
    {
        ScriptTest::SetUp();
        g_Now = 0;
        plat::SetMillisecondSource(SteppingNow);
        PresentFramesUntilFailure(100000);
        ClearCalls();
        ASSERT_TRUE(CreateBlankSprite(&state.windowSprite, 32, 32, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0));
        ASSERT_TRUE(CreateBlankSprite(&state.grabbedScreen, 32, 32, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0));
    }
    void TearDown() override
    {
        plat::SafeRelease(g_ScreenWorkSurface1);
        plat::SafeRelease(g_ScreenWorkSurface2);
        plat::SafeRelease(g_ScreenWorkTexture1);
        plat::SafeRelease(g_ScreenWorkTexture2);
        ScriptTest::TearDown();
    }
    void MakeWorkTextures()
    {
        for (plat::Texture** t : {&g_ScreenWorkTexture1, &g_ScreenWorkTexture2})
            ASSERT_EQ(g_Device->CreateTexture(800, 600, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, t),
                      S_OK);
        g_ScreenWorkTexture1->GetSurfaceLevel(0, &g_ScreenWorkSurface1);
        g_ScreenWorkTexture2->GetSurfaceLevel(0, &g_ScreenWorkSurface2);
    }
    // Seconds on the clock since the last ClearCalls.
    f32 Seconds() const { return static_cast<f32>(g_Now - start) / 1000.0f; }
    void ClearCalls()
    {
        ScriptTest::ClearCalls();
        start = g_Now;
    }
    u32 start = 0;
    // The transition's own length plus at most a second of set-up, first and last frames.
    void ExpectLasting(f32 seconds) const
    {
        EXPECT_GE(Seconds(), seconds);
        EXPECT_LE(Seconds(), seconds + 1.0f);
    }
};

TEST(TransitionStep, LengthsFollowTheRateAndTheHeldButton)
{
    struct Case {
        const char* what;
        TransitionProgress t;
        bool released;
        i32 buttons;
        int steps;  // of 0.1 s
    } cases[] = {
        {"fade out at 2", {0, 1, 0.2f, 10}, false, 0, 50},
        {"fade in at 2", {1, 0, -0.2f, 100}, false, 0, 50},
        {"fade at the least rate", {0, 1, MIN_TRANSITION_RATE / 10, 10}, false, 0, 1000},
        {"slide at 1", {0, SLIDE_END, 0.1f, 100}, false, 0, 110},
        {"fade out held", {0, 1, 0.2f, 10}, true, 1, 5},
        {"fade in held", {1, 0, -0.2f, 100}, true, 1, 1},
        {"held since before it began", {1, 0, -0.2f, 100}, false, 1, 50},
        {"right button", {1, 0, -0.2f, 100}, true, 2, 50},
    };
    for (Case& c : cases) {
        c.t.released = c.released;
        int steps = 1;
        while (!StepTransition(c.t, 0.1f, c.buttons) && steps < 5000)
            ++steps;
        EXPECT_NEAR(steps, c.steps, 1) << c.what;
        EXPECT_EQ(c.t.value, c.t.end) << c.what;
    }
}

TEST_F(Transitions, FadeRunsItsLengthAndSpeedsUpOnlyAfterARelease)
{
    RunFade(state, 2.0f, 1, 0, 1);
    ExpectLasting(5.0f);

    // Held from the start: no faster.
    ClearCalls();
    windows->buttons = 1;
    state.buttons = 1;
    RunFade(state, 2.0f, 0, 0, 1);
    ExpectLasting(5.0f);

    // Let go, then pressed again: a hundred times faster.
    ClearCalls();
    windows->buttons = 0;
    state.buttons = 0;
    windows->cursorReads = 0;
    RunFade(state, 2.0f, 0, 0, 1);
    EXPECT_LT(Seconds(), 1.0f);

    // A rate of 0 counts as 0.1: 100 seconds.
    ClearCalls();
    windows->cursorReads = -1;
    RunCrossFade(state, 0.0f);
    ExpectLasting(100.0f);
    EXPECT_EQ(state.grabbedScreen->alpha, 0.0f);
}

TEST_F(Transitions, FadeFrameDrawsTheColourBetweenSceneAndWindow)
{
    PresentFramesUntilFailure(0);  // one frame
    state.windowSprite->alpha = 0.7f;
    RunFade(state, 2.0f, 0, 0xFFFFFFFF, 1);
    EXPECT_EQ(AdventureFrames(), 1u);
    const plat::RecordedDraw* fade = DrawAt(-10.0f, -10.0f);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(FirstVertex(*fade).diffuse, 0xFFFFFFFF);
    EXPECT_EQ(fade->renderStates[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(fade->renderStates[D3DRS_SRCBLEND], static_cast<u32>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(fade->renderStates[D3DRS_DESTBLEND], static_cast<u32>(D3DBLEND_INVSRCALPHA));
    // The bars, then the button bar above the colour.
    const plat::RecordedDraw* bar = DrawAt(0.0f, 500.0f);
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(bar, fade);
    EXPECT_GT(&Draws().back(), bar);
    EXPECT_EQ(Draws().back().textures[0], state.windowSprite->texture);
    EXPECT_FLOAT_EQ(state.windowSprite->alpha, 0.7f);  // kept with the window on top

    // Without the window it is drawn under the colour and starts transparent afterwards.
    ClearCalls();
    RunFade(state, 2.0f, 1, 0, 0);
    EXPECT_EQ(&Draws().back(), DrawAt(-10.0f, -10.0f));
    EXPECT_EQ(state.windowSprite->alpha, 0.0f);
}

TEST_F(Transitions, WipeLoadsItsMaskByClampedIndexAndNeedsTheWorkTextures)
{
    RunWipe(state, 10.0f, 45, 1);
    EXPECT_EQ(recorder->presents(), 0u);  // no work textures: a cut

    MakeWorkTextures();
    WritePicture("Wipe\\Scroll.bmp", 0xFF808080, 16, 2);
    WritePicture("Wipe\\00.bmp", 0xFF808080, 2, 16);
    struct Case {
        int mask;
        u64 width;
    } cases[] = {{45, 16}, {39, 16}, {-3, 2}, {0, 2}};
    for (const Case& c : cases) {
        ClearCalls();
        RunWipe(state, 10.0f, c.mask, 0);
        u64 width = 0;
        for (const plat::RecordedCall& call : recorder->calls())
            if (call.name == "CreateTexture" && call.args[0] < 32)
                width = call.args[0];
        EXPECT_EQ(width, c.width) << c.mask;
        ExpectLasting(1.0f);
        // The composite: the wipe's work picture over the old picture, onto the back buffer.
        EXPECT_GT(DrawsWithTexture(g_ScreenWorkTexture2), 0u);
        EXPECT_EQ(state.buttons, 0);
    }
    EXPECT_STREQ(g_WipeMaskNames[36], "Blind");
    EXPECT_STREQ(g_WipeMaskNames[35], "35");
}

TEST_F(Transitions, SlideAndSoftWipeDrawTheGrabbedScreen)
{
    PresentFramesUntilFailure(0);
    RunFade3(state, 1.0f, 0xFFFFFFFF, 0);
    EXPECT_EQ(AdventureFrames(), 0u);  // over the colour, not the scene
    EXPECT_EQ(DrawsWithTexture(state.grabbedScreen->texture), 3u);

    ClearCalls();
    PresentFramesUntilFailure(100000);
    RunFade3(state, 1.0f, 0, 1);
    ExpectLasting(11.0f);
    // At the end the top band has slid a full width and more to the left.
    const plat::RecordedDraw* top = DrawAt(-800.0f * (SLIDE_END * SLIDE_END) - 0.5f, -0.5f);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->textures[0], state.grabbedScreen->texture);

    // The soft wipe: every column opaque at the start, the edge 40 pixels wide.
    struct Case {
        f32 edge;
        i32 column;
        f32 alpha;
    } cases[] = {{25, 0, 1}, {0.5f, 780, 0}, {0.5f, 799, 0.475f}, {1, 760, 0}, {1, 780, 0.5f}};
    for (const Case& c : cases)
        EXPECT_NEAR(SoftWipeColumnAlpha(c.edge, c.column), c.alpha, 1e-5f) << c.edge << " " << c.column;
    ClearCalls();
    RunSoftWipe(state, 5.0f);
    ExpectLasting(25.1f / 5.0f);
    EXPECT_EQ(g_FrameDelta, 0.0);  // the frame after the wipe does not see its length

    // Nothing to slide or wipe without a grabbed screen.
    ReleaseSlot(state.grabbedScreen);
    ClearCalls();
    RunFade3(state, 1.0f, 0, 0);
    RunSoftWipe(state, 1.0f);
    RunCrossFade(state, 1.0f);
    EXPECT_EQ(recorder->presents(), 0u);
}

TEST_F(Transitions, QuakeSwingsTheCameraAndFadesOutInItsLastSecond)
{
    struct Case {
        f32 timer, phase, offset;
    } cases[] = {{3.0f, 3.14159265f, 2.0f}, {0.5f, 3.14159265f, 1.0f}, {3.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SetFramePosition(g_CameraFrame, g_SceneRoot, 0.0f, 0.0f, 0.0f);
        g_GameState.quakeTimer = c.timer;
        g_GameState.quakePhase = c.phase;
        g_FrameDelta = 0.1;
        UpdateQuake(state);
        EXPECT_NEAR(GetFramePosition(g_CameraFrame, g_SceneRoot).x, c.offset, 1e-5f) << c.timer;
        EXPECT_FLOAT_EQ(g_GameState.quakeTimer, c.timer - 0.1f);
        EXPECT_FLOAT_EQ(g_GameState.quakePhase, c.phase - 3.0f);
    }
}

}  // namespace
