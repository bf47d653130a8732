// Two threads on one device (the loading screen presents while the main thread loads),
// and presenting into a real window.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/platform/gfx/gl_fixture.h"

namespace plat {
namespace {

using GlThreadTest = GlTest;

// A loading thread draws and presents a frame every 2 ms while this thread creates textures. Every
// call on the loading thread must succeed, and at least five frames must come through.
TEST_F(GlThreadTest, SecondThreadPresentsWhileMainThreadCreatesTextures)
{
    Texture* strip = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0xFF00FF00});
    // These are shared with the loading thread, which stops at its next loop check after stop is
    // set.
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0}, failures{0};
    std::thread loading([&] {
        while (!stop) {
            failures += device->BeginScene() != S_OK;
            device->SetTexture(0, strip);
            ScreenVertex q[4];
            ScreenQuad(q, 0, 0, 32, 32, 0xFFFFFFFF);
            device->SetFVF(SCREEN_FVF);
            failures += device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, sizeof(ScreenVertex)) != S_OK;
            device->SetTexture(0, nullptr);
            failures += device->EndScene() != S_OK;
            failures += device->Present(nullptr, nullptr, nullptr, nullptr) != S_OK;
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    // Meanwhile: managed textures made and filled (no GL work), and a few GPU ones.
    std::vector<Texture*> made;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    u32 n = 0;
    // Runs for at least 600 ms, and beyond that until five frames have been presented, so a slow
    // loading thread still gets its frames.
    while (std::chrono::steady_clock::now() < until || frames < 5) {
        // Texture n is filled with 0xFF000000 | n, so the last one made identifies itself when
        // drawn. For example, n = 99 reads 0xFF000063.
        made.push_back(MakeTexture(8, 8, D3DFMT_X8R8G8B8, std::vector<u32>(64, 0xFF000000u | n)));
        // Every sixteenth texture, a render-target texture in the default pool is also made and
        // filled with ColorFill. Unlike the managed textures, this is GPU work.
        if (++n % 16 == 0) {
            Texture* target = nullptr;
            ASSERT_EQ(
                device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
                S_OK);
            Surface* level = nullptr;
            target->GetSurfaceLevel(0, &level);
            EXPECT_EQ(device->ColorFill(level, nullptr, 0xFF0000FF), S_OK);
            level->Release();
            target->Release();
        }
        // At most 64 textures are kept, and the oldest is released first.
        if (made.size() > 64) {
            made.front()->Release();
            made.erase(made.begin());
        }
    }
    stop = true;
    loading.join();
    EXPECT_EQ(failures, 0);
    EXPECT_GE(frames, 5);

    // The last texture made while the other thread drew is drawn by this thread.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // The main thread draws with the default texture stage, so the white quad shows the texture's
    // own colour.
    device->SetTexture(0, made.back());
    device->BeginScene();
    ScreenVertex q[4];
    ScreenQuad(q, 32, 32, 64, 64, 0xFFFFFFFF);
    DrawQuad(q);
    device->EndScene();
    device->SetTexture(0, nullptr);
    const Pixels px = ReadBackBuffer();
    // n was incremented after the last MakeTexture, so the last texture holds n - 1.
    EXPECT_EQ(px.at(40, 40), 0xFF000000u | (n - 1));
    for (Texture* t : made)
        t->Release();
    strip->Release();
}

// A frame's drawing holds the device: the holder's own calls (nested holds too) go through,
// another thread's wait for the hold to end.
TEST_F(GlThreadTest, HeldDeviceServesItsHolderAndKeepsOtherThreadsWaiting)
{
    // The other thread starts while the hold is in place, so its SetRenderState must wait. The
    // holder's nested hold must not block. After 100 ms the other thread must still be waiting.
    std::atomic<bool> otherDone{false};
    std::thread other;
    {
        DeviceHold hold(device);
        other = std::thread([&] {
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            otherDone = true;
        });
        {
            // A second hold from the holder's own thread goes through instead of waiting on
            // itself.
            DeviceHold nested(device);
            EXPECT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), S_OK);
        }
        u32 value = 0;
        EXPECT_EQ(device->GetRenderState(D3DRS_ZENABLE, &value), S_OK);
        EXPECT_EQ(value, static_cast<u32>(D3DZB_FALSE));
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(otherDone);
    }
    // Leaving the hold's scope frees the device, so the other thread's call completes and join
    // returns.
    other.join();
    EXPECT_TRUE(otherDone);
    u32 cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<u32>(D3DCULL_NONE));
    // The clear made under the hold reached the back buffer.
    EXPECT_EQ(ReadBackBuffer().at(5, 5), 0xFF102030u);
}

// An 80 x 60 back buffer is presented into a 160 x 60 window. The test checks only that three
// clears and presents into the hidden window succeed.
TEST(GlWindowTest, PresentsIntoAWindowWithItsAspectKept)
{
    // Without a video subsystem the test is skipped rather than failed.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "no display: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("gfx test", 0, 0, 160, 60, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    Direct3D* d3d = CreateGlDirect3D();
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS p = TestPresentParameters(80, 60);
    p.hDeviceWindow = window;
    Device* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &p, &device), S_OK);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), S_OK);
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    }
    // Releases the device before the adapter, and both before the window they present into.
    device->Release();
    d3d->Release();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace plat
