/*
 * Checks key, mouse-button, wheel and display queries against the fake window system. Each test
 * sets the held keys, button bits, wheel injections or mode list directly, then calls the query.
 * GetAsyncKeyState reports a held key as a negative value and a released one as zero.
 * ReadMouseState reads the buttons and drains the accumulated wheel steps. It is also the poll
 * that decides how long a tap made between polls stays visible to later key queries.
 */
#include "tests/platform/win/win_fixture.h"

#include <set>

using namespace plat;
using namespace wintest;

TEST_F(WinTest, KeyStateReadsHeldKeysWithEitherSideForTheGenericModifiers)
{
    // Each case holds a set of keys, queries one virtual key and says whether it should read held.
    // A generic modifier such as VK_CONTROL reads held if either side is held. A held generic code
    // does not make a sided one read held, as the third case shows.
    struct Case {
        std::set<int> held;
        int vk;
        bool down;
    } cases[] = {
        {{VK_LCONTROL}, VK_CONTROL, true},
        {{VK_RCONTROL}, VK_CONTROL, true},
        {{VK_CONTROL}, VK_LCONTROL, false},
        {{VK_RMENU}, VK_MENU, true},
        {{VK_LSHIFT}, VK_SHIFT, true},
        {{VK_F12}, VK_F12, true},
        {{VK_F12}, VK_F9, false},
        {{'Z'}, 'Z', true},
        {{VK_NUMPAD0 + 5}, VK_NUMPAD0 + 5, true},
        {{}, VK_RETURN, false},
    };
    CreateMainWindow("t", RecordingWndProc, 0);
    for (const Case& c : cases) {
        // Replacing the whole set each round keeps one case's keys from leaking into the next.
        sys().keysDown = c.held;
        EXPECT_EQ(GetAsyncKeyState(c.vk) < 0, c.down) << "vk " << c.vk;
    }
}

TEST_F(WinTest, KeysHeldInADialogWindowCountAndButtonsReadTheMouse)
{
    CreateMainWindow("t", RecordingWndProc, 0);
    // The toolkit has its own held-key set, and a key held there, as in a dialog, counts as much
    // as one held in the window system.
    kit().keysDown = {VK_TAB};
    EXPECT_LT(GetAsyncKeyState(VK_TAB), 0);
    // Button bits here: 1 is left, 2 is right and 4 is middle, so 1 | 4 reads left and middle held
    // and right released.
    sys().buttons = 1 | 4;
    EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0);
    EXPECT_LT(GetAsyncKeyState(VK_MBUTTON), 0);
}

TEST_F(WinTest, WheelStepsAddUpUntilRead)
{
    CreateMainWindow("t", RecordingWndProc, 0);
    // Wheel steps sum with their sign: 1 + 2 - 1 gives the 2 read below. The read empties the sum,
    // so the second read finds 0.
    sys().InjectWheel(1);
    sys().InjectWheel(2);
    sys().InjectWheel(-1);
    sys().buttons = 2;
    MouseState state{};
    ASSERT_TRUE(ReadMouseState(&state));
    EXPECT_EQ(state.wheelSteps, 2);
    EXPECT_FALSE(state.buttons[0]);
    EXPECT_TRUE(state.buttons[1]);
    ASSERT_TRUE(ReadMouseState(&state));
    EXPECT_EQ(state.wheelSteps, 0);
}

TEST_F(WinTest, DisplayModesAreOnePerSizeLargestFirst)
{
    // The two 1920 x 1080 entries differ only in refresh rate, so four modes shrink to three,
    // sorted widest first, and the 60 Hz entry is the one kept. The desktop size comes from the
    // fake system, not from this list.
    sys().modes = {{800, 600, 60}, {1920, 1080, 60}, {1920, 1080, 50}, {640, 480, 75}};
    auto modes = EnumDisplayModes();
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0].width, 1920);
    EXPECT_EQ(modes[0].refreshRate, 60);
    EXPECT_EQ(modes[2].width, 640);
    int w = 0, h = 0;
    GetDesktopSize(&w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
}

TEST_F(WinTest, NoNativeWindowWithoutTheRealSystem)
{
    // Under the fakes there is no SDL window, so the native handle is null both for the main
    // window and for a null handle.
    HWND main = CreateMainWindow("t", RecordingWndProc, 0);
    EXPECT_EQ(GetNativeWindow(main), nullptr);
    EXPECT_EQ(GetNativeWindow(nullptr), nullptr);
}

TEST_F(WinTest, ATapBetweenTwoPollsReadsHeldFromTheNextPollToTheOneAfter)
{
    CreateMainWindow("t", RecordingWndProc, 0);
    MouseState state{};
    // This first poll sets the boundary, so the taps below fall between it and the next poll.
    ReadMouseState(&state);
    sys().InjectButtonTap(1);
    sys().InjectKeyTap(VK_RETURN);
    sys().InjectKeyTap(VK_LCONTROL);
    // Every query of the frame after the tap sees it; the generic Ctrl reads either side.
    ASSERT_TRUE(ReadMouseState(&state));
    EXPECT_TRUE(state.buttons[0]);
    EXPECT_FALSE(state.buttons[1]);
    for (int query = 0; query < 2; ++query) {
        EXPECT_LT(GetAsyncKeyState(VK_RETURN), 0);
        EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
        EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
    }
    // A key never tapped stays at zero, so the taps do not mark every key held.
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    // The poll after that finds it released.
    ASSERT_TRUE(ReadMouseState(&state));
    EXPECT_FALSE(state.buttons[0]);
    EXPECT_EQ(GetAsyncKeyState(VK_RETURN), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
}

TEST_F(WinTest, APressHeldAcrossPollsReadsHeldOnlyWhileHeld)
{
    CreateMainWindow("t", RecordingWndProc, 0);
    MouseState state{};
    // Unlike the tap test, the button and key here also stay in the held-state sets, so each poll
    // keeps them held. Only clearing that state lets the next poll see them released.
    sys().InjectButtonTap(2);  // the press event of a button that stays down
    sys().buttons = 2;
    sys().keysDown = {VK_ESCAPE};
    sys().InjectKeyTap(VK_ESCAPE);
    for (int poll = 0; poll < 3; ++poll) {
        ReadMouseState(&state);
        EXPECT_TRUE(state.buttons[1]) << poll;
        EXPECT_LT(GetAsyncKeyState(VK_ESCAPE), 0) << poll;
    }
    sys().buttons = 0;
    sys().keysDown.clear();
    ReadMouseState(&state);
    EXPECT_FALSE(state.buttons[1]);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
}
