// The main window on SDL under a real X display: messages, frames, keys, wheel, cursor, waiting.
#include "platform/win/backend.h"
#include "tests/platform/win/display_helpers.h"

#include <SDL.h>
#include <unistd.h>

#include <string>

using namespace plat;
using namespace wintest;

namespace {

// Every message either procedure receives, in order. SetUp clears it so that counts cover one test
// only.
std::vector<UINT> g_messages;

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    g_messages.push_back(m);
    // WM_CLOSE is answered here instead of going to DefWindowProc, which would destroy the window.
    // The close test relies on the window surviving.
    return m == WM_CLOSE ? 0 : DefWindowProc(h, m, w, l);
}

// A dialog procedure that records each message and handles none, returning FALSE every time.
INT_PTR FrameProc(HWND, UINT m, WPARAM, LPARAM)
{
    g_messages.push_back(m);
    return FALSE;
}

// Counts a message across both procedures, so it cannot tell which window received it.
int Count(UINT m)
{
    int n = 0;
    for (UINT x : g_messages)
        n += x == m;
    return n;
}

// Runs each test against a real X display and skips when none is present. SetUp resets the window
// layer and creates the main window with the process id in its title, so xdotool finds only this
// run's window. It then sizes the window 800 x 600, the size the frame tests centre on.
class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "needs an X display";
        // Clearing the layer first keeps a window left by an earlier test from blocking the single
        // main window.
        win::ResetWindowLayer();
        g_messages.clear();
        title_ = "win-e2e-" + std::to_string(getpid());
        main_ = CreateMainWindow(title_.c_str(), Proc, 0);
        ASSERT_NE(main_, nullptr);
        MoveWindow(main_, 0, 0, 800, 600);
    }
    void TearDown() override { win::ResetWindowLayer(); }

    // The X window of the frame, found by its title once it is mapped.
    std::string XWindow()
    {
        std::string id;
        // Pumping between searches lets SDL handle the map events. The title is anchored at both
        // ends so a longer title does not match, and only the first id is kept. An empty result
        // means the window never appeared within PumpUntil's limit.
        PumpUntil([&] {
            id = RunOutput("xdotool search --onlyvisible --name '^" + title_ + "$' 2>/dev/null | head -1");
            return !id.empty();
        });
        return id;
    }

    std::string title_;
    HWND main_ = nullptr;
};

}  // namespace

TEST_F(SdlWindowTest, PostedMessagesReachTheProcedureAndTheNativeWindowIsSdls)
{
    // WM_CREATE was counted during SetUp's CreateMainWindow.
    EXPECT_EQ(Count(WM_CREATE), 1);
    EXPECT_NE(GetNativeWindow(main_), nullptr);
    PostMessage(main_, WM_USER + 500, 0, 0);
    ASSERT_TRUE(PumpUntil([] { return Count(WM_USER + 500) == 1; }));
    DestroyWindow(main_);
    EXPECT_EQ(Count(WM_DESTROY), 1);
}

