// The device: Direct3D 9's rules and state, with the work handed to the backend.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gfx/backend.h"
#include "platform/gfx/device_call.h"
#include "platform/gfx/device_helpers.h"
#include "platform/gfx/fvf.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/program.h"

namespace plat {

namespace {

// Hands every binding the state holds (each texture slot, both targets, the stream, the indices,
// the program and its constants) to Hold with null, so the state keeps no resource. StartOver and
// the destructor call it before dropping the core's own target references.
void ReleaseStateReferences(DeviceState& s)
{
    for (Texture*& t : s.textures)
        Hold<Texture>(t, nullptr);
    Hold<Surface>(s.renderTarget, nullptr);
    Hold<Surface>(s.depthStencil, nullptr);
    Hold<VertexBuffer>(s.stream, nullptr);
    Hold<IndexBuffer>(s.indices, nullptr);
    Hold<Program>(s.program, nullptr);
    Hold<ConstantBuffer>(s.constants, nullptr);
}

// Clips a, taken by value, to b. out receives the clipped rectangle even when it is empty.
// Rectangles are right- and bottom-exclusive, so ones that only touch give zero width and false.
// Example: a {0,0,100,100} and b {50,50,200,80} give {50,50,100,80} and true.
bool Intersect(RECT a, const RECT& b, RECT* out)
{
    a.left = std::max(a.left, b.left);
    a.top = std::max(a.top, b.top);
    a.right = std::min(a.right, b.right);
    a.bottom = std::min(a.bottom, b.bottom);
    *out = a;
    return a.left < a.right && a.top < a.bottom;
}

// Checks and also rewrites the caller's parameters: an unknown back-buffer format becomes X8R8G8B8
// and NONMASKABLE becomes NONE. maxSize bounds both width and height. Example: with maxSamples 4,
// a MultiSampleType of 8 is refused, while NONE always passes.
HRESULT CheckPresentParameters(D3DPRESENT_PARAMETERS* p, u32 maxSize, u32 maxSamples)
{
    if (!p || p->BackBufferWidth == 0 || p->BackBufferHeight == 0 || p->BackBufferWidth > maxSize ||
        p->BackBufferHeight > maxSize)
        return D3DERR_INVALIDCALL;
    if (p->BackBufferFormat == D3DFMT_UNKNOWN)
        p->BackBufferFormat = D3DFMT_X8R8G8B8;
    if (p->BackBufferFormat != D3DFMT_X8R8G8B8 && p->BackBufferFormat != D3DFMT_A8R8G8B8)
        return D3DERR_INVALIDCALL;
    if (p->MultiSampleType == D3DMULTISAMPLE_NONMASKABLE)
        p->MultiSampleType = D3DMULTISAMPLE_NONE;
    if (p->MultiSampleType > maxSamples && p->MultiSampleType != D3DMULTISAMPLE_NONE)
        return D3DERR_INVALIDCALL;
    // The depth format is checked only when an automatic depth surface is requested.
    if (p->EnableAutoDepthStencil && !IsDepthFormat(p->AutoDepthStencilFormat))
        return D3DERR_INVALIDCALL;
    return S_OK;
}

// Makes the back buffer and the automatic depth surface of the parameters.
HRESULT MakeTargets(DeviceCore& c, const D3DPRESENT_PARAMETERS& p, Surface** backBuffer, Surface** depth)
{
    // The colour image is made first. If the depth image then fails, the colour image's last
    // shared_ptr goes when this returns, so no partial target survives. The outputs are written
    // only once both images exist.
    HRESULT hr = S_OK;
    auto colour = MakeImage(c.shared, ImageKind::RenderTarget, p.BackBufferWidth, p.BackBufferHeight,
                            p.BackBufferFormat, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, p.MultiSampleType, &hr);
    if (!colour)
        return hr;
    std::shared_ptr<Image> zs;
    if (p.EnableAutoDepthStencil) {
        zs = MakeImage(c.shared, ImageKind::DepthStencil, p.BackBufferWidth, p.BackBufferHeight,
                       p.AutoDepthStencilFormat, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, p.MultiSampleType, &hr);
        if (!zs)
            return hr;
    }
    *backBuffer = new (std::nothrow) Surface(colour, nullptr);
    *depth = zs ? new (std::nothrow) Surface(zs, nullptr) : nullptr;
    // If either Surface could not be allocated, the one that was made is released and the call
    // reports out of memory.
    if (!*backBuffer || (zs && !*depth)) {
        SafeRelease(*backBuffer);
        SafeRelease(*depth);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Puts the device into its state after creation or Reset, with new targets.
void StartOver(DeviceCore& c, Surface* backBuffer, Surface* depth)
{
    // Runs only after both new targets exist. The old state bindings and the core's old targets
    // are released first, then the new targets are installed. The state's bindings are taken
    // through Hold, separate from the core's own references, and the default state values are told
    // whether an automatic depth surface exists.
    DeviceState& s = c.state;
    ReleaseStateReferences(s);
    SafeRelease(c.backBuffer);
    SafeRelease(c.autoDepth);
    c.backBuffer = backBuffer;
    c.autoDepth = depth;
    ResetStateValues(s, depth != nullptr);
    s.inScene = false;
    Hold(s.renderTarget, backBuffer);
    Hold(s.depthStencil, depth);
    SetFullTargetArea(s);
}

}  // namespace

Device::Device(std::unique_ptr<DeviceCore> core) : core_(std::move(core)) {}

// Takes the call lock so that these releases do not interleave with another thread's device call.
// A thread that holds the device skips the mutex here, as it does for its other calls.
Device::~Device()
{
    DeviceCore& c = *core_;
    DeviceCallLock lock(*c.shared);
    ReleaseStateReferences(c.state);
    SafeRelease(c.backBuffer);
    SafeRelease(c.autoDepth);
}

// ---- Frame ----

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params)
{
    // Validation and target creation both come before StartOver, so a failed Reset leaves the old
    // targets and state untouched.
    OPEN_DEVICE_CALL("Reset", {Arg(params)});
    const D3DCAPS9& caps = c.shared->adapterCaps;
    if (HRESULT hr = CheckPresentParameters(params, caps.MaxTextureWidth, c.shared->maxSamples); FAILED(hr))
        return hr;
    Surface* backBuffer = nullptr;
    Surface* depth = nullptr;
    if (HRESULT hr = MakeTargets(c, *params, &backBuffer, &depth); FAILED(hr))
        return hr;
    StartOver(c, backBuffer, depth);
    return S_OK;
}

HRESULT Device::Present(const RECT* sourceRect, const RECT* destRect, void* destWindow, const void* dirtyRegion)
{
    OPEN_DEVICE_CALL("Present", {});
    // Only the whole back buffer to the device's window is supported. Any rectangle, window or
    // region is refused, as is a call made between BeginScene and EndScene.
    if (sourceRect || destRect || destWindow || dirtyRegion || c.state.inScene)
        return D3DERR_INVALIDCALL;
    return c.shared->backend->Present(c.state, c.backBuffer->image());
}

HRESULT Device::BeginScene()
{
    OPEN_DEVICE_CALL("BeginScene", {});
    // Scenes do not nest: a second BeginScene before EndScene is refused. The backend hook runs
    // only after the flag changes.
    if (c.state.inScene)
        return D3DERR_INVALIDCALL;
    c.state.inScene = true;
    c.shared->backend->BeginScene();
    return S_OK;
}

HRESULT Device::EndScene()
{
    OPEN_DEVICE_CALL("EndScene", {});
    if (!c.state.inScene)
        return D3DERR_INVALIDCALL;
    c.state.inScene = false;
    c.shared->backend->EndScene();
    return S_OK;
}

HRESULT Device::Clear(u32 count, const D3DRECT* rects, u32 flags, D3DCOLOR color, f32 z, u32 stencil)
{
    // The trace arguments are integers, so z goes as millionths, truncated; 0.5 is traced as
    // 500000.
    OPEN_DEVICE_CALL("Clear", {count, Arg(rects), flags, color, static_cast<u64>(z * 1000000.0f), stencil});
    DeviceState& s = c.state;
    // count and rects must be zero and null together or set together. flags must be non-zero and
    // use only the three low bits; 8, for example, is refused.
    if ((count == 0) != (rects == nullptr) || (flags & ~7u) || flags == 0)
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !s.depthStencil)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && !HasStencil(s.depthStencil->image().format))
        return D3DERR_INVALIDCALL;
    const D3DVIEWPORT9& v = s.viewport;
    // The viewport as a right- and bottom-exclusive rectangle. Example: X 10, Y 20, Width 100,
    // Height 50 gives {10,20,110,70}.
    RECT area{static_cast<i32>(v.X), static_cast<i32>(v.Y), static_cast<i32>(v.X + v.Width),
              static_cast<i32>(v.Y + v.Height)};
    // When the scissor rectangle misses the viewport, there is nothing to clear: the call succeeds
    // without reaching the backend.
    if (s.renderStates[D3DRS_SCISSORTESTENABLE] && !Intersect(area, s.scissor, &area))
        return S_OK;
    // clear() keeps the vector's capacity, so clears after the largest one allocate nothing.
    std::vector<RECT>& cut = c.clearRects;
    cut.clear();
    if (count == 0) {
        cut.push_back(area);
    } else {
        for (u32 i = 0; i < count; ++i) {
            RECT r;
            // Each D3DRECT is clipped to the area. Rectangles that fall wholly outside it are
            // dropped, and if all are dropped the call succeeds without a backend call.
            if (Intersect({rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}, area, &r))
                cut.push_back(r);
        }
        if (cut.empty())
            return S_OK;
    }
    return c.shared->backend->Clear(s, cut, flags, color, z, stencil);
}

