// The main function's restart at the title and the story frame loop's result codes, with
// the scenario runtime on scripts written into a temporary Game folder.
#include "app/main_loop.h"

#include <string>

#include "app/graphics.h"
#include "app/temp_folder.h"
#include "app_fixture.h"
#include "gfx/recording_fixture.h"
#include "platform/time/clock.h"
#include "scenario/scenario_load.h"
#include "scene/frame.h"
#include "sound/sound_device.h"

namespace {

constexpr plat::UINT FRAME_DONE = 0x8001;
int g_frames = 0;
int g_quitAtFrame = 0;  // the frame whose present is refused by a quit request; 0 never
bool g_framePosted = false;
u32 g_now = 0;

// A frame reads the clock, which posts one message; the frame's present pumps it, after the
// script step. So the request stands in for the prompt's yes given during that frame.
u32 ClockThatCountsFrames()
{
    if (!g_framePosted && g_MainWindow) {
        g_framePosted = true;
        plat::PostMessage(g_MainWindow, FRAME_DONE, 0, 0);
    }
    return g_now += 16;
}

void OnFrameDone(plat::UINT)
{
    g_framePosted = false;
    if (++g_frames == g_quitAtFrame)
        g_ScreenMode = -1;
}

class MainLoopTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        g_frames = g_quitAtFrame = 0;
        g_framePosted = false;
        g_Device = plat::CreateRecordingDevice(800, 600, &d3d, &g_PresentParams);
        ASSERT_NE(g_Device, nullptr);
        recorder = plat::GetRecorder(g_Device);
        apptest::g_TestMessageHandler = OnFrameDone;
        plat::SetMillisecondSource(ClockThatCountsFrames);
        CreateObjectRegistry();
        CreateFixedFrames();  // the adventure frame's scene root, camera and light
        std::memset(&g_SystemBlock, 0, sizeof g_SystemBlock);
        ResetSettings(255);
    }
    void TearDown() override
    {
        plat::SetMillisecondSource(nullptr);
        apptest::g_TestMessageHandler = nullptr;
        ReleaseFixedFrames();
        DestroyObjectRegistry();
        plat::SafeRelease(g_Device);
        plat::SafeRelease(d3d);
        AppTest::TearDown();
    }
    // ClearTargets calls: each clears depth once.
    size_t Clears() const
    {
        size_t n = 0;
        for (const plat::RecordedCall& c : recorder->calls())
            n += c.name == "Clear" && c.args[2] == D3DCLEAR_ZBUFFER;
        return n;
    }

    TempFolder folder;
    plat::Direct3D* d3d = nullptr;
    plat::Recorder* recorder = nullptr;
};

TEST_F(MainLoopTest, WithoutScriptOneFrameIsPresentedAndTheRunEnds)
{
    ScenarioState& s = g_ScenarioState;
    InitScenarioState(s);
    EXPECT_EQ(RunFrameLoop(s), 1);
    EXPECT_EQ(Clears(), 3u);  // at the start and in the frame, and the frame's letterbox mask
    EXPECT_EQ(recorder->presents(), 1u);
    ReleaseScenarioState(s);
}

TEST_F(MainLoopTest, QuitRequestEndsTheLoopAtThePresent)
{
    ScenarioState& s = g_ScenarioState;
    InitScenarioState(s);
    g_quitAtFrame = 1;
    EXPECT_EQ(RunFrameLoop(s), -1);
    ReleaseScenarioState(s);
}

TEST_F(MainLoopTest, MouseAndButtonsReachTheStateEachFrame)
{
    ScenarioState& s = g_ScenarioState;
    InitScenarioState(s);
    PutCursor(321, 123);
    g_quitAtFrame = 1;
    RunFrameLoop(s);
    EXPECT_EQ(s.mouseX, 321);
    EXPECT_EQ(s.mouseY, 123);
    ReleaseScenarioState(s);
}

TEST_F(MainLoopTest, EndOfTheTitleRestartsWithAnEmptyGameUntilQuit)
{
    folder.Put("TEXT/Title.txt", "[END]\r\n");
    g_quitAtFrame = 2;
    g_GameState.flags[3] = 5;
    RunGame();
    EXPECT_EQ(g_frames, 2);  // the title ran twice: once per restart
    EXPECT_STREQ(g_GameState.scenarioFile, "TEXT\\Title.txt");
    EXPECT_EQ(g_GameState.flags[3], 0);
    EXPECT_EQ(g_GameState.cameraSpeed, 1.0f);
    EXPECT_EQ(g_GameState.motionTrack[9][9].time, -1.0f);
    EXPECT_EQ(g_GameState.positionTrack[0][0].time, -1.0f);
    EXPECT_EQ(g_GameState.rotationTrack[4][2].time, -1.0f);
    EXPECT_EQ(g_GameState.fadeSchedule[9].time, -1.0f);
    EXPECT_EQ(g_ScreenMode, -1);
}

TEST_F(MainLoopTest, LoopModeRunsInsteadOfTheStoryAndEnds)
{
    g_SystemBlock.loopMode = 1;
    RunGame();
    EXPECT_EQ(recorder->presents(), 0u);
    EXPECT_EQ(g_ScreenMode, g_AppliedScreenMode);
}

}  // namespace
