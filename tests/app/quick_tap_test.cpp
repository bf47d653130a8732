// A press released before the next frame polls (a touchpad tap, a quick Enter) reaches the
// real screens: the fake window system delivers the press and the release between two polls,
// and each screen runs its own frame loop on a recording device until it ends by itself.
#include <functional>
#include <string>

#include "app/main_loop.h"
#include "bench/guide_screens.h"
#include "core/graphics.h"
#include "core/input.h"
#include "platform/time/clock.h"
#include "scenario/prompt.h"
#include "scene/frame.h"
#include "screens/system_menu.h"
#include "tests/app/app_fixture.h"
#include "tests/app/frame_counter.h"
#include "tests/core/temp_folder.h"
#include "tests/platform/gfx/recording_fixture.h"
#include "tests/platform/image/image_writers.h"

namespace {

using apptest::g_frames;
using apptest::g_onFrame;
// A screen that never sees the tap is ended here through a quit request.
constexpr int GIVE_UP_FRAME = 3000;

class QuickTapTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        apptest::StartCountingFrames();
        apptest::g_quitAtFrame = GIVE_UP_FRAME;
        g_Device = plat::CreateRecordingDevice(800, 600, &d3d, &g_PresentParams);
        ASSERT_NE(g_Device, nullptr);
        CreateObjectRegistry();
        CreateFixedFrames();
        std::memset(&g_SystemBlock, 0, sizeof g_SystemBlock);
        ResetSettings(255);
        InitMouse();
    }
    void TearDown() override
    {
        ReleaseMouse();
        apptest::StopCountingFrames();
        ReleaseFixedFrames();
        DestroyObjectRegistry();
        plat::SafeRelease(g_Device);
        plat::SafeRelease(d3d);
        AppTest::TearDown();
    }
    // Taps every `period` frames from `first` on: pressed and released before the next poll.
    void TapEvery(int first, int period, const std::function<void()>& tap)
    {
        g_onFrame = [=](int frame) {
            if (frame >= first && (frame - first) % period == 0)
                tap();
        };
    }
    bool GaveUp() const { return g_frames >= GIVE_UP_FRAME; }

    TempFolder folder;
    plat::Direct3D* d3d = nullptr;
};

TEST_F(QuickTapTest, TheControlsGuideEndsOnAClick)
{
    folder.Put("CHIP/ctrl.bmp", imagetest::WriteBmp({}, imagetest::Colours(32, 24)));
    PutCursor(400, 300);
    TapEvery(30, 25, [&] { sys().InjectButtonTap(1); });
    EXPECT_EQ(ShowControlsGuide(state), 0);
    EXPECT_FALSE(GaveUp()) << "the guide never saw the click";
}

TEST_F(QuickTapTest, TheScoreScreenEndsOnAClick)
{
    PutCursor(400, 300);
    TapEvery(30, 25, [&] { sys().InjectButtonTap(1); });
    EXPECT_EQ(ShowScoreScreen(state, 42), 0);
    EXPECT_FALSE(GaveUp()) << "the score screen never saw the click";
}

TEST_F(QuickTapTest, ThePromptTakesAQuickEnterOverYes)
{
    PutCursor(295, 295);
    TapEvery(30, 25, [&] { sys().InjectKeyTap(plat::VK_RETURN); });
    EXPECT_EQ(RunConfirmLoop(*state, PROMPT_OVERWRITE, nullptr, nullptr, 1), PROMPT_YES);
    EXPECT_FALSE(GaveUp()) << "the prompt never saw Enter";
}

TEST_F(QuickTapTest, TheSystemMenuClosesOnARightClick)
{
    PutCursor(100, 300);
    TapEvery(60, 25, [&] { sys().InjectButtonTap(2); });
    RunSystemMenu(*state);
    EXPECT_FALSE(GaveUp()) << "the menu never saw the right click";
}

TEST_F(QuickTapTest, TheMessageWindowAdvancesOnAQuickEnter)
{
    // The flag is set only once the message has been clicked away; then the run quits.
    // The first line is the script's heading; the message follows the blank line.
    folder.Put("TEXT/Title.txt", "ab\r\n\r\n\x82\xa0\r\n\r\n[FLG1=1]\r\n[END]\r\n");
    PutCursor(400, 300);
    bool advanced = false;
    g_onFrame = [&](int frame) {
        if (g_GameState.flags[1] == 1) {
            advanced = true;
            g_ScreenMode = -1;
        } else if (frame % 10 == 0) {
            sys().InjectKeyTap(plat::VK_RETURN);
        }
    };
    RunGame();
    EXPECT_TRUE(advanced) << "the message never saw Enter";
    EXPECT_FALSE(GaveUp());
}

}  // namespace