HRESULT Device::SetDialogBoxMode(i32 enable)
{
    DeviceCore& c = *core_;
    DeviceCallLock lock(*c.shared);
    // Nothing is changed: the result is the tracer's, or S_OK when there is none.
    return c.shared->Trace("SetDialogBoxMode", {static_cast<u64>(enable)});
}

DeviceHold::DeviceHold(Device* device) : shared_(device ? device->core().shared.get() : nullptr)
{
    // When there is no device, or this thread already holds it, shared_ stays null. The destructor
    // then does nothing, so in nested holds only the outermost one unlocks.
    if (!shared_ || shared_->HeldHere()) {
        shared_ = nullptr;  // nothing to hold, or an outer hold has it
        return;
    }
    shared_->mutex.lock();
    shared_->holder.store(ThreadToken(), std::memory_order_relaxed);
}

DeviceHold::~DeviceHold()
{
    if (!shared_)
        return;
    // The token is cleared before the unlock. Otherwise this thread's later calls would still skip
    // the mutex after it had let go of the device.
    shared_->holder.store(nullptr, std::memory_order_relaxed);
    shared_->mutex.unlock();
}

// ---- Adapter ----

Direct3D::Direct3D(std::unique_ptr<AdapterDesc> adapter) : adapter_(std::move(adapter)) {}
Direct3D::~Direct3D() = default;

