// The loading screen's thread against the main thread's device use, under ThreadSanitizer:
// the benchmark's own set-up over the demo data, on a GL device made on a real SDL window as
// the program makes it, with music on OpenAL Soft's null output. While the main thread loads
// the stage, the dancer, their textures and the music, the loading thread draws and presents
// on the same device; each run then draws a few benchmark frames and is ended by the frame
// hook. What the window shows when the set-up ends is the loading thread's last present.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/graphics_init.h"
#include "app/main_window.h"
#include "app/screen_mode_switch.h"
#include "bench/benchmark.h"
#include "core/graphics.h"
#include "core/main_window_handle.h"
#include "core/screen_mode.h"
#include "core/settings.h"
#include "platform/gfx/device.h"
#include "platform/win/backend.h"
#include "platform/win/window.h"
#include "render/effects.h"
#include "render/frame_ops.h"
#include "scenario/scenario_state.h"
#include "shading/shading_params.h"
#include "sound/sound_device.h"
#include "tests/platform/gfx/gl_fixture.h"
#include "tests/platform/gfx/recording_fixture.h"
#include "tests/threads/tsan_game.h"

namespace {

constexpr u32 WIDTH = 800, HEIGHT = 600;
constexpr D3DCOLOR MAGENTA = 0xFFFF00FF;
constexpr int FRAMES = 3;  // benchmark frames after each set-up

size_t Count(const plat::Pixels& p, u32 colour) { return std::count(p.argb.begin(), p.argb.end(), colour); }

size_t CountColours(const plat::Pixels& p)
{
    std::vector<bool> seen(1u << 24);
    size_t n = 0;
    for (u32 c : p.argb)
        if (!seen[c & 0xFFFFFF]) {
            seen[c & 0xFFFFFF] = true;
            ++n;
        }
    return n;
}

void PumpMessages()
{
    plat::MSG msg;
    while (plat::PeekMessage(&msg, plat::PM_REMOVE))
        plat::DispatchMessage(&msg);
}

// Our own connection to the X server that shows the window.
struct XWindowReader {
    Display* display = nullptr;
    Window window = 0;

    bool Open(plat::HWND main)
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(plat::GetNativeWindow(main)), &info) ||
            info.subsystem != SDL_SYSWM_X11)
            return false;
        window = info.info.x11.window;
        display = XOpenDisplay(nullptr);
        return display != nullptr;
    }
    void Close()
    {
        if (display)
            XCloseDisplay(display);
        display = nullptr;
    }
    // Pumps the window's messages until it is mapped at WIDTH x HEIGHT.
    bool WaitUntilShown()
    {
        for (int i = 0; i < 500; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable && a.width == int{WIDTH} &&
                a.height == int{HEIGHT})
                return true;
            PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The window's client area as the X server holds it.
    plat::Pixels Read()
    {
        plat::Pixels out{WIDTH, HEIGHT, {}};
        if (XImage* image = XGetImage(display, window, 0, 0, WIDTH, HEIGHT, AllPlanes, ZPixmap)) {
            for (u32 y = 0; y < HEIGHT; ++y)
                for (u32 x = 0; x < WIDTH; ++x)
                    out.argb.push_back(0xFF000000u | static_cast<u32>(XGetPixel(image, x, y)));
            XDestroyImage(image);
        }
        return out;
    }
};

// The frame hook: pumps the window's messages as the shell does, keeps what the window showed
// at the first frame's end (before the main thread has presented anything of the run), and
// ends the run after FRAMES frames.
struct FrameHook {
    XWindowReader* window = nullptr;
    int frames = 0;
    plat::Pixels atSetUpEnd;
    std::chrono::steady_clock::time_point setUpEnd;
};
FrameHook g_Hook;

int PumpAndEndAfterFrames()
{
    if (PumpAndPace() < 0)
        return -1;
    if (g_Hook.frames++ == 0) {
        g_Hook.setUpEnd = std::chrono::steady_clock::now();
        g_Hook.atSetUpEnd = g_Hook.window->Read();
    }
    return g_Hook.frames >= FRAMES ? -1 : 0;
}

class LoadingThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game_.Enter());

        // The setup dialog's defaults, at 800 x 600 without multisampling.
        ResetSettings(0);
        SystemBlock& s = g_SystemBlock;
        g_HdrOn = static_cast<i32>(s.hdrOn);
        g_SoftFilterOn = static_cast<i32>(s.softFilterOn);
        g_DepthOfFieldOn = static_cast<i32>(s.depthOfFieldOn);
        g_SecondTextureOn = g_OutlineOn = 1;
        g_UseDefaultStage = g_UseDefaultMusic = 1;
        ApplyGraphicsSettings();

        // The graphics as the program starts them in window mode: the device on the main
        // window, then the switch into the mode, which frames the window and makes the
        // effects and the render targets.
        g_MainWindow = plat::CreateMainWindow("aldervale-tsan", plat::DefWindowProc, 0);
        ASSERT_NE(g_MainWindow, nullptr) << "no X display";
        d3d_ = plat::CreateGlDirect3D();
        ASSERT_NE(d3d_, nullptr) << plat::GetGlStartError();
        g_D3D = d3d_;
        g_PresentParams = plat::TestPresentParameters(WIDTH, HEIGHT);
        g_PresentParams.hDeviceWindow = plat::GetNativeWindow(g_MainWindow);
        plat::MoveWindow(g_MainWindow, 0, 0, WIDTH, HEIGHT);
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, g_PresentParams.hDeviceWindow,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &g_PresentParams, &g_Device),
                  S_OK);
        g_ScreenMode = 1;
        g_AppliedScreenMode = -1;
        ASSERT_EQ(SwitchScreenMode(g_ScreenMode), 0);
        BuildFixedScene();
        ASSERT_NE(g_ToonEffect, nullptr);
        ASSERT_TRUE(window_.Open(g_MainWindow));
        ASSERT_TRUE(window_.WaitUntilShown()) << "the window was not shown at the back buffer's size";
        ASSERT_EQ(InitSound(nullptr), 1);
        ASSERT_EQ(InitScenarioState(state_), 1);
        savedHooks_ = g_FrameEndHooks;
        g_FrameEndHooks.pumpMessages = PumpAndEndAfterFrames;
    }

    void TearDown() override
    {
        g_FrameEndHooks = savedHooks_;
        if (g_Device)
            ReleaseScenarioState(state_);
        EndSceneOnce();
        ShutdownGraphics();
        d3d_ = nullptr;  // ShutdownGraphics released it with g_D3D
        ShutdownSound();
        window_.Close();
        plat::win::ResetWindowLayer();
        g_MainWindow = g_FrameDialog = nullptr;
        game_.Leave();
    }

    // Shows one colour in the whole window, presented by the main thread (twice: Mesa's
    // drawable takes the window's new size only at the present after a resize).
    void ShowColour(D3DCOLOR colour)
    {
        ASSERT_EQ(g_Device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), S_OK);
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(g_Device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    }

    ScenarioState state_{};
    plat::Direct3D* d3d_ = nullptr;  // g_D3D
    XWindowReader window_;
    tsantest::InGameFolder game_;
    FrameEndHooks savedHooks_{};
};

TEST_F(LoadingThreadTest, TheBenchmarkLoadsWhileTheLoadingScreenDrawsAndPresents)
{
    ShowColour(MAGENTA);
    ASSERT_EQ(Count(window_.Read(), MAGENTA), size_t{WIDTH} * HEIGHT) << "the window cannot be read";
    g_Hook = {&window_};
    const auto start = std::chrono::steady_clock::now();
    // A run ended by the frame hook ends like a quit request: -1.
    EXPECT_EQ(RunBenchmarkDemo(&state_), -1);
    const auto end = std::chrono::steady_clock::now();
    EXPECT_EQ(g_Hook.frames, FRAMES);
    using std::chrono::milliseconds, std::chrono::duration_cast;
    std::printf("set-up %lld ms, %d frames %lld ms\n",
                static_cast<long long>(duration_cast<milliseconds>(g_Hook.setUpEnd - start).count()), FRAMES,
                static_cast<long long>(duration_cast<milliseconds>(end - g_Hook.setUpEnd).count()));

    // The loading thread presented over the main thread's magenta, and what it presented is
    // the loading picture (loading_window.png), not a cleared frame.
    const plat::Pixels& shown = g_Hook.atSetUpEnd;
    ASSERT_EQ(shown.argb.size(), size_t{WIDTH} * HEIGHT);
    plat::SavePng(shown, "loading_window");
    EXPECT_EQ(Count(shown, MAGENTA), 0u) << "no loading frame was presented during the set-up";
    EXPECT_GT(CountColours(shown), 1000u);
}

}  // namespace