TEST_F(SdlWindowTest, WindowFrameIsCentredAtTheBackBufferSizeAndFullScreenFillsTheDesktop)
{
    // Creating the frame sends WM_INITDIALOG to FrameProc and shows the X window.
    HWND frame = CreateFrameWindow(main_, FRAME_WINDOW, title_.c_str(), FrameProc, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Count(WM_INITDIALOG), 1);
    ASSERT_FALSE(XWindow().empty()) << "the frame is shown";
    int dw = 0, dh = 0;
    GetDesktopSize(&dw, &dh);
    ASSERT_GT(dw, 0);
    RECT r{};
    // The main window is centred on the desktop at its 800 x 600 size. On a 1920 x 1080 desktop
    // its corner is 960 - 400, 540 - 300, which is 560, 240.
    ASSERT_TRUE(PumpUntil([&] {
        GetWindowRect(main_, &r);
        return r.left == dw / 2 - 400 && r.top == dh / 2 - 300;
    })) << r.left
        << "," << r.top;
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(r.bottom - r.top, 600);

    // Switching the same frame to full screen scales the 800 x 600 buffer into the desktop while
    // keeping its shape.
    CreateFrameWindow(main_, FRAME_FULLSCREEN, title_.c_str(), FrameProc, 0);
    RECT want = FitRectKeepingAspect(800, 600, dw, dh);
    EXPECT_TRUE(PumpUntil([&] {
        GetWindowRect(main_, &r);
        return r.left == want.left && r.top == want.top && r.right == want.right && r.bottom == want.bottom;
    })) << r.left
        << "," << r.top << "," << r.right << "," << r.bottom;
    // The X window itself covers the desktop, not only SDL's idea of it (no window manager here).
    const std::string geometry = "X=0\nY=0\nWIDTH=" + std::to_string(dw) + "\nHEIGHT=" + std::to_string(dh);
    std::string shell;
    EXPECT_TRUE(PumpUntil([&] {
        // grep drops the window id and screen lines, so only position and size are compared
        // against the string above.
        shell = RunOutput("xdotool getwindowgeometry --shell " + XWindow() + " | grep -v -e WINDOW= -e SCREEN=");
        return shell == geometry;
    })) << shell;

    // And back to a window of the back buffer's size in the middle.
    CreateFrameWindow(main_, FRAME_WINDOW, title_.c_str(), FrameProc, 0);
    // Back in a window, the X geometry returns to the centred 800 x 600 position computed as
    // before.
    const std::string windowed =
        "X=" + std::to_string(dw / 2 - 400) + "\nY=" + std::to_string(dh / 2 - 300) + "\nWIDTH=800\nHEIGHT=600";
    EXPECT_TRUE(PumpUntil([&] {
        shell = RunOutput("xdotool getwindowgeometry --shell " + XWindow() + " | grep -v -e WINDOW= -e SCREEN=");
        return shell == windowed;
    })) << shell;
    // A real display lists at least one mode.
    EXPECT_FALSE(EnumDisplayModes().empty());
}

TEST_F(SdlWindowTest, KeyStateFollowsAKeyHeldInTheWindow)
{
    CreateFrameWindow(main_, FRAME_WINDOW, title_.c_str(), FrameProc, 0);
    std::string id = XWindow();
    ASSERT_FALSE(id.empty());
    // --sync waits until X reports the focus change before the test goes on.
    Shell("xdotool windowfocus --sync " + id);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == main_; })) << "the main window takes the focus";

    // xdotool's ctrl is the left Control, so the sided checks below see left held and right not
    // held.
    Shell("xdotool keydown --window " + id + " ctrl+F12");
    EXPECT_TRUE(PumpUntil([] { return GetAsyncKeyState(VK_CONTROL) < 0 && GetAsyncKeyState(VK_F12) < 0; }));
    EXPECT_LT(GetAsyncKeyState(VK_LCONTROL), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_RCONTROL), 0);
    Shell("xdotool keyup --window " + id + " ctrl+F12");
    // Both keys are released by the same keyup.
    EXPECT_TRUE(PumpUntil([] { return GetAsyncKeyState(VK_CONTROL) == 0 && GetAsyncKeyState(VK_F12) == 0; }));
    Shell("xdotool keydown --window " + id + " z");
    EXPECT_TRUE(PumpUntil([] { return GetAsyncKeyState('Z') < 0; }));
    Shell("xdotool keyup --window " + id + " z");
}

