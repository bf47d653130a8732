#include "render/loading_screen.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "core/frame_clock.h"
#include "core/graphics.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "render/sprite.h"

std::thread g_LoadingThread;
std::atomic<u32> g_LoadingStop{0};
SpriteObject* g_LoadingBackSprite = nullptr;
SpriteObject* g_LoadingAnimSprite = nullptr;

namespace {

// The thread's pauses end early when the stop is asked, so that the loading never waits
// for the loading screen's pacing: the main thread goes on the moment its work is done.
std::mutex g_PauseMutex;
std::condition_variable g_PauseWake;

bool StopAsked() { return g_LoadingStop.load() == 1; }

void Pause()
{
    std::unique_lock lock(g_PauseMutex);
    g_PauseWake.wait_for(lock, std::chrono::milliseconds(250), StopAsked);
}

// Asks a running thread to stop and waits for it: it finishes the frame it is drawing.
void JoinLoadingThread()
{
    {
        std::lock_guard lock(g_PauseMutex);
        g_LoadingStop = 1;
    }
    g_PauseWake.notify_all();
    if (g_LoadingThread.joinable())
        g_LoadingThread.join();
    g_LoadingStop = 0;
}

void ReleaseLoadingSprites()
{
    ReleaseObject(g_LoadingBackSprite);
    ReleaseObject(g_LoadingAnimSprite);
    g_LoadingBackSprite = nullptr;
    g_LoadingAnimSprite = nullptr;
}

// One loading frame, whole, with the device to itself: false when the present failed.
bool DrawLoadingFrame(int cell)
{
    FrameGuard guard(g_FrameMutex);
    BeginSceneOnce();
    if (g_LoadingBackSprite)
        DrawSprite(g_LoadingBackSprite, LayoutToScreenXf(0), LayoutToScreenY(0), LayoutToScreenXf(800),
                   LayoutToScreenY(600));
    // The 255 x 63 cell shrunk into 150 x 40 layout units.
    g_LoadingAnimSprite->srcRect = {0, 64 * cell, 255, 64 * cell + 63};
    DrawSprite(g_LoadingAnimSprite, LayoutToScreenXf(150), LayoutToScreenY(260), LayoutToScreenXf(300),
               LayoutToScreenY(300));
    EndSceneOnce();
    Pause();
    return SUCCEEDED(g_Device->Present(nullptr, nullptr, nullptr, nullptr));
}

}  // namespace

void StartLoadingScreen()
{
    g_FastForwardAllowed = 0;
    // A thread of an earlier start would still draw the sprites released here.
    JoinLoadingThread();
    ReleaseLoadingSprites();
    {
        FrameGuard guard(g_FrameMutex);
        g_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    }
    LoadSprite(&g_LoadingAnimSprite, "CHIP\\load_b.tga");
    LoadSprite(&g_LoadingBackSprite, "CHIP\\load_a.bmp");
    g_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    g_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    g_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    if (!g_LoadingAnimSprite)
        return;
    try {
        g_LoadingThread = std::thread(LoadingScreenThreadProc);
    } catch (const std::system_error&) {
        ReleaseLoadingSprites();
    }
}

void LoadingScreenThreadProc()
{
    // The first picture comes after 250 ms, and the strip moves on a cell every 750 ms. The
    // stop request is also looked at before a frame begins, so loading that ends within
    // the first 250 ms shows no loading frame at all. A stop asked during a frame's pause
    // presents that frame at once.
    for (int cell = 0;; cell = (cell + 1) % 4) {
        Pause();
        if (StopAsked() || !DrawLoadingFrame(cell))
            return;
        Pause();
        if (StopAsked())
            return;
    }
}

void StopLoadingScreen()
{
    JoinLoadingThread();
    ReleaseLoadingSprites();
    g_FastForwardAllowed = 1;
}
