// The application frame on the fake window system: a main window with the focus at the
// desktop's top-left, 800 x 600 client pixels, so layout units are pixels.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "app/main_window.h"
#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/screen_mode.h"
#include "core/settings.h"
#include "platform/win/backend.h"
#include "platform/win/fake/fake_backends.h"
#include "platform/win/window.h"
#include "scenario/scenario_state.h"

namespace apptest {

// Messages from 0x8000 on go to the test's own handler, when it sets one.
inline void (*g_TestMessageHandler)(plat::UINT message) = nullptr;

inline plat::LRESULT PlainWndProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l)
{
    if (m >= 0x8000 && g_TestMessageHandler) {
        g_TestMessageHandler(m);
        return 0;
    }
    return plat::DefWindowProc(h, m, w, l);
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakes = plat::fake::InstallFakeBackends();
        g_MainWindow = plat::CreateMainWindow("test", PlainWndProc, 0);
        ASSERT_NE(g_MainWindow, nullptr);
        plat::MoveWindow(g_MainWindow, 0, 0, 800, 600);
        g_FrameDialog = plat::CreateFrameWindow(g_MainWindow, plat::FRAME_WINDOW, "frame", FrameDlgProc, 0);
        plat::SetFocus(g_MainWindow);
        state = new ScenarioState{};
        std::memset(&g_GameState, 0, sizeof g_GameState);
        g_ScreenMode = g_AppliedScreenMode = SCREEN_MODE_WINDOW;
        g_FastForward = 0;
        origin = {0, 0};
        plat::ClientToScreen(g_MainWindow, &origin);
    }
    void TearDown() override
    {
        delete state;
        g_MainWindow = nullptr;
        g_FrameDialog = nullptr;
        plat::win::ResetWindowLayer();
    }
    plat::fake::FakeWindowSystem& sys() { return *fakes.system; }
    plat::fake::FakeToolkit& kit() { return *fakes.toolkit; }
    void Hold(std::initializer_list<int> keys)
    {
        sys().keysDown.clear();
        sys().keysDown.insert(keys.begin(), keys.end());
    }
    // The cursor in client pixels.
    plat::POINT Cursor()
    {
        plat::POINT p;
        plat::GetCursorPos(&p);
        plat::ScreenToClient(g_MainWindow, &p);
        return p;
    }
    void PutCursor(int x, int y) { sys().cursor = {origin.x + x, origin.y + y}; }

    plat::fake::FakeBackends fakes{};
    ScenarioState* state = nullptr;
    plat::POINT origin{};
};

}  // namespace apptest