TEST_F(SdlWindowTest, MouseOverTheWindowSetsTheCursorMessageTheWheelAndTheButtons)
{
    HWND frame = CreateFrameWindow(main_, FRAME_WINDOW, title_.c_str(), FrameProc, 0);
    ASSERT_FALSE(XWindow().empty());
    // The client centre of the 800 x 600 window, turned into screen coordinates for SetCursorPos.
    POINT centre{400, 300};
    ClientToScreen(main_, &centre);
    ASSERT_TRUE(SetCursorPos(centre.x, centre.y));
    POINT p{};
    ASSERT_TRUE(PumpUntil([&] {
        GetCursorPos(&p);
        return p.x == centre.x && p.y == centre.y;
    }));
    ScreenToClient(main_, &p);
    EXPECT_EQ(p.x, 400);
    EXPECT_EQ(p.y, 300);
    Shell("xdotool mousemove_relative 3 3");
    // A 3-pixel move inside the window gives at least two WM_SETCURSOR messages, and Count does
    // not tell them apart by window.
    EXPECT_TRUE(PumpUntil([] { return Count(WM_SETCURSOR) >= 2; })) << "the main window's and, passed up, the frame's";

    MouseState state{};
    ReadMouseState(&state);
    // In X, button 4 is wheel up and 5 is wheel down, so 4, 4, 5, 4 nets 2 steps. Each read drains
    // the sum, so the steps are added across polls until they reach 2.
    Shell("xdotool click 4 click 4 click 5 click 4");
    i32 steps = 0;
    EXPECT_TRUE(PumpUntil([&] {
        ReadMouseState(&state);
        steps += state.wheelSteps;
        return steps == 2;
    })) << steps;

    // X button 3 is the right button, read as VK_RBUTTON and as buttons[1].
    Shell("xdotool mousedown 3");
    EXPECT_TRUE(PumpUntil([] { return GetAsyncKeyState(VK_RBUTTON) < 0; }));
    ReadMouseState(&state);
    EXPECT_TRUE(state.buttons[1]);
    Shell("xdotool mouseup 3");
    EXPECT_TRUE(PumpUntil([] { return GetAsyncKeyState(VK_RBUTTON) == 0; }));
    (void)frame;
}

// A press and release that both happen between two polls: real X input through XTEST, and
// SDL's own events.
TEST_F(SdlWindowTest, APressReleasedBeforeThePollIsSeenByThatPoll)
{
    CreateFrameWindow(main_, FRAME_WINDOW, title_.c_str(), FrameProc, 0);
    const std::string id = XWindow();
    ASSERT_FALSE(id.empty());
    Shell("xdotool windowfocus --sync " + id);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == main_; }));
    POINT centre{400, 300};
    ClientToScreen(main_, &centre);
    Shell("xdotool mousemove --sync " + std::to_string(centre.x) + " " + std::to_string(centre.y));
    // Letting the move settle means the click below starts from a known, released state.
    PumpFor(100);
    MouseState state{};
    ReadMouseState(&state);
    ASSERT_FALSE(state.buttons[0]);

    // The click and Return each press and release at once. Each must still read held on some poll
    // before PumpUntil gives up.
    Shell("xdotool click 1 key Return");
    bool click = false, enter = false;
    EXPECT_TRUE(PumpUntil([&] {
        ReadMouseState(&state);
        click = click || state.buttons[0];
        enter = enter || GetAsyncKeyState(VK_RETURN) < 0;
        return click && enter;
    })) << "xdotool's click "
        << click << ", its Return " << enter;
    // Two more polls are needed: one may still show the tap, and the one after it must find the
    // tap released.
    ReadMouseState(&state);
    ReadMouseState(&state);
    EXPECT_FALSE(state.buttons[0]);
    EXPECT_EQ(GetAsyncKeyState(VK_RETURN), 0);

    auto* window = static_cast<SDL_Window*>(GetNativeWindow(main_));
    // Pushing a down and an up before any poll reproduces a tap inside SDL's own queue, addressed
    // to the main window's SDL id.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = SDL_BUTTON_RIGHT;
        SDL_PushEvent(&e);
    }
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window);
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        SDL_PushEvent(&e);
    }
    // The poll that takes both events reports the button and key held, and the next poll releases
    // them.
    ReadMouseState(&state);
    EXPECT_TRUE(state.buttons[1]);
    EXPECT_LT(GetAsyncKeyState(VK_ESCAPE), 0);
    EXPECT_LT(GetAsyncKeyState(VK_RBUTTON), 0);
    ReadMouseState(&state);
    EXPECT_FALSE(state.buttons[1]);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
}

