// The real screen-mode switch and message pump, on a program started through the setup
// dialog (fake toolkit, recording adapter) with the effect files in its folder.
#include <cstring>
#include <filesystem>

#include "app/graphics_init.h"
#include "app/resources/dialog_ids.h"
#include "app/resources/dialogs.h"
#include "app/screen_mode_switch.h"
#include "app/setup_dialog.h"
#include "core/graphics.h"
#include "core/input.h"
#include "platform/fx/effect.h"
#include "platform/gfx/d3d_constants.h"
#include "platform/gfx/recording/recording_device.h"
#include "platform/win/dialog.h"
#include "render/effects.h"
#include "render/render_targets.h"
#include "scenario/adventure_keys.h"
#include "tests/app/app_fixture.h"
#include "tests/core/temp_folder.h"

using namespace plat;
using apptest::AppTest;

namespace {

Direct3D* MakeRecordingD3D() { return CreateRecordingDirect3D(); }

class ScreenModeTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        for (const char* name : {"EF01.ef", "EF02.ef", "EF03.ef", "EF04.ef", "EF05.ef"})
            folder.Put(std::string("Ef/") + name, ReadBytes(std::string(ALDERVALE_SOURCE_DIR "/data/Ef/") + name));
        SetDirect3DFactory(MakeRecordingD3D);
        std::memset(&g_SystemBlock, 0, sizeof g_SystemBlock);
        ResetSettings(255);
        g_SetupState = SETUP_IDLE;
        g_SetupDialog = CreateDialogParam(SetupDialogTemplate(), g_MainWindow, SetupDlgProc, 0);
        PostMessage(g_SetupDialog, WM_COMMAND, MAKEWPARAM(static_cast<u32>(IDOK), BN_CLICKED), 0);
        i32 size = 0, antiAlias = 0;
        ASSERT_EQ(InitGraphics(g_MainWindow, &size, &antiAlias), 1);
        recorder = GetRecorder(g_Device);
        ASSERT_NE(recorder, nullptr);
        ASSERT_NE(g_PostEffect, nullptr) << "the effect files were not found";
        // Every target wanted, whatever the dialog's check boxes said.
        g_SystemBlock.hdrOn = g_SystemBlock.softFilterOn = 1;
    }
    void TearDown() override
    {
        ShutdownGraphics();
        if (g_SetupDialog)
            DestroyWindow(g_SetupDialog);
        g_SetupDialog = nullptr;
        SetDirect3DFactory(nullptr);
        AppTest::TearDown();
    }
    u32 State(u32 state)
    {
        u32 value = 0;
        g_Device->GetRenderState(state, &value);
        return value;
    }

    TempFolder folder;
    Recorder* recorder = nullptr;
};

// A switch keeps every render state across the device's Reset (which puts them back to their
// defaults) and makes the frame, the effects and the render targets anew.
TEST_F(ScreenModeTest, SwitchKeepsTheRenderStatesAndMakesFrameEffectsAndTargetsAgain)
{
    const std::pair<u32, u32> states[] = {{D3DRS_CULLMODE, D3DCULL_CW},
                                          {D3DRS_FOGCOLOR, 0x00123456},
                                          {D3DRS_LIGHTING, 0},
                                          {D3DRS_SRCBLEND, D3DBLEND_ONE},
                                          {D3DRS_BLENDOPALPHA, 3}};
    for (const auto& [state, value] : states)
        g_Device->SetRenderState(state, value);
    const HWND oldFrame = g_FrameDialog;
    recorder->ClearLog();

    EXPECT_EQ(SwitchScreenMode(SCREEN_MODE_WINDOW), 0);
    EXPECT_EQ(recorder->CountCalls("Reset"), 1u);
    for (const auto& [state, value] : states)
        EXPECT_EQ(State(state), value) << "render state " << state;
    EXPECT_FALSE(IsWindow(oldFrame));
    ASSERT_NE(g_FrameDialog, nullptr);
    EXPECT_NE(g_FrameDialog, oldFrame);
    EXPECT_EQ(sys().frameMode, FRAME_WINDOW);
    EXPECT_EQ(GetFocus(), g_MainWindow);
    // Every effect and default-pool target is made again after the Reset.
    EXPECT_GE(recorder->CountCalls("CreateTexture"), 10u);
    for (Effect* effect : {g_ToonEffect, g_ToonHighlightEffect, g_ShadowEffect, g_PostEffect, g_FilterEffect})
        EXPECT_NE(effect, nullptr);
    EXPECT_NE(g_ScreenWorkTexture1, nullptr);
    EXPECT_NE(g_StarTextures[5], nullptr);
    EXPECT_NE(g_DofMaskTexture, nullptr);
    EXPECT_EQ(g_AppliedScreenMode, SCREEN_MODE_WINDOW);
}

