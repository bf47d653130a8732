/*
 * Tests how frames wrap the main window, using the WinTest fixture's message log (g_seen,
 * CountSeen) and the fake system state in sys(). FrameTest creates an 800x600 main window. Each
 * test wraps it in a window frame or a full-screen frame through CreateFrameWindow. It then checks
 * placement, coordinate mapping both ways, replacement of an older frame, focus, close and show
 * state. The expected numbers show a 1280x1024 desktop. FitRect is a pure check of the
 * aspect-preserving fit that full screen relies on.
 */
#include "tests/platform/win/win_fixture.h"

using namespace plat;
using namespace wintest;

namespace {

// As the program's frame procedure: the cursor over the window gives the main window the focus.
HWND g_main = nullptr;
// Logs each message the same way the recording procedures do and returns FALSE so default handling
// still runs. On WM_SETCURSOR it hands the focus to the main window if the main window does not
// already have it.
INT_PTR FocusingFrameProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    g_seen.push_back({h, m, w, l});
    if (m == WM_SETCURSOR && GetFocus() != g_main)
        SetFocus(g_main);
    return FALSE;
}

class FrameTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        main_ = CreateMainWindow("title", RecordingWndProc, 0);
        // FocusingFrameProc receives no user data, so it reads the main window from this global,
        // which is reset for every test.
        g_main = main_;
        // The 800x600 client size is the size every frame test centres or scales.
        MoveWindow(main_, 0, 0, 800, 600);
    }
    HWND main_ = nullptr;
};

}  // namespace

TEST(FitRect, KeepsTheAspectAndCentres)
{
    // Worked example for 800x600 into 1280x1024: the scale is min(1280/800, 1024/600) = 1.6,
    // giving 1280x960, and the top margin is (1024-960)/2 = 32. For 1920x1080 the scale is 1.8,
    // giving 1440 wide with a left margin of 240. A zero source size yields the whole destination.
    struct Case {
        int sw, sh, dw, dh;
        RECT want;
    } cases[] = {
        {800, 600, 800, 600, {0, 0, 800, 600}},       {800, 600, 1280, 1024, {0, 32, 1280, 992}},
        {800, 600, 1920, 1080, {240, 0, 1680, 1080}}, {1024, 640, 1280, 1024, {0, 112, 1280, 912}},
        {0, 600, 100, 100, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        RECT r = FitRectKeepingAspect(c.sw, c.sh, c.dw, c.dh);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
    }
}

TEST_F(FrameTest, WindowFrameIsCentredAtTheClientSizeAndHoldsTheMainWindow)
{
    // The final 9 comes back as the lParam of WM_INITDIALOG, which is checked two lines below.
    HWND frame = CreateFrameWindow(main_, FRAME_WINDOW, "caption", RecordingDlgProc, 9);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(GetParent(main_), frame);
    EXPECT_EQ(CountSeen(frame, WM_INITDIALOG), 1);
    EXPECT_EQ(g_seen.back().lParam, 9);
    EXPECT_EQ(sys().frameMode, FRAME_WINDOW);
    // 1280 / 2 - 800 / 2, 1024 / 2 - 600 / 2
    EXPECT_EQ(sys().place.left, 240);
    EXPECT_EQ(sys().place.top, 212);
    // Right and bottom are left and top plus the 800x600 client size.
    EXPECT_EQ(sys().place.right, 1040);
    EXPECT_EQ(sys().place.bottom, 812);
    EXPECT_EQ(sys().title, "caption");
    EXPECT_TRUE(sys().shown);
    EXPECT_TRUE(IsWindowVisible(frame));

    POINT p{10, 20};
    ClientToScreen(main_, &p);
    // Client (10,20) plus the client origin (240,212) gives (250,232); ScreenToClient then undoes
    // the mapping exactly.
    EXPECT_EQ(p.x, 250);
    EXPECT_EQ(p.y, 232);
    ScreenToClient(main_, &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_LT(r.top, 212) << "the frame's rectangle includes its border";
}

TEST_F(FrameTest, FullScreenScalesTheClientIntoTheDesktop)
{
    ASSERT_NE(CreateFrameWindow(main_, FRAME_FULLSCREEN, "c", RecordingDlgProc, 0), nullptr);
    EXPECT_EQ(sys().frameMode, FRAME_FULLSCREEN);
    RECT r;
    ASSERT_TRUE(GetWindowRect(main_, &r));
    // The result matches the 800x600 into 1280x1024 case of FitRect, while the client rectangle
    // stays at the back-buffer size.
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 32);
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.bottom, 992);
    GetClientRect(main_, &r);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 600);

    // Client pixels are back-buffer pixels: 1.6 screen pixels each.
    POINT p{400, 300};
    ClientToScreen(main_, &p);
    // x = 400 * 1.6 = 640 and y = 32 + 300 * 1.6 = 512. Going back, screen y 0 gives (0 - 32) /
    // 1.6 = -20.
    EXPECT_EQ(p.x, 640);
    EXPECT_EQ(p.y, 512);
    POINT q{0, 0};
    ScreenToClient(main_, &q);
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, -20) << "the bar above the picture lies above the client area";
    // Sets the cursor at a screen point and maps it back, so both directions of the scaled mapping
    // have to agree.
    SetCursorPos(p.x, p.y);
    POINT c;
    GetCursorPos(&c);
    ScreenToClient(main_, &c);
    EXPECT_EQ(c.x, 400);
    EXPECT_EQ(c.y, 300);
}