// XTEST motion without a button leaves SDL's global mouse cache behind; the cursor must not.
TEST_F(SdlWindowTest, TheCursorFollowsAMoveWithoutButton)
{
    CreateFrameWindow(main_, FRAME_WINDOW, title_.c_str(), FrameProc, 0);
    ASSERT_FALSE(XWindow().empty());
    PumpFor(100);
    // Three points spread over the client area, each checked in screen coordinates after an
    // absolute move.
    for (POINT client : {POINT{100, 100}, POINT{700, 500}, POINT{20, 580}}) {
        POINT want = client;
        ClientToScreen(main_, &want);
        Shell("xdotool mousemove --sync " + std::to_string(want.x) + " " + std::to_string(want.y));
        POINT p{};
        // The second argument widens PumpUntil's limit for this check to 2000.
        EXPECT_TRUE(PumpUntil(
            [&] {
                GetCursorPos(&p);
                return p.x == want.x && p.y == want.y;
            },
            2000))
            << p.x << "," << p.y << " for " << want.x << "," << want.y;
    }
}

TEST_F(SdlWindowTest, WaitingSleepsUntilAnEventOrATimer)
{
    CreateFrameWindow(main_, FRAME_WINDOW, title_.c_str(), FrameProc, 0);
    ASSERT_FALSE(XWindow().empty());
    // Draining the events that follow mapping keeps them from ending the wait measured below.
    PumpFor(200);
    // A mouse move made by another process 300 ms from now ends the wait; a spinning wait
    // would go round thousands of times meanwhile.
    POINT inside{100, 100};
    ClientToScreen(main_, &inside);
    // The trailing & lets Shell return at once, so the move happens while the test is already
    // pumping.
    Shell("(sleep 0.3; xdotool mousemove " + std::to_string(inside.x) + " " + std::to_string(inside.y) + ") &");
    // Clearing here means only a WM_SETCURSOR from the delayed move counts.
    g_messages.clear();
    int rounds = 0;
    EXPECT_TRUE(PumpUntil([&] {
        ++rounds;
        return Count(WM_SETCURSOR) > 0;
    }));
    // Fewer than 50 rounds across roughly 300 ms shows that each round blocks on the system rather
    // than polling.
    EXPECT_LT(rounds, 50);

    // With no input, a 50 ms timer alone must wake the wait within the same bound.
    SetTimer(main_, 3, 50);
    rounds = 0;
    EXPECT_TRUE(PumpUntil([&] {
        ++rounds;
        return Count(WM_TIMER) > 0;
    }));
    EXPECT_LT(rounds, 50);
}

TEST_F(SdlWindowTest, WindowEventsBecomeTheCloseAndTheTaskSwitch)
{
    HWND frame = CreateFrameWindow(main_, FRAME_FULLSCREEN, title_.c_str(), FrameProc, 0);
    ASSERT_FALSE(XWindow().empty());
    PumpFor(200);
    // Called once first to take any focus loss already recorded, so the check at the end sees only
    // the pushed one.
    TakeFullScreenFocusLoss();
    auto* window = static_cast<SDL_Window*>(GetNativeWindow(main_));
    // A close event and a focus-lost event, pushed straight into SDL's queue for the main window.
    for (Uint8 what : {SDL_WINDOWEVENT_CLOSE, SDL_WINDOWEVENT_FOCUS_LOST}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window);
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    g_messages.clear();
    // The close reaches Proc, which returns 0, so the frame is left in place.
    EXPECT_TRUE(PumpUntil([] { return Count(WM_CLOSE) == 1; })) << "the close box asks the frame";
    EXPECT_TRUE(IsWindow(frame));
    // The pushed focus loss during full screen is recorded and taken here.
    EXPECT_TRUE(TakeFullScreenFocusLoss());
}
