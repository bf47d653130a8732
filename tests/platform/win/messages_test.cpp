/*
 * Exercises the message layer on the fake backends: creating the one main window, the posted
 * queue, WM_QUIT, timers driven by the settable clock, waiting, destruction, and the conversion of
 * injected system input into messages. Tests advance g_now to make timers due. They read
 * dispatched messages from the global record through CountSeen, or from the list PumpAll returns.
 * Order matters throughout: posted messages come before a pending quit, and a quit comes before
 * due timers.
 */
#include "tests/platform/win/win_fixture.h"

using namespace plat;
using namespace wintest;

namespace {

// Returning -1 from WM_CREATE refuses creation, and CreateMainWindow then yields null.
LRESULT RefusingCreate(HWND h, UINT m, WPARAM w, LPARAM l) { return m == WM_CREATE ? -1 : DefWindowProc(h, m, w, l); }

// Posts to itself during WM_CREATE, as the program's start-up does.
LRESULT PostingCreate(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Records like RecordingWndProc but never calls DefWindowProc, so a WM_CLOSE here would not
    // destroy the window.
    g_seen.push_back({h, m, w, l});
    if (m == WM_CREATE)
        PostMessage(h, WM_USER + 500, 0, 0);
    return 0;
}

}  // namespace

TEST_F(WinTest, MainWindowGetsCreateInsideCreationAndStartsHiddenAndUnframed)
{
    HWND main = CreateMainWindow("title", PostingCreate, 77);
    ASSERT_NE(main, nullptr);
    // WM_CREATE arrives before CreateMainWindow returns, while the message it posted waits in the
    // queue for PumpAll.
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, WM_CREATE);
    EXPECT_EQ(g_seen[0].lParam, 77);
    EXPECT_FALSE(sys().shown);
    EXPECT_EQ(GetParent(main), nullptr);
    // The first main window still exists, so a second request yields null.
    EXPECT_EQ(CreateMainWindow("second", PostingCreate, 0), nullptr) << "one main window";

    auto taken = PumpAll();
    ASSERT_EQ(taken.size(), 1u);
    // 1524 is the WM_USER + 500 that PostingCreate posted, with WM_USER at 1024.
    EXPECT_EQ(taken[0].message, static_cast<UINT>(1524));
    EXPECT_EQ(CountSeen(main, 1524), 1);
}

TEST_F(WinTest, CreationFailsWhenTheProcedureOrTheWindowSystemRefuses)
{
    EXPECT_EQ(CreateMainWindow("t", RefusingCreate, 0), nullptr);
    // A refusing procedure leaves no window created in the fake system.
    EXPECT_FALSE(sys().created);
    sys().failCreate = true;
    EXPECT_EQ(CreateMainWindow("t", RecordingWndProc, 0), nullptr);
}

TEST_F(WinTest, PostedMessagesComeInOrderBeforeQuitAndTimers)
{
    HWND main = CreateMainWindow("t", RecordingWndProc, 0);
    // The timer is due after 100 ms, and the clock is moved to exactly that point before the quit
    // and the posts.
    ASSERT_TRUE(SetTimer(main, 7, 100));
    g_now += 100;
    PostQuitMessage(3);
    PostMessage(main, WM_USER + 1, 1, 2);
    PostMessage(nullptr, WM_USER + 2, 0, 0);

    MSG msg;
    // The first posted message comes out ahead of the earlier PostQuitMessage call.
    ASSERT_TRUE(PeekMessage(&msg, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1) << "peeking leaves it queued";
    // PumpAll stops at WM_QUIT without dispatching it, so the due timer stays queued for the peek
    // below.
    auto taken = PumpAll();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].message, WM_USER + 1);
    EXPECT_EQ(taken[0].wParam, 1u);
    // A message posted with a null handle is still queued and taken.
    EXPECT_EQ(taken[1].hwnd, nullptr);
    EXPECT_EQ(taken[2].message, WM_QUIT);
    EXPECT_EQ(taken[2].wParam, 3u);
    // The quit is taken once; the due timer comes next.
    ASSERT_TRUE(PeekMessage(&msg, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessage(&msg, PM_REMOVE));
}