// A refused Reset is reported by the result only: the frame, the effects and the targets are
// rebuilt and the mode counts as applied anyway.
TEST_F(ScreenModeTest, FailedResetMapsItsResultAndRebuildsAnyway)
{
    const std::pair<HRESULT, int> cases[] = {
        {D3DERR_DEVICELOST, -1},
        {D3DERR_DRIVERINTERNALERROR, -1},
        {D3DERR_INVALIDCALL, -1},
        {D3DERR_OUTOFVIDEOMEMORY, -1},
        {E_OUTOFMEMORY, -1},
        {E_FAIL, E_FAIL},
        {D3DERR_NOTAVAILABLE, D3DERR_NOTAVAILABLE},
    };
    for (const auto& [failure, result] : cases) {
        SCOPED_TRACE(failure);
        g_ScreenMode = SCREEN_MODE_FULL;
        recorder->FailCall("Reset", failure);
        EXPECT_EQ(SwitchScreenMode(SCREEN_MODE_FULL), result);
        EXPECT_EQ(g_AppliedScreenMode, SCREEN_MODE_FULL);
        EXPECT_EQ(sys().frameMode, FRAME_FULLSCREEN);
        EXPECT_NE(g_PostEffect, nullptr);
        EXPECT_NE(g_ScreenWorkTexture1, nullptr);
        g_ScreenMode = SCREEN_MODE_WINDOW;
        EXPECT_EQ(SwitchScreenMode(SCREEN_MODE_WINDOW), 0);
    }
    // A negative mode, or no device: -1 and nothing done.
    recorder->ClearLog();
    const HWND frame = g_FrameDialog;
    EXPECT_EQ(SwitchScreenMode(SCREEN_REQUEST_QUIT), -1);
    EXPECT_EQ(recorder->CountCalls("Reset"), 0u);
    EXPECT_EQ(g_FrameDialog, frame);
}

// In full screen the pump watches for the user leaving (the frame losing the focus): back to
// window mode, remembered in the settings, the window frame minimised. Not so in window mode.
TEST_F(ScreenModeTest, LeavingFullScreenFallsBackToAMinimisedWindow)
{
    sys().InjectFocusLoss();
    EXPECT_EQ(PumpAndPace(), 0);
    EXPECT_EQ(g_ScreenMode, SCREEN_MODE_WINDOW);
    EXPECT_FALSE(sys().minimized) << "window mode does not watch";

    g_ScreenMode = SCREEN_MODE_FULL;
    g_SystemBlock.windowMode = 0;
    ASSERT_EQ(SwitchScreenMode(SCREEN_MODE_FULL), 0);
    ASSERT_EQ(sys().frameMode, FRAME_FULLSCREEN);
    EXPECT_EQ(PumpAndPace(), 0);
    EXPECT_EQ(g_ScreenMode, SCREEN_MODE_FULL) << "nothing pressed";

    recorder->ClearLog();
    sys().InjectFocusLoss();
    EXPECT_EQ(PumpAndPace(), 0);
    EXPECT_EQ(g_ScreenMode, SCREEN_MODE_WINDOW);
    EXPECT_EQ(g_AppliedScreenMode, SCREEN_MODE_WINDOW);
    EXPECT_EQ(g_SystemBlock.windowMode, 1u);
    EXPECT_EQ(recorder->CountCalls("Reset"), 1u);
    EXPECT_EQ(sys().frameMode, FRAME_WINDOW);
    EXPECT_TRUE(sys().minimized);
}

// WM_DESTROY or WM_QUIT taken by the pump: -1 at once, the rest stays queued (the quit too,
// for the program's own loop).
TEST_F(ScreenModeTest, PumpStopsAtDestroyOrQuit)
{
    constexpr UINT LATER = WM_USER + 7;
    PumpAndPace();
    PostMessage(g_FrameDialog, WM_DESTROY, 0, 0);
    PostMessage(g_MainWindow, LATER, 0, 0);
    EXPECT_EQ(PumpAndPace(), -1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, PM_REMOVE));
    EXPECT_EQ(msg.message, LATER);
    EXPECT_EQ(PumpAndPace(), 0);

    PostQuitMessage(4);
    EXPECT_EQ(PumpAndPace(), -1);
    ASSERT_TRUE(PeekMessage(&msg, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 4u);
}

// F9 switches to full screen at once and F12 back to a minimised window with the focus on
// its frame; neither touches the remembered mode (Alt+Enter does).
TEST_F(ScreenModeTest, F9AndF12SwitchAtOnce)
{
    u32 latch = 0;
    g_SystemBlock.windowMode = 1;
    Hold({VK_F12});
    EXPECT_EQ(PollShortcutKeys(*state, &latch), 0);
    EXPECT_EQ(g_AppliedScreenMode, SCREEN_MODE_WINDOW) << "F12 in window mode does nothing";
    Hold({});
    PollShortcutKeys(*state, &latch);

    recorder->ClearLog();
    Hold({VK_F9});
    PollShortcutKeys(*state, &latch);
    EXPECT_EQ(g_ScreenMode, SCREEN_MODE_FULL);
    EXPECT_EQ(g_AppliedScreenMode, SCREEN_MODE_FULL);
    EXPECT_EQ(recorder->CountCalls("Reset"), 1u);
    EXPECT_EQ(sys().frameMode, FRAME_FULLSCREEN);
    EXPECT_FALSE(sys().minimized);
    EXPECT_EQ(g_SystemBlock.windowMode, 1u);
    Hold({});
    PollShortcutKeys(*state, &latch);

    Hold({VK_F12});
    PollShortcutKeys(*state, &latch);
    EXPECT_EQ(g_ScreenMode, SCREEN_MODE_WINDOW);
    EXPECT_EQ(g_AppliedScreenMode, SCREEN_MODE_WINDOW);
    EXPECT_EQ(sys().frameMode, FRAME_WINDOW);
    EXPECT_TRUE(sys().minimized);
    EXPECT_EQ(GetFocus(), g_FrameDialog);
    EXPECT_EQ(g_SystemBlock.windowMode, 1u);
    Hold({});
}

}  // namespace