TEST_F(FrameTest, ANewFrameReplacesTheOldAndTheMainWindowOutlivesIt)
{
    HWND first = CreateFrameWindow(main_, FRAME_WINDOW, "a", RecordingDlgProc, 0);
    HWND second = CreateFrameWindow(main_, FRAME_FULLSCREEN, "b", RecordingDlgProc, 0);
    // Creating the second frame destroys the first exactly once and moves the main window under
    // the new frame.
    EXPECT_EQ(CountSeen(first, WM_DESTROY), 1);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(GetParent(main_), second);
    DestroyWindow(second);
    EXPECT_TRUE(IsWindow(main_));
    EXPECT_EQ(GetParent(main_), nullptr);
    EXPECT_EQ(sys().frameMode, FRAME_FULLSCREEN) << "the window stays as it is until the next frame";
    // A mode value outside the two used above is refused with nullptr.
    EXPECT_EQ(CreateFrameWindow(main_, static_cast<FrameMode>(2), "c", RecordingDlgProc, 0), nullptr);
}

TEST_F(FrameTest, CloseBoxGoesToTheFrameAndCursorMovesReachItThroughTheMainWindow)
{
    HWND frame = CreateFrameWindow(main_, FRAME_WINDOW, "c", FocusingFrameProc, 0);
    SetFocus(frame);
    EXPECT_EQ(GetFocus(), frame);
    sys().InjectCloseBox();
    sys().InjectMouseMove({300, 300});
    // The injected events only reach windows at PumpAll, so clearing the log here keeps just what
    // that pump delivers.
    g_seen.clear();
    PumpAll();
    EXPECT_EQ(CountSeen(frame, WM_CLOSE), 1);
    EXPECT_EQ(CountSeen(main_, WM_CLOSE), 0);
    EXPECT_EQ(CountSeen(main_, WM_SETCURSOR), 1);
    EXPECT_EQ(CountSeen(frame, WM_SETCURSOR), 1) << "the default procedure passes it up";
    // The focus moved because FocusingFrameProc handled the WM_SETCURSOR that the main window
    // passed up.
    EXPECT_EQ(GetFocus(), main_);
    EXPECT_TRUE(IsWindow(frame)) << "a dialog procedure that ignores WM_CLOSE keeps its frame";
}

TEST_F(FrameTest, FocusIsNullWhileAnotherProgramHasIt)
{
    CreateFrameWindow(main_, FRAME_WINDOW, "c", RecordingDlgProc, 0);
    SetFocus(main_);
    EXPECT_EQ(GetFocus(), main_);
    // Clearing sys().focused stands for the whole program losing focus. GetFocus then answers
    // null, but the remembered focus comes back once the flag is set again.
    sys().focused = false;
    EXPECT_EQ(GetFocus(), nullptr);
    sys().focused = true;
    EXPECT_EQ(GetFocus(), main_);
}

TEST_F(FrameTest, FocusLossIsReportedOnceAndOnlyInFullScreen)
{
    CreateFrameWindow(main_, FRAME_WINDOW, "c", RecordingDlgProc, 0);
    sys().InjectFocusLoss();
    // In window mode a loss is never reported.
    EXPECT_FALSE(TakeFullScreenFocusLoss());
    sys().focused = true;
    HWND full = CreateFrameWindow(main_, FRAME_FULLSCREEN, "c", RecordingDlgProc, 0);
    sys().InjectFocusLoss();
    EXPECT_TRUE(TakeFullScreenFocusLoss());
    // Taking the loss clears it, so a second call finds nothing.
    EXPECT_FALSE(TakeFullScreenFocusLoss());

    sys().InjectFocusLoss();
    // This loss is pumped while in full screen, and then a window frame replaces the full-screen
    // one.
    PumpAll();
    CreateFrameWindow(main_, FRAME_WINDOW, "c", RecordingDlgProc, 0);
    EXPECT_FALSE(TakeFullScreenFocusLoss()) << "a loss seen before the switch to a window is forgotten";
    EXPECT_FALSE(IsWindow(full));
}

TEST_F(FrameTest, ShowMinimiseAndHideGoThroughTheFrame)
{
    HWND frame = CreateFrameWindow(main_, FRAME_WINDOW, "c", RecordingDlgProc, 0);
    // Minimising goes through the frame, and both the system flag and IsIconic reflect it.
    EXPECT_TRUE(ShowWindow(frame, SW_SHOWMINIMIZED));
    EXPECT_TRUE(sys().minimized);
    EXPECT_TRUE(IsIconic(frame));
    ShowWindow(frame, SW_SHOWNORMAL);
    EXPECT_FALSE(sys().minimized);
    ShowWindow(frame, SW_HIDE);
    EXPECT_FALSE(sys().shown);
    // Hiding the frame also makes the main window inside it invisible.
    EXPECT_FALSE(IsWindowVisible(main_));
}

TEST_F(FrameTest, MoveWindowResizesAWindowFrameAtOnce)
{
    CreateFrameWindow(main_, FRAME_WINDOW, "c", RecordingDlgProc, 0);
    EXPECT_TRUE(MoveWindow(main_, 0, 0, 1024, 768));
    EXPECT_EQ(sys().place.right - sys().place.left, 1024);
    // A zero width is rejected, and the client size stays at 1024.
    EXPECT_FALSE(MoveWindow(main_, 0, 0, 0, 768));
    RECT r;
    GetClientRect(main_, &r);
    EXPECT_EQ(r.right, 1024);
}