TEST_F(WinTest, TimersFireByPeriodAndStopWhenKilledOrTheirWindowGoes)
{
    HWND main = CreateMainWindow("t", RecordingWndProc, 0);
    SetTimer(main, 0xFFFF, 500);
    MSG msg;
    // At 499 ms after setting, the 500 ms period has not elapsed; one more ms makes it due.
    g_now += 499;
    EXPECT_FALSE(PeekMessage(&msg, PM_REMOVE));
    g_now += 1;
    ASSERT_TRUE(PeekMessage(&msg, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    DispatchMessage(&msg);
    EXPECT_EQ(CountSeen(main, WM_TIMER), 1);
    // Dispatching the tick does not queue a second one until another full period passes.
    EXPECT_FALSE(PeekMessage(&msg, PM_REMOVE)) << "one message per period";
    g_now += 500;
    EXPECT_TRUE(PeekMessage(&msg, PM_REMOVE));

    EXPECT_TRUE(KillTimer(main, 0xFFFF));
    EXPECT_FALSE(KillTimer(main, 0xFFFF));
    g_now += 5000;
    EXPECT_FALSE(PeekMessage(&msg, PM_REMOVE));

    // Destroying the window drops its timers, so nothing arrives even after the 10 ms period.
    SetTimer(main, 1, 10);
    DestroyWindow(main);
    g_now += 100;
    EXPECT_FALSE(PeekMessage(&msg, PM_REMOVE));
    EXPECT_FALSE(SetTimer(main, 1, 10)) << "no timers for a window that is gone";
}

TEST_F(WinTest, WaitMessageReturnsAtOnceWhenSomethingIsReadyAndOtherwiseWaitsOnTheSystem)
{
    HWND main = CreateMainWindow("t", RecordingWndProc, 0);
    PostMessage(main, WM_USER, 0, 0);
    WaitMessage();
    // waitCount counts waits made on the system, and a queued post makes the wait return at once.
    EXPECT_EQ(sys().waitCount, 0);
    PumpAll();
    // A period of 0 is due immediately.
    SetTimer(main, 1, 0);
    WaitMessage();
    EXPECT_EQ(sys().waitCount, 0) << "a due timer does not wait";
    KillTimer(main, 1);
    WaitMessage();
    // With nothing queued or due, the wait goes to the system once.
    EXPECT_EQ(sys().waitCount, 1);
}

TEST_F(WinTest, DestroyWindowSendsDestroyAndForgetsTheHandle)
{
    HWND main = CreateMainWindow("t", RecordingWndProc, 0);
    PostMessage(main, WM_USER, 0, 0);
    EXPECT_TRUE(DestroyWindow(main));
    EXPECT_EQ(CountSeen(main, WM_DESTROY), 1);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(sys().created);
    EXPECT_FALSE(DestroyWindow(main));
    EXPECT_FALSE(PostMessage(main, WM_USER, 0, 0));
    // A message posted before stays queued and reaches nobody.
    g_seen.clear();
    auto taken = PumpAll();
    EXPECT_EQ(taken.size(), 1u);
    EXPECT_TRUE(g_seen.empty());
    // Sending to a destroyed handle returns 0 without calling any procedure.
    EXPECT_EQ(SendMessage(main, WM_USER, 0, 0), 0);
}

TEST_F(WinTest, DefaultCloseDestroysAndSendMessageCallsAtOnce)
{
    HWND main = CreateMainWindow("t", RecordingWndProc, 0);
    // RecordingWndProc passes WM_CLOSE to DefWindowProc, which destroys the window during the
    // send.
    SendMessage(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(CountSeen(main, WM_DESTROY), 1);
    EXPECT_FALSE(IsWindow(main));
}

TEST_F(WinTest, CloseBoxAndMouseMovesArriveAsMessagesOnlyWhenPumped)
{
    HWND main = CreateMainWindow("t", RecordingWndProc, 0);
    sys().InjectCloseBox();
    sys().InjectMouseMove({5, 5});
    sys().InjectMouseMove({6, 6});
    // Injected input waits in the system until the next pump converts it.
    EXPECT_TRUE(g_seen.size() == 1) << "only WM_CREATE so far";
    auto taken = PumpAll();
    ASSERT_EQ(taken.size(), 2u) << "mouse moves coalesce into one WM_SETCURSOR";
    EXPECT_EQ(taken[0].message, WM_CLOSE);
    EXPECT_EQ(taken[0].hwnd, main) << "no frame yet: the main window gets the close";
    EXPECT_EQ(taken[1].message, WM_SETCURSOR);
    // The cursor message packs the hit test in the low word of lParam and the mouse message that
    // caused it in the high word.
    EXPECT_EQ(LOWORD(static_cast<WPARAM>(taken[1].lParam)), static_cast<u32>(HTCLIENT));
    EXPECT_EQ(HIWORD(static_cast<WPARAM>(taken[1].lParam)), WM_MOUSEMOVE);
}