HRESULT Direct3D::GetAdapterDisplayMode(u32 adapter, D3DDISPLAYMODE* mode)
{
    if (adapter != 0 || !mode)
        return D3DERR_INVALIDCALL;
    *mode = adapter_->desktop;
    return S_OK;
}

u32 Direct3D::GetAdapterModeCount(u32 adapter, u32 format)
{
    // Modes are listed only for the desktop format; any other format, or any adapter but 0, counts
    // none.
    if (adapter != 0 || format != adapter_->desktop.Format)
        return 0;
    return static_cast<u32>(adapter_->modes.size());
}

HRESULT Direct3D::EnumAdapterModes(u32 adapter, u32 format, u32 index, D3DDISPLAYMODE* mode)
{
    // Because the count decides here, a wrong adapter or format makes every index invalid.
    if (!mode || index >= GetAdapterModeCount(adapter, format))
        return D3DERR_INVALIDCALL;
    *mode = adapter_->modes[index];
    return S_OK;
}

HRESULT Direct3D::GetDeviceCaps(u32 adapter, u32 deviceType, D3DCAPS9* caps)
{
    // HAL and REF report the same capabilities, except that DeviceType echoes the type asked for.
    if (adapter != 0 || !caps || (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF))
        return D3DERR_INVALIDCALL;
    *caps = adapter_->caps;
    caps->DeviceType = deviceType;
    return S_OK;
}

HRESULT Direct3D::GetAdapterIdentifier(u32 adapter, u32 flags, D3DADAPTER_IDENTIFIER9* identifier)
{
    if (adapter != 0 || !identifier)
        return D3DERR_INVALIDCALL;
    // Zeroing first means each strncpy, limited to one byte less than the array, leaves a
    // terminator; longer descriptions are cut to 511 characters.
    std::memset(identifier, 0, sizeof *identifier);
    std::strncpy(identifier->Description, adapter_->description.c_str(), sizeof identifier->Description - 1);
    std::strncpy(identifier->Driver, "OpenGL", sizeof identifier->Driver - 1);
    return S_OK;
}

