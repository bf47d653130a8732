// The OpenGL adapter: display modes from SDL, capabilities from a GL context.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <string>

#include "platform/gfx/gl/gl_backend.h"

namespace plat {

namespace {

// The reason for the last failed start, cleared by each success. GetGlStartError hands out this
// buffer, which stays valid until the next assignment.
std::string g_startError;

struct GlAdapter final : AdapterDesc {
    // The present parameters and shared device state are not used here; a device is just a context
    // set handed to a GlBackend. Failure reports D3DERR_NOTAVAILABLE and keeps the reason for
    // GetGlStartError.
    std::unique_ptr<Backend> CreateBackend(const D3DPRESENT_PARAMETERS&, void* window, std::shared_ptr<DeviceShared>,
                                           HRESULT* result) override
    {
        std::string error;
        auto contexts = GlContexts::Create(window, &error);
        if (!contexts) {
            g_startError = "no OpenGL 3.3 core context for the window: " + error;
            *result = D3DERR_NOTAVAILABLE;
            return nullptr;
        }
        g_startError.clear();
        *result = S_OK;
        return std::make_unique<GlBackend>(std::move(contexts));
    }
};

// Keeps only the first mode seen for each width and height, so a common size hides a display mode
// of the same size. Every mode is listed with the refresh rate it is given and X8R8G8B8.
void AddMode(std::vector<D3DDISPLAYMODE>& modes, u32 width, u32 height, u32 refresh)
{
    for (const D3DDISPLAYMODE& m : modes)
        if (m.Width == width && m.Height == height)
            return;
    modes.push_back({width, height, refresh, D3DFMT_X8R8G8B8});
}

}  // namespace

Direct3D* CreateGlDirect3D()
{
    // A throwaway offscreen context is made only to read limits and the renderer name. It is
    // destroyed at the end of the block, before the modes are listed. With no context, null is
    // returned and the reason is kept in g_startError.
    auto adapter = std::make_unique<GlAdapter>();
    {
        std::string error;
        auto probe = GlContexts::Create(nullptr, &error);
        if (!probe) {
            g_startError = "no OpenGL 3.3 core context: " + error;
            return nullptr;
        }
        g_startError.clear();
        probe->Enter();
        GLint maxTexture = 0, maxSamples = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        adapter->description = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        adapter->caps.MaxTextureWidth = adapter->caps.MaxTextureHeight = static_cast<u32>(maxTexture);
        // Sample counts above 16 are capped, so a GL reporting 32 gives 16.
        adapter->maxSamples = static_cast<u32>(std::min(maxSamples, 16));
        // GLSL 330 does what shader model 3 does.
        adapter->caps.VertexShaderVersion = 0xFFFE0300u;
        adapter->caps.PixelShaderVersion = 0xFFFF0300u;
    }

    // Full screen scales the back buffer into the desktop, so every size up to the
    // desktop's is offered besides the display's own modes.
    adapter->desktop = {1920, 1080, 60, D3DFMT_X8R8G8B8};
    SDL_DisplayMode mode;
    // Without SDL video the 1920 by 1080 at 60 default stands, and only common sizes are listed.
    const bool video = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (video && SDL_GetDesktopDisplayMode(0, &mode) == 0)
        adapter->desktop = {static_cast<u32>(mode.w), static_cast<u32>(mode.h),
                            static_cast<u32>(mode.refresh_rate ? mode.refresh_rate : 60), D3DFMT_X8R8G8B8};
    const u32 refresh = adapter->desktop.RefreshRate;
    // Example: a 1366 by 768 desktop keeps 640x480, 800x600, 1024x640, 1024x768 and 1280x720;
    // 1280x800 and larger drop out on height or width.
    const u32 common[][2] = {{640, 480},  {800, 600},  {1024, 640},  {1024, 768},  {1280, 720},
                             {1280, 800}, {1280, 960}, {1280, 1024}, {1600, 1200}, {1920, 1080}};
    for (const auto& size : common)
        if (size[0] <= adapter->desktop.Width && size[1] <= adapter->desktop.Height)
            AddMode(adapter->modes, size[0], size[1], refresh);
    for (int i = 0, n = video ? SDL_GetNumDisplayModes(0) : 0; i < n; ++i)
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            AddMode(adapter->modes, static_cast<u32>(mode.w), static_cast<u32>(mode.h), refresh);
    // Sorted by width, then height, so equal widths list their heights in increasing order.
    std::sort(adapter->modes.begin(), adapter->modes.end(), [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
        return a.Width != b.Width ? a.Width < b.Width : a.Height < b.Height;
    });
    return new Direct3D(std::move(adapter));
}

const char* GetGlStartError() { return g_startError.c_str(); }

}  // namespace plat
