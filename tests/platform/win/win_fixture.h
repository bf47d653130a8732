// Fake backends, a settable clock and a recording window procedure for the window-layer tests.
#pragma once
#include "platform/time/clock.h"
#include "platform/win/backend.h"
#include "platform/win/dialog.h"
#include "platform/win/fake/fake_backends.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace wintest {

// One delivered message, as captured by the recording procedures.
struct Seen {
    plat::HWND hwnd;
    plat::UINT message;
    plat::WPARAM wParam;
    plat::LPARAM lParam;
};

// Inline variables give every test file the same record and the same clock.
inline std::vector<Seen> g_seen;
// The test clock in milliseconds. SetUp resets it to 1000 and installs Now as the source, so tests
// make timers due by adding to it.
inline u32 g_now = 1000;

inline u32 Now() { return g_now; }

// Records every message and leaves the rest to the defaults.
inline plat::LRESULT RecordingWndProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l)
{
    g_seen.push_back({h, m, w, l});
    return plat::DefWindowProc(h, m, w, l);
}

// The dialog counterpart: it records each message and returns FALSE, leaving every message
// unhandled.
inline plat::INT_PTR RecordingDlgProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l)
{
    g_seen.push_back({h, m, w, l});
    return plat::FALSE;
}

// Counts records that match both the window and the message.
inline int CountSeen(plat::HWND h, plat::UINT m)
{
    int n = 0;
    for (const Seen& s : g_seen)
        n += s.hwnd == h && s.message == m;
    return n;
}

// Dispatches everything waiting; returns the messages taken.
inline std::vector<plat::MSG> PumpAll()
{
    std::vector<plat::MSG> taken;
    plat::MSG msg;
    while (plat::PeekMessage(&msg, plat::PM_REMOVE)) {
        taken.push_back(msg);
        // WM_QUIT goes into the list but is not dispatched. Pumping stops there, so anything after
        // it stays queued.
        if (msg.message == plat::WM_QUIT)
            break;
        plat::DispatchMessage(&msg);
    }
    return taken;
}

class WinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets fresh fakes, and sys() and kit() reach the window system and toolkit
        // inside them.
        fakes_ = plat::fake::InstallFakeBackends();
        g_seen.clear();
        g_now = 1000;
        plat::SetMillisecondSource(Now);
    }
    void TearDown() override
    {
        // Resetting the layer drops windows and timers. Clearing the millisecond source stops
        // later code from calling Now after the test.
        plat::win::ResetWindowLayer();
        plat::SetMillisecondSource(nullptr);
    }
    plat::fake::FakeWindowSystem& sys() { return *fakes_.system; }
    plat::fake::FakeToolkit& kit() { return *fakes_.toolkit; }

    plat::fake::FakeBackends fakes_{};
};

}  // namespace wintest
