// The one routine that resets the device, the display-mode change of full screen, and the
// message pump that ends every frame.
#include "app/screen_mode_switch.h"

#include "app/main_window.h"
#include "core/graphics.h"
#include "core/settings.h"
#include "platform/gfx/d3d_constants.h"
#include "platform/gfx/device_state.h"
#include "platform/win/window.h"
#include "render/effects.h"
#include "render/frame_ops.h"
#include "render/render_targets.h"

using namespace plat;

// Every frame of the program ends through these (set before main runs, so any code that can
// present has them).
[[maybe_unused]] static const bool kFrameEndHooksSet = (g_FrameEndHooks = {PumpAndPace, SwitchScreenMode}, true);

namespace {

// The task switch of full screen: the layer reports the main window's loss of focus there.
bool UserLeftFullScreen() { return TakeFullScreenFocusLoss(); }

}  // namespace

void SaveRestoreRenderStates(u32* values, int mode)
{
    const u32* list = RenderStateList();
    for (int i = 0; i < SAVED_RENDER_STATES; ++i) {
        // The last two entries repeat the last state.
        const u32 state = list[i < static_cast<int>(RENDER_STATE_COUNT) ? i : RENDER_STATE_COUNT - 1];
        if (mode == 0)
            g_Device->GetRenderState(state, &values[i]);
        else
            g_Device->SetRenderState(state, values[i]);
    }
}

void SetDisplayMode(int mode)
{
    // Full screen is the frame's borderless desktop-sized window with the back buffer scaled
    // into it; the desktop resolution itself is never changed, so there is nothing to restore.
    if (mode == SCREEN_MODE_FULL)
        ShowWindow(g_MainWindow, SW_SHOW);
}

int SwitchScreenMode(int mode)
{
    if (mode < 0 || !g_D3D || !g_Device)
        return -1;
    g_Device->SetDialogBoxMode(FALSE);
    u32 saved[SAVED_RENDER_STATES];
    SaveRestoreRenderStates(saved, 0);
    ReleaseRenderTargets();
    ReleaseEffects();

    if (g_FrameDialog) {
        DestroyWindow(g_FrameDialog);
        g_FrameDialog = nullptr;
    }
    if (g_AppliedScreenMode != g_ScreenMode && (g_ScreenMode == SCREEN_MODE_FULL || g_ScreenMode == SCREEN_MODE_WINDOW))
        SetDisplayMode(mode);
    const HRESULT hr = g_Device->Reset(&g_PresentParams);
    g_AppliedScreenMode = g_ScreenMode;

    PumpAndPace();
    CreateFrameDialog(mode);
    LoadEffects();
    CreateRenderTargets();
    SaveRestoreRenderStates(saved, 1);
    g_Device->SetDialogBoxMode(TRUE);

    if (SUCCEEDED(hr))
        return 0;
    if (hr == D3DERR_DEVICELOST || hr == D3DERR_DRIVERINTERNALERROR || hr == D3DERR_INVALIDCALL ||
        hr == D3DERR_OUTOFVIDEOMEMORY || hr == E_OUTOFMEMORY)
        return -1;
    return hr;
}

int PumpAndPace()
{
    if (g_ScreenMode == SCREEN_MODE_FULL && UserLeftFullScreen()) {
        g_ScreenMode = SCREEN_MODE_WINDOW;
        g_SystemBlock.windowMode = 1;
        SwitchScreenMode(SCREEN_MODE_WINDOW);
        ShowWindow(g_FrameDialog, SW_SHOWMINIMIZED);
    }
    return PumpWindowMessages();
}
