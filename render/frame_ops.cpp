/*
 * Owns the scene flag, the frame lock and the shell's hooks, and runs the per-frame device steps
 * with them. Each device step takes g_FrameMutex, so its work never interleaves with the loading
 * thread's frames. PresentFrame pumps messages, takes over a frame for a pending mode change, and
 * retries a failed present once before resetting through the hook.
 */
#include "render/frame_ops.h"

#include "core/graphics.h"
#include "core/main_window_handle.h"
#include "core/screen_mode.h"

i32 g_InScene = 0;
std::recursive_mutex g_FrameMutex;
constinit FrameEndHooks g_FrameEndHooks = {nullptr, nullptr};

namespace {

HRESULT PresentDevice()
{
    FrameGuard guard(g_FrameMutex);
    // Without a device this counts as a failed present, so PresentFrame moves on to the reset
    // path.
    return g_Device ? g_Device->Present(nullptr, nullptr, nullptr, nullptr) : D3DERR_INVALIDCALL;
}

int PumpMessages() { return g_FrameEndHooks.pumpMessages ? g_FrameEndHooks.pumpMessages() : PumpWindowMessages(); }

}  // namespace

void ClearTargets(int flags)
{
    // Each set bit gets its own Clear call in this fixed order rather than one combined call.
    static constexpr u32 ORDER[] = {D3DCLEAR_STENCIL, D3DCLEAR_ZBUFFER, D3DCLEAR_TARGET};
    FrameGuard guard(g_FrameMutex);
    for (u32 bit : ORDER)
        if (flags & bit)
            g_Device->Clear(0, nullptr, bit, g_ClearColor, 1.0f, 0);
}

int BeginSceneOnce()
{
    FrameGuard guard(g_FrameMutex);
    if (g_InScene == 1)
        return 1;
    g_Device->SetVertexShader(nullptr);
    g_Device->SetPixelShader(nullptr);
    if (FAILED(g_Device->BeginScene()))
        return 0;
    g_InScene = 1;
    return 1;
}

int EndSceneOnce()
{
    FrameGuard guard(g_FrameMutex);
    // The return values run opposite to BeginSceneOnce's, where 1 means a scene is open.
    if (g_InScene == 0)
        return 0;
    if (FAILED(g_Device->EndScene()))
        return 1;
    g_InScene = 0;
    return 0;
}

int IsInScene()
{
    FrameGuard guard(g_FrameMutex);
    return g_InScene;
}

int ApplyScreenMode(int mode) { return g_FrameEndHooks.switchScreenMode ? g_FrameEndHooks.switchScreenMode(mode) : -1; }

int PresentFrame()
{
    if (PumpMessages() < 0)
        return -1;
    if (g_ScreenMode < 0)
        return -1;
    if (g_AppliedScreenMode != g_ScreenMode) {
        // Its result is not checked; the frame is not presented, and the next frame compares the
        // two modes again.
        ApplyScreenMode(g_ScreenMode);
        return 0;
    }
    // A lost device shows itself only as a failed present; a second failure resets it.
    if (FAILED(PresentDevice()) && FAILED(PresentDevice()) && ApplyScreenMode(g_ScreenMode) != 0)
        return -1;
    return 0;
}
