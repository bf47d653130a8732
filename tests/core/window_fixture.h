// The main window on the fake window system, built from core and platform parts: focused, at
// the desktop's top-left, 800 x 600 client pixels on an 800 x 600 back buffer, so layout units
// are pixels. Keys, buttons and the cursor are set on the fake system.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/graphics.h"
#include "core/main_window_handle.h"
#include "core/screen_mode.h"
#include "platform/win/backend.h"
#include "platform/win/fake/fake_backends.h"
#include "platform/win/window.h"

namespace coretest {

inline plat::INT_PTR PlainDlgProc(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM) { return plat::FALSE; }

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakes = plat::fake::InstallFakeBackends();
        g_MainWindow = plat::CreateMainWindow("test", windowProc, 0);
        ASSERT_NE(g_MainWindow, nullptr);
        plat::MoveWindow(g_MainWindow, 0, 0, 800, 600);
        g_FrameDialog = plat::CreateFrameWindow(g_MainWindow, plat::FRAME_WINDOW, "frame", frameProc, 0);
        plat::SetFocus(g_MainWindow);
        savedPresent = g_PresentParams;
        g_PresentParams.BackBufferWidth = 800;
        g_PresentParams.BackBufferHeight = 600;
        std::memset(&g_GameState, 0, sizeof g_GameState);
        g_ScreenMode = g_AppliedScreenMode = SCREEN_MODE_WINDOW;
        g_FastForward = 0;
        origin = {0, 0};
        plat::ClientToScreen(g_MainWindow, &origin);
    }
    void TearDown() override
    {
        g_PresentParams = savedPresent;
        g_MainWindow = nullptr;
        g_FrameDialog = nullptr;
        plat::win::ResetWindowLayer();
    }
    plat::fake::FakeWindowSystem& sys() { return *fakes.system; }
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

    // A fixture of a higher floor sets its own procedures before SetUp.
    plat::WNDPROC windowProc = plat::DefWindowProc;
    plat::DLGPROC frameProc = PlainDlgProc;
    plat::fake::FakeBackends fakes{};
    plat::POINT origin{};
    D3DPRESENT_PARAMETERS savedPresent{};
};

}  // namespace coretest
