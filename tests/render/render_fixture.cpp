/*
 * Implements RenderTest. SetUp clears the hook record, installs CountPump and CountSwitch as
 * g_FrameEndHooks, sets both screen-mode globals to window, creates the object registry and opens
 * an 800 x 600 recording device. TearDown releases the render targets, the device and then the
 * registry, and finally clears the hooks. The other helpers read the recorder's call log and move
 * raw pixels into and out of surfaces.
 */
#include "tests/render/render_fixture.h"

#include <cstring>

#include "core/graphics.h"
#include "core/screen_mode.h"
#include "platform/gfx/backend.h"
#include "platform/gfx/pixel_format.h"
#include "render/frame_ops.h"
#include "render/render_targets.h"

// Shared by the hooks and the tests, and reset to its defaults at each SetUp.
ScreenModeStandIn g_ScreenModeStandIn;

namespace {

// The shell's end of a frame, for this test program: it counts and answers as told.
int CountPump()
{
    ++g_ScreenModeStandIn.pumps;
    return g_ScreenModeStandIn.pumpResult;
}

int CountSwitch(int mode)
{
    g_ScreenModeStandIn.switches.push_back(mode);
    // Copying the requested mode into g_AppliedScreenMode makes each switch look complete before
    // its answer returns.
    g_AppliedScreenMode = g_ScreenMode;
    return g_ScreenModeStandIn.switchResult;
}

}  // namespace

void RenderTest::SetUp()
{
    g_ScreenModeStandIn = {};
    g_FrameEndHooks = {CountPump, CountSwitch};
    g_ScreenMode = g_AppliedScreenMode = SCREEN_MODE_WINDOW;
    CreateObjectRegistry();
    UseDevice(800, 600);
}

void RenderTest::TearDown()
{
    ReleaseRenderTargets();
    DropDevice();
    DestroyObjectRegistry();
    g_FrameEndHooks = {};
}

void RenderTest::UseDevice(u32 width, u32 height, const plat::RecordingOptions& options)
{
    // Any earlier device is dropped first, so a test can call UseDevice again to swap sizes, and
    // recorder follows the new device.
    DropDevice();
    g_Device = plat::CreateRecordingDevice(width, height, &g_D3D, &g_PresentParams, options);
    ASSERT_NE(g_Device, nullptr);
    g_D3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &g_DeviceCaps);
    recorder = plat::GetRecorder(g_Device);
}

void RenderTest::DropDevice()
{
    // An open scene is ended before the device goes; g_InScene is zeroed either way.
    if (g_InScene)
        EndSceneOnce();
    g_InScene = 0;
    plat::SafeRelease(g_Device);
    plat::SafeRelease(g_D3D);
    recorder = nullptr;
}

std::vector<std::string> RenderTest::CallNames(const std::vector<std::string>& only) const
{
    std::vector<std::string> names;
    for (const plat::RecordedCall& c : recorder->calls())
        if (only.empty() || std::find(only.begin(), only.end(), c.name) != only.end())
            names.push_back(c.name);
    return names;
}

std::vector<plat::RecordedCall> RenderTest::CallsNamed(const std::string& name) const
{
    std::vector<plat::RecordedCall> out;
    for (const plat::RecordedCall& c : recorder->calls())
        if (c.name == name)
            out.push_back(c);
    return out;
}

std::vector<u32> RenderTest::Pixels(plat::Surface* surface)
{
    const plat::Image& image = surface->image();
    std::vector<u32> out(static_cast<size_t>(image.width) * image.height);
    if (const std::vector<u8>* bytes = plat::RecordedPixels(image)) {
        std::memcpy(out.data(), bytes->data(), out.size() * 4);
        return out;
    }
    const u32 bpp = plat::BytesPerPixel(image.format);
    for (size_t i = 0; i < out.size(); ++i) {
        // Rows are pitch bytes apart and pixels bpp bytes apart. For example, pixel 10 of a
        // width-8 image with 2-byte pixels is at pitch + 4.
        const u8* p = image.pixels.data() + (i / image.width) * image.pitch + (i % image.width) * bpp;
        // Zeroed first so a narrower pixel fills only its own bytes and the rest stay 0.
        out[i] = 0;
        std::memcpy(&out[i], p, bpp);
    }
    return out;
}

std::vector<u32> RenderTest::Pixels(plat::Texture* texture)
{
    plat::Surface* level = Level(texture);
    std::vector<u32> out = Pixels(level);
    // The level obtained through GetSurfaceLevel is released here once its pixels are copied.
    level->Release();
    return out;
}

void RenderTest::SetPixels(plat::Surface* surface, const std::vector<u32>& pixels)
{
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), S_OK);
    const u32 bpp = plat::BytesPerPixel(desc.Format);
    // Values are placed in row-major order at the surface's width, so the vector must not hold
    // more than width × height values.
    for (size_t i = 0; i < pixels.size(); ++i)
        std::memcpy(static_cast<u8*>(locked.pBits) + (i / desc.Width) * locked.Pitch + (i % desc.Width) * bpp,
                    &pixels[i], bpp);
    surface->UnlockRect();
}

plat::Texture* RenderTest::MakeTexture(u32 width, u32 height, u32 format, u32 pool, u32 usage)
{
    plat::Texture* texture = nullptr;
    // EXPECT is used here because ASSERT cannot return a value; on failure the test receives the
    // null texture.
    EXPECT_EQ(g_Device->CreateTexture(width, height, 1, usage, format, pool, &texture), S_OK);
    return texture;
}

plat::Surface* RenderTest::Level(plat::Texture* texture)
{
    plat::Surface* surface = nullptr;
    EXPECT_EQ(texture->GetSurfaceLevel(0, &surface), S_OK);
    return surface;
}
