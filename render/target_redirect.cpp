/*
 * Decides whether a surface can replace render target 0, then swaps it in and back out.
 * BeginTargetRedirect stores the old target, viewport and scissor rectangle in a TargetRedirect,
 * and EndTargetRedirect restores them and releases the target.
 */
#include "render/target_redirect.h"

#include "core/graphics.h"

using plat::Surface;

bool CanRedirectTarget(Surface* surface)
{
    if (!g_Device || !surface)
        return false;
    Surface* target = nullptr;
    Surface* depth = nullptr;
    if (FAILED(g_Device->GetRenderTarget(0, &target)) || !target)
        return false;
    D3DSURFACE_DESC t{}, d{}, s{};
    target->GetDesc(&t);
    // The references from GetRenderTarget and GetDepthStencilSurface are released as soon as their
    // descriptions are read.
    target->Release();
    surface->GetDesc(&s);
    // Without a depth surface only the target test applies. With one, it must be unsampled and at
    // least as large as the surface.
    if (SUCCEEDED(g_Device->GetDepthStencilSurface(&depth)) && depth) {
        depth->GetDesc(&d);
        depth->Release();
        if (d.MultiSampleType != D3DMULTISAMPLE_NONE || d.Width < s.Width || d.Height < s.Height)
            return false;
    }
    return t.MultiSampleType == D3DMULTISAMPLE_NONE && s.MultiSampleType == D3DMULTISAMPLE_NONE && s.Width == t.Width &&
           s.Height == t.Height;
}

void BeginTargetRedirect(Surface* surface, TargetRedirect* saved)
{
    g_Device->GetRenderTarget(0, &saved->target);
    g_Device->GetViewport(&saved->viewport);
    g_Device->GetScissorRect(&saved->scissor);
    g_Device->SetRenderTarget(0, surface);
    // The viewport is set again because setting render target 0 resets it to the whole new target.
    g_Device->SetViewport(&saved->viewport);
    g_Device->SetScissorRect(&saved->scissor);
}

void EndTargetRedirect(TargetRedirect* saved)
{
    // When no target was saved, End does nothing, so a redirect that never began leaves the device
    // alone.
    if (!saved->target)
        return;
    g_Device->SetRenderTarget(0, saved->target);
    g_Device->SetViewport(&saved->viewport);
    g_Device->SetScissorRect(&saved->scissor);
    plat::SafeRelease(saved->target);
}
