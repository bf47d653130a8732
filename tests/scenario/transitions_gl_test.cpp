// A fade caught half-way on a real OpenGL device: the live scene and the colour blended,
// the letterbox black above them.
#include <string>

#include "core/game_state.h"
#include "core/graphics.h"
#include "core/main_window_handle.h"
#include "core/screen_mode.h"
#include "platform/time/clock.h"
#include "platform/win/fake/fake_backends.h"
#include "platform/win/window.h"
#include "render/frame_ops.h"
#include "render/sprite.h"
#include "scenario/scenario_state.h"
#include "scenario/transitions.h"
#include "scene/frame.h"
#include "tests/platform/gfx/gl_fixture.h"

namespace {

u32 g_Now = 0;
int g_Frames = 0;
int g_StopAtFrame = 0;
u32 g_FrameMs = 0;

constexpr plat::UINT FRAME_DONE = 0x8001;
bool g_framePosted = false;

// A frame reads the clock, which posts one message; the present pumps it. So every frame
// advances the clock by a fixed step, and a quit request stops the loop at the present of
// the chosen frame, which leaves that frame in the back buffer.
u32 Now()
{
    if (!g_framePosted && g_MainWindow) {
        g_framePosted = true;
        plat::PostMessage(g_MainWindow, FRAME_DONE, 0, 0);
    }
    return g_Now;
}

plat::LRESULT PlainWndProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l)
{
    if (m == FRAME_DONE) {
        g_framePosted = false;
        g_Now += g_FrameMs;
        if (++g_Frames == g_StopAtFrame)
            g_ScreenMode = -1;
        return 0;
    }
    return plat::DefWindowProc(h, m, w, l);
}

class TransitionsGlTest : public plat::GlTest {
protected:
    void SetUp() override
    {
        Close();
        Open(800, 600, 0);
        g_Device = device;
        g_PresentParams = plat::TestPresentParameters(800, 600);
        fakes = plat::fake::InstallFakeBackends();
        g_MainWindow = plat::CreateMainWindow("test", PlainWndProc, 0);
        plat::MoveWindow(g_MainWindow, 0, 0, 800, 600);
        plat::SetFocus(g_MainWindow);
        g_ScreenMode = g_AppliedScreenMode = SCREEN_MODE_WINDOW;
        g_Now = 0;
        g_Frames = 0;
        plat::SetMillisecondSource(Now);
        g_framePosted = false;
        CreateObjectRegistry();
        CreateFixedFrames();
        std::memset(&g_GameState, 0, sizeof g_GameState);
        InitScenarioState(state);
    }
    void TearDown() override
    {
        ReleaseScenarioState(state);
        ReleaseFixedFrames();
        DestroyObjectRegistry();
        plat::SetMillisecondSource(nullptr);
        g_MainWindow = nullptr;
        plat::win::ResetWindowLayer();
        g_InScene = 0;
        g_Device = nullptr;
        g_ScreenMode = g_AppliedScreenMode = SCREEN_MODE_WINDOW;
        plat::GlTest::TearDown();
    }

    ScenarioState state{};
    plat::fake::FakeBackends fakes;
};

u32 Channel(u32 argb, int shift) { return (argb >> shift) & 0xFF; }

TEST_F(TransitionsGlTest, FadeOutHalfWayBlendsTheSceneWithTheColour)
{
    // Frame 1 takes no time (the clock starts ahead), frame 2 takes 2.5 s of a 5 s fade,
    // frame 3 shows the result.
    g_FrameMs = 2500;
    g_StopAtFrame = 3;
    RunFade(state, 2.0f, 1, 0xFFFFFFFF, 1);
    ASSERT_EQ(g_Frames, 3);
    const plat::Pixels px = ReadBackBuffer();
    // The scene is the clear grey 0x80; half white over it.
    const u32 middle = px.at(400, 300);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>(Channel(middle, shift)), (0x80 + 0xFF) / 2, 2) << std::hex << middle;
    // The letterbox bars stay black above the colour.
    EXPECT_EQ(px.at(400, 20) & 0xFFFFFF, 0u);
    EXPECT_EQ(px.at(400, 560) & 0xFFFFFF, 0u);
    SavePng(px, "fade_half_way");
}

}  // namespace
