// The device's render targets, depth surface and back buffer, and the copies between surfaces.
#include "platform/gfx/device_call.h"
#include "platform/gfx/device_helpers.h"
#include "platform/gfx/fvf.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/program.h"

namespace plat {

// ---- Targets ----

HRESULT Device::SetRenderTarget(u32 index, Surface* surface)
{
    OPEN_DEVICE_CALL("SetRenderTarget", {index, Arg(surface)});
    // Only target index 0 exists. The surface must be a render target with default colour storage.
    if (index != 0 || !surface || !surface->image().isRenderTarget() || !IsDefaultColour(surface->image()))
        return D3DERR_INVALIDCALL;
    Hold(c.state.renderTarget, surface);
    // This runs after Hold so that SetFullTargetArea sees the new target in c.state.
    SetFullTargetArea(c.state);
    return S_OK;
}

HRESULT Device::GetRenderTarget(u32 index, Surface** surface)
{
    OPEN_DEVICE_CALL("GetRenderTarget", {index});
    if (index != 0)
        return D3DERR_INVALIDCALL;
    return HandOut(c.state.renderTarget, surface);
}

HRESULT Device::SetDepthStencilSurface(Surface* surface)
{
    OPEN_DEVICE_CALL("SetDepthStencilSurface", {Arg(surface)});
    // Null is accepted and detaches the depth surface; a non-null surface must be a depth image.
    if (surface && !surface->image().isDepth())
        return D3DERR_INVALIDCALL;
    Hold(c.state.depthStencil, surface);
    c.state.dirty |= DIRTY_TARGETS;
    return S_OK;
}

HRESULT Device::GetDepthStencilSurface(Surface** surface)
{
    OPEN_DEVICE_CALL("GetDepthStencilSurface", {});
    return HandOut(c.state.depthStencil, surface);
}

HRESULT Device::GetBackBuffer(u32 swapChain, u32 index, u32 type, Surface** surface)
{
    OPEN_DEVICE_CALL("GetBackBuffer", {swapChain, index, type});
    // Only swap chain 0, back buffer 0 and mono buffers are served.
    if (swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    return HandOut(c.backBuffer, surface);
}

// ---- Copies ----

HRESULT Device::StretchRect(Surface* source, const RECT* sourceRect, Surface* dest, const RECT* destRect, u32 filter)
{
    OPEN_DEVICE_CALL("StretchRect", {Arg(source), Arg(sourceRect), Arg(dest), Arg(destRect), filter});
    // Any filter above D3DTEXF_LINEAR is refused.
    if (!source || !dest || filter > D3DTEXF_LINEAR)
        return D3DERR_INVALIDCALL;
    Image& from = source->image();
    Image& to = dest->image();
    RECT a, b;
    // A multisampled source is resolved first; a multisampled destination takes the copy in
    // every sample, as the back buffer does when the glow puts the scene back.
    if (&from == &to || !IsDefaultColour(from) || !IsDefaultColour(to) || !to.isRenderTarget() ||
        !ResolveRect(from, sourceRect, &a) || !ResolveRect(to, destRect, &b))
        return D3DERR_INVALIDCALL;
    return c.shared->backend->StretchRect(from, a, to, b, filter);
}

HRESULT Device::GetRenderTargetData(Surface* renderTarget, Surface* dest)
{
    OPEN_DEVICE_CALL("GetRenderTargetData", {Arg(renderTarget), Arg(dest)});
    if (!renderTarget || !dest)
        return D3DERR_INVALIDCALL;
    Image& from = renderTarget->image();
    Image& to = dest->image();
    // A read-back needs a single-sample render target and a system-memory destination of the same
    // width, height and format.
    if (!IsDefaultColour(from) || !from.isRenderTarget() || from.multiSample || to.pool != D3DPOOL_SYSTEMMEM ||
        from.width != to.width || from.height != to.height || from.format != to.format)
        return D3DERR_INVALIDCALL;
    return c.shared->backend->ReadRenderTarget(from, to);
}

HRESULT Device::UpdateSurface(Surface* source, const RECT* sourceRect, Surface* dest, const POINT* destPoint)
{
    OPEN_DEVICE_CALL("UpdateSurface", {Arg(source), Arg(sourceRect), Arg(dest), Arg(destPoint)});
    if (!source || !dest)
        return D3DERR_INVALIDCALL;
    Image& from = source->image();
    Image& to = dest->image();
    RECT a;
    if (from.pool != D3DPOOL_SYSTEMMEM || !IsDefaultColour(to) || to.multiSample || from.format != to.format ||
        !ResolveRect(from, sourceRect, &a))
        return D3DERR_INVALIDCALL;
    // Without a point, the copy lands where it was taken from. A source rect (10,20)-(50,60) is
    // placed at (10,20)-(50,60); with a point of (0,0) it is placed at (0,0)-(40,40).
    const POINT at = destPoint ? *destPoint : POINT{a.left, a.top};
    const RECT placed{at.x, at.y, at.x + (a.right - a.left), at.y + (a.bottom - a.top)};
    RECT check;
    // The resolved rectangle goes unused. This call only checks that the placed area fits the
    // destination.
    if (!ResolveRect(to, &placed, &check))
        return D3DERR_INVALIDCALL;
    return c.shared->backend->UpdateImage(from, a, to, at);
}

HRESULT Device::ColorFill(Surface* surface, const RECT* rect, D3DCOLOR color)
{
    OPEN_DEVICE_CALL("ColorFill", {Arg(surface), Arg(rect), color});
    if (!surface)
        return D3DERR_INVALIDCALL;
    Image& to = surface->image();
    RECT r;
    // Only render targets and offscreen plain images with default colour storage can be filled.
    if (!IsDefaultColour(to) || !(to.isRenderTarget() || to.kind == ImageKind::OffscreenPlain) ||
        !ResolveRect(to, rect, &r))
        return D3DERR_INVALIDCALL;
    return c.shared->backend->ColorFill(to, r, color);
}

}  // namespace plat