HRESULT Direct3D::CheckDeviceType(u32 adapter, u32 deviceType, u32 displayFormat, u32 backBufferFormat, i32 windowed)
{
    if (adapter != 0 || (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF))
        return D3DERR_INVALIDCALL;
    if (displayFormat != adapter_->desktop.Format)
        return D3DERR_NOTAVAILABLE;
    // These are the same two back-buffer formats that CheckPresentParameters accepts.
    return backBufferFormat == D3DFMT_X8R8G8B8 || backBufferFormat == D3DFMT_A8R8G8B8 ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CheckDepthStencilMatch(u32 adapter, u32 deviceType, u32 adapterFormat, u32 renderTargetFormat,
                                         u32 depthStencilFormat)
{
    if (adapter != 0 || (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF))
        return D3DERR_INVALIDCALL;
    // The back buffer's depth is 24 bits with stencil; 32-bit depth is not offered.
    const bool depthOk =
        depthStencilFormat == D3DFMT_D24X8 || depthStencilFormat == D3DFMT_D24S8 || depthStencilFormat == D3DFMT_D16;
    return depthOk && IsRenderTargetFormat(renderTargetFormat) ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CheckDeviceMultiSampleType(u32 adapter, u32 deviceType, u32 surfaceFormat, i32 windowed,
                                             u32 multiSampleType, u32* qualityLevels)
{
    if (adapter != 0 || (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF))
        return D3DERR_INVALIDCALL;
    // Once the adapter and device type pass, 1 is written even when the format is then refused.
    if (qualityLevels)
        *qualityLevels = 1;
    if (!IsRenderTargetFormat(surfaceFormat) && !IsDepthFormat(surfaceFormat))
        return D3DERR_NOTAVAILABLE;
    // NONE and NONMASKABLE are accepted for any listed format. Above them the adapter's limit
    // decides: with maxSamples 4, type 4 passes and 8 does not.
    if (multiSampleType <= D3DMULTISAMPLE_NONMASKABLE)
        return S_OK;
    return multiSampleType <= adapter_->maxSamples ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CreateDevice(u32 adapter, u32 deviceType, void* focusWindow, u32 behaviorFlags,
                               D3DPRESENT_PARAMETERS* params, Device** device)
{
    if (adapter != 0 || !device || (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF))
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (HRESULT hr = adapter_->CheckDeviceRequest(deviceType, behaviorFlags); FAILED(hr))
        return hr;
    if (HRESULT hr = CheckPresentParameters(params, adapter_->caps.MaxTextureWidth, adapter_->maxSamples); FAILED(hr))
        return hr;
    auto core = std::make_unique<DeviceCore>();
    core->shared = std::make_shared<DeviceShared>();
    core->shared->adapterCaps = adapter_->caps;
    core->shared->maxSamples = adapter_->maxSamples;
    HRESULT hr = S_OK;
    // The device window wins over the focus window.
    void* window = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
    core->shared->backend = adapter_->CreateBackend(*params, window, core->shared, &hr);
    // A backend may return null without an error code; NOTAVAILABLE is reported then.
    if (!core->shared->backend)
        return FAILED(hr) ? hr : D3DERR_NOTAVAILABLE;
    Surface* backBuffer = nullptr;
    Surface* depth = nullptr;
    // If the targets fail, returning destroys the core, and with it the shared record's backend
    // unless the backend still holds a reference to it.
    if (hr = MakeTargets(*core, *params, &backBuffer, &depth); FAILED(hr))
        return hr;
    StartOver(*core, backBuffer, depth);
    *device = new (std::nothrow) Device(std::move(core));
    return *device ? S_OK : E_OUTOFMEMORY;
}

}  // namespace plat

namespace plat {

namespace {
// Null means Direct3DCreate9 makes the OpenGL adapter.
Direct3DFactory g_direct3dFactory = nullptr;
}

// An installed factory takes precedence; otherwise the OpenGL adapter is made.
Direct3D* Direct3DCreate9(u32 sdkVersion) { return g_direct3dFactory ? g_direct3dFactory() : CreateGlDirect3D(); }

void SetDirect3DFactory(Direct3DFactory factory) { g_direct3dFactory = factory; }

}  // namespace plat
