// The main function's restart at the title and the story frame loop's result codes, with
// the scenario runtime on scripts written into a temporary Game folder.
#include "app/main_loop.h"

#include <functional>
#include <string>

#include "core/graphics.h"
#include "core/input.h"
#include "platform/time/clock.h"
#include "scenario/scenario_load.h"
#include "scene/frame.h"
#include "sound/sound_device.h"
#include "tests/app/app_fixture.h"
#include "tests/app/frame_counter.h"
#include "tests/core/temp_folder.h"
#include "tests/platform/gfx/recording_fixture.h"

namespace {

using apptest::g_framePosted;
using apptest::g_frames;
using apptest::g_onFrame;
using apptest::g_quitAtFrame;
using apptest::g_reads;
using apptest::g_readsAtFirstPresent;

class MainLoopTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        apptest::StartCountingFrames();
        g_Device = plat::CreateRecordingDevice(800, 600, &d3d, &g_PresentParams);
        ASSERT_NE(g_Device, nullptr);
        recorder = plat::GetRecorder(g_Device);
        CreateObjectRegistry();
        CreateFixedFrames();  // the adventure frame's scene root, camera and light
        std::memset(&g_SystemBlock, 0, sizeof g_SystemBlock);
        ResetSettings(255);
    }
    void TearDown() override
    {
        apptest::StopCountingFrames();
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

    // The frame loop over TEXT\A.txt (and whatever else is in the folder) until the quit
    // asked for at the first present.
    i32 RunScriptFile(const std::string& text)
    {
        folder.Put("TEXT/A.txt", text);
        plat::MSG stale;
        while (plat::PeekMessage(&stale, plat::PM_REMOVE)) {
        }
        g_framePosted = false;
        g_frames = 0;
        g_reads = 0;
        std::memset(&g_GameState, 0, sizeof g_GameState);
        ScenarioState& s = g_ScenarioState;
        InitScenarioState(s);
        LoadScenario(s, "TEXT\\A.txt");
        s.advanceRequest = 1;
        s.revealProgress = 100000.0f;  // no text waiting: the first frame runs the script
        g_quitAtFrame = 1;
        recorder->ClearLog();
        const i32 result = RunFrameLoop(s);
        ReleaseScenarioState(s);
        return result;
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

// -1 (a statement runs again) and -2 (a transition presented its own frames) go to the next
// frame without drawing or presenting: the first present comes one frame later, with no
// more clears than a script that draws at once. -3 and below return at once.
TEST_F(MainLoopTest, ScriptResultsBelowZeroSkipTheFrameOrEndTheLoop)
{
    folder.Put("TEXT/B.txt", "[WAIT=100]\r\n");
    EXPECT_EQ(RunScriptFile("[WAIT=100]\r\n"), -1);
    const u32 oneFrame = g_readsAtFirstPresent;
    const size_t clears = Clears();

    struct Case {
        const char* name;
        const char* script;
    };
    const Case skipped[] = {
        {"run again (-1)", "[NEXT=TEXT\\B.txt]\r\n"},
        {"transition (-2)", "[BB=10][WAIT=100]\r\n"},
    };
    for (const Case& c : skipped) {
        SCOPED_TRACE(c.name);
        g_ScreenMode = g_AppliedScreenMode;
        EXPECT_EQ(RunScriptFile(c.script), -1);
        EXPECT_GE(g_frames, 1) << "presented once the script drew";
        EXPECT_EQ(Clears(), clears) << "nothing drawn in the skipped frame";
        EXPECT_GT(g_readsAtFirstPresent, oneFrame) << "the clock still ticked in the skipped frame";
    }

    // A quit asked for in the script (the benchmark's screens left with a quit request
    // standing): the loop returns without drawing or presenting.
    g_ScreenMode = SCREEN_REQUEST_QUIT;
    EXPECT_EQ(RunScriptFile("[DEMO][WAIT=100]\r\n"), -3);
    EXPECT_EQ(Clears(), 2u) << "the loop's first clear and the guide's one frame";
}

// After a modal screen (here the quit question, served by the adventure input), the button
// counts as held in the next frame, so the click that closed the screen is no new press.
TEST_F(MainLoopTest, AfterAModalScreenTheButtonCountsAsHeld)
{
    folder.Put("TEXT/A.txt", "[WAIT=100]\r\n");
    ScenarioState& s = g_ScenarioState;
    InitScenarioState(s);
    LoadScenario(s, "TEXT\\A.txt");
    s.advanceRequest = 1;
    s.quitPromptRequest = 1;
    g_quitAtFrame = 1;  // the question's own first frame: the quit stands
    EXPECT_EQ(RunFrameLoop(s), -1);
    EXPECT_EQ(s.quitPromptRequest, 0);
    EXPECT_EQ(s.buttons, 0) << "nothing pressed";
    EXPECT_EQ(s.prevButtons, MOUSE_LEFT);
    EXPECT_EQ(s.advanceRequest, 0) << "no click taken";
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
    bool restartedAtOnce = false;
    g_onFrame = [&](int frame) {
        ScenarioState& s = g_ScenarioState;
        if (frame == 1) {
            // What the first run left: a backlog and a script part-way.
            for (BacklogEntry& entry : s.backlog)
                std::strcpy(entry.text, "line");
            return;
        }
        // The restarted title ran its first statement in its first frame.
        restartedAtOnce = g_ScreenMode == SCREEN_REQUEST_RESTART;
        for (const BacklogEntry& entry : s.backlog)
            EXPECT_EQ(entry.text[0], 0);
    };
    RunGame();
    EXPECT_TRUE(restartedAtOnce);
    EXPECT_EQ(g_frames, 2);  // the title ran twice: once per restart
    EXPECT_STREQ(g_GameState.scenarioFile, "TEXT\\Title.txt");
    EXPECT_EQ(g_GameState.flags[3], 0);
    EXPECT_EQ(g_GameState.cameraSpeed, 1.0f);
    EXPECT_EQ(g_GameState.motionTrack[9][9].time, -1.0f);
    EXPECT_EQ(g_GameState.positionTrack[0][0].time, -1.0f);
    EXPECT_EQ(g_GameState.rotationTrack[4][2].time, -1.0f);
    EXPECT_EQ(g_GameState.fadeSchedule[9].time, -1.0f);
    EXPECT_EQ(g_GameState.eyeModeTrack[3][5].time, -1.0f);
    EXPECT_EQ(g_GameState.seSchedule[7].time, -1.0f);
    EXPECT_EQ(g_GameState.lastScheduledSe, -1);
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
