// The main function's restart at the title and the story frame loop's result codes, with
// the scenario runtime on scripts written into a temporary Game folder.
#include "app/main_loop.h"

#include <string>

#include "app/graphics.h"
#include "app/temp_folder.h"
#include "app_fixture.h"
#include "gfx/recording_fixture.h"
#include "scenario/pending_entries.h"
#include "scenario/scenario_load.h"
#include "scene/frame.h"
#include "sound/sound_device.h"

namespace {

int g_draws = 0;
int g_quitAtDraw = 0;
bool g_systemMenuRan = false;
ScenarioState g_stateAtMenu;  // as the system menu found it

// The glow runs once in every adventure frame.
i32 CountCalls(const char* call, i32 fallback)
{
    const std::string c = call;
    if (c == "RunSystemMenu" && !g_systemMenuRan) {
        g_systemMenuRan = true;
        g_stateAtMenu = g_ScenarioState;
    }
    if (c == "RenderHdrPostProcess" && ++g_draws == g_quitAtDraw)
        g_ScreenMode = -1;  // a quit request, as the prompt's yes makes it
    return fallback;
}

class MainLoopTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        g_draws = g_quitAtDraw = 0;
        g_systemMenuRan = false;
        g_Device = plat::CreateRecordingDevice(800, 600, &d3d, &g_PresentParams);
        ASSERT_NE(g_Device, nullptr);
        recorder = plat::GetRecorder(g_Device);
        g_PendingCallSink = CountCalls;
        CreateObjectRegistry();
        CreateFixedFrames();  // the adventure frame's scene root, camera and light
        std::memset(&g_SystemBlock, 0, sizeof g_SystemBlock);
        ResetSettings(255);
    }
    void TearDown() override
    {
        g_PendingCallSink = nullptr;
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
    EXPECT_EQ(g_draws, 1);
    EXPECT_EQ(Clears(), 3u);  // at the start and in the frame, and the frame's letterbox mask
    EXPECT_EQ(recorder->presents(), 1u);
    ReleaseScenarioState(s);
}

TEST_F(MainLoopTest, QuitRequestEndsTheLoopAtThePresent)
{
    ScenarioState& s = g_ScenarioState;
    InitScenarioState(s);
    g_quitAtDraw = 1;
    EXPECT_EQ(RunFrameLoop(s), -1);
    ReleaseScenarioState(s);
}

TEST_F(MainLoopTest, MouseAndButtonsReachTheStateEachFrame)
{
    ScenarioState& s = g_ScenarioState;
    InitScenarioState(s);
    PutCursor(321, 123);
    sys().keysDown.insert(plat::VK_ESCAPE);
    RunFrameLoop(s);
    // The shortcut keys were polled and Esc served in the same frame.
    ASSERT_TRUE(g_systemMenuRan);
    EXPECT_EQ(g_stateAtMenu.mouseX, 321);
    EXPECT_EQ(g_stateAtMenu.mouseY, 123);
    EXPECT_EQ(g_stateAtMenu.buttons, 2);
    EXPECT_EQ(s.systemMenuRequest, 0);
    ReleaseScenarioState(s);
}

TEST_F(MainLoopTest, EndOfTheTitleRestartsWithAnEmptyGameUntilQuit)
{
    folder.Put("TEXT/Title.txt", "[END]\r\n");
    g_quitAtDraw = 2;
    g_GameState.flags[3] = 5;
    RunGame();
    EXPECT_EQ(g_draws, 2);  // the title ran twice: once per restart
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
    EXPECT_EQ(g_draws, 0);
    EXPECT_EQ(g_ScreenMode, g_AppliedScreenMode);
}

}  // namespace
