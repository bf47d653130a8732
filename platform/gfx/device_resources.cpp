// The device's textures, buffers, surfaces and programs.
#include "platform/gfx/device_call.h"
#include "platform/gfx/device_helpers.h"
#include "platform/gfx/fvf.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/program.h"

namespace plat {

// ---- Resources ----

namespace {

// A zero width or height fails, as does any size beyond the adapter's texture limits.
bool FitsCaps(const DeviceShared& shared, u32 width, u32 height)
{
    return width > 0 && height > 0 && width <= shared.adapterCaps.MaxTextureWidth &&
           height <= shared.adapterCaps.MaxTextureHeight;
}

// Failure codes from MakeImage come back through hr unchanged; the new Surface takes over the
// image, and the caller receives the only reference.
HRESULT MakeSurface(DeviceCore& c, ImageKind kind, u32 width, u32 height, u32 format, u32 pool, u32 usage,
                    u32 multiSample, Surface** surface)
{
    HRESULT hr = S_OK;
    auto image = MakeImage(c.shared, kind, width, height, format, pool, usage, multiSample, &hr);
    if (!image)
        return hr;
    *surface = new (std::nothrow) Surface(std::move(image), nullptr);
    return *surface ? S_OK : E_OUTOFMEMORY;
}

// Builds the zero-filled byte store that a vertex or index buffer wraps, numbered from the shared
// device counter. If make_shared or the byte vector fails to allocate, the call returns
// E_OUTOFMEMORY and the exception does not leave the device call. format holds the FVF for vertex
// buffers and the index format for index buffers.
HRESULT MakeBuffer(DeviceCore& c, u32 length, u32 usage, u32 format, u32 pool, bool isIndex,
                   std::shared_ptr<BufferStore>* out)
{
    try {
        auto store = std::make_shared<BufferStore>();
        store->size = length;
        store->usage = usage;
        store->pool = pool;
        store->format = format;
        store->isIndex = isIndex;
        store->bytes.assign(length, 0);
        store->id = c.shared->nextId++;
        store->shared = c.shared;
        *out = std::move(store);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace

HRESULT Device::CreateTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool, Texture** texture)
{
    OPEN_DEVICE_CALL("CreateTexture", {width, height, levels, usage, format, pool});
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
    // Only one level is made (levels 0 or 1 pass). Depth-stencil usage is refused, pools above
    // SYSTEMMEM fail, and render-target usage needs a renderable colour format in the default
    // pool.
    if (levels > 1 || !FitsCaps(*c.shared, width, height) || !IsColourFormat(format) || pool > D3DPOOL_SYSTEMMEM ||
        (usage & D3DUSAGE_DEPTHSTENCIL) || (renderTarget && (pool != D3DPOOL_DEFAULT || !IsRenderTargetFormat(format))))
        return D3DERR_INVALIDCALL;
    HRESULT hr = S_OK;
    auto image = MakeImage(c.shared, ImageKind::TextureLevel, width, height, format, pool, usage, 0, &hr);
    if (!image)
        return hr;
    *texture = new (std::nothrow) Texture(std::move(image));
    return *texture ? S_OK : E_OUTOFMEMORY;
}

HRESULT Device::CreateVertexBuffer(u32 length, u32 usage, u32 fvf, u32 pool, VertexBuffer** buffer)
{
    OPEN_DEVICE_CALL("CreateVertexBuffer", {length, usage, fvf, pool});
    // A zero length fails; the FVF is stored with the buffer without being checked here.
    if (!buffer || length == 0 || pool > D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    std::shared_ptr<BufferStore> store;
    if (HRESULT hr = MakeBuffer(c, length, usage, fvf, pool, false, &store); FAILED(hr))
        return hr;
    *buffer = new (std::nothrow) VertexBuffer(std::move(store));
    return *buffer ? S_OK : E_OUTOFMEMORY;
}

HRESULT Device::CreateIndexBuffer(u32 length, u32 usage, u32 format, u32 pool, IndexBuffer** buffer)
{
    OPEN_DEVICE_CALL("CreateIndexBuffer", {length, usage, format, pool});
    // Only INDEX16 and INDEX32 are accepted; DrawIndexedPrimitive later reads this format to size
    // each index.
    if (!buffer || length == 0 || pool > D3DPOOL_SYSTEMMEM || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    std::shared_ptr<BufferStore> store;
    if (HRESULT hr = MakeBuffer(c, length, usage, format, pool, true, &store); FAILED(hr))
        return hr;
    *buffer = new (std::nothrow) IndexBuffer(std::move(store));
    return *buffer ? S_OK : E_OUTOFMEMORY;
}

HRESULT Device::CreateRenderTarget(u32 width, u32 height, u32 format, u32 multiSample, u32 quality, i32 lockable,
                                   Surface** surface)
{
    OPEN_DEVICE_CALL("CreateRenderTarget", {width, height, format, multiSample, quality, static_cast<u64>(lockable)});
    // Sample counts of 0 and 1 always pass and are stored as 0, meaning no multisampling; higher
    // counts must not exceed the shared maxSamples. quality and lockable only reach the trace.
    if (!surface || !FitsCaps(*c.shared, width, height) || !IsRenderTargetFormat(format) ||
        (multiSample > c.shared->maxSamples && multiSample > 1))
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    return MakeSurface(c, ImageKind::RenderTarget, width, height, format, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET,
                       multiSample > 1 ? multiSample : 0, surface);
}

HRESULT Device::CreateDepthStencilSurface(u32 width, u32 height, u32 format, u32 multiSample, u32 quality, i32 discard,
                                          Surface** surface)
{
    OPEN_DEVICE_CALL("CreateDepthStencilSurface",
                     {width, height, format, multiSample, quality, static_cast<u64>(discard)});
    // The same checks as CreateRenderTarget, but the format must be a depth format; quality and
    // discard only reach the trace.
    if (!surface || !FitsCaps(*c.shared, width, height) || !IsDepthFormat(format) ||
        (multiSample > c.shared->maxSamples && multiSample > 1))
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    return MakeSurface(c, ImageKind::DepthStencil, width, height, format, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL,
                       multiSample > 1 ? multiSample : 0, surface);
}

HRESULT Device::CreateOffscreenPlainSurface(u32 width, u32 height, u32 format, u32 pool, Surface** surface)
{
    OPEN_DEVICE_CALL("CreateOffscreenPlainSurface", {width, height, format, pool});
    // Only the default and system-memory pools are accepted, and the surface is made with no usage
    // flags.
    if (!surface || !FitsCaps(*c.shared, width, height) || !IsColourFormat(format) ||
        (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_SYSTEMMEM))
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    return MakeSurface(c, ImageKind::OffscreenPlain, width, height, format, pool, 0, 0, surface);
}

// ---- Programs ----

HRESULT Device::CreateProgram(const ProgramDesc& desc, Program** program, std::string* log)
{
    OPEN_DEVICE_CALL("CreateProgram", {});
    if (!program)
        return D3DERR_INVALIDCALL;
    *program = nullptr;
    // The second member of each sampler entry is a sampler index, and it must be below
    // MAX_SAMPLERS before any program is built.
    for (const auto& sampler : desc.samplers)
        if (sampler.second >= MAX_SAMPLERS)
            return D3DERR_INVALIDCALL;
    Program* made = new (std::nothrow) Program(c.shared, desc);
    if (!made)
        return E_OUTOFMEMORY;
    // The backend prepares the program and may write to log. On failure the new program is
    // released so it is not leaked, and *program stays null.
    if (HRESULT hr = c.shared->backend->CreateProgram(*made, log); FAILED(hr)) {
        made->Release();
        return hr;
    }
    *program = made;
    return S_OK;
}

HRESULT Device::SetProgram(Program* program, ConstantBuffer* constants)
{
    OPEN_DEVICE_CALL("SetProgram", {Arg(program), Arg(constants)});
    DeviceState& s = c.state;
    // Constants are kept only while a program is bound: a null program drops both references even
    // when constants is non-null.
    if (s.program != program || s.constants != constants) {
        Hold(s.program, program);
        Hold(s.constants, program ? constants : nullptr);
        s.dirty |= DIRTY_PROGRAM;
    }
    return S_OK;
}

HRESULT Device::GetProgram(Program** program, ConstantBuffer** constants)
{
    // Takes the device lock directly instead of using OPEN_DEVICE_CALL, so this call is not traced
    // and cannot be failed by injection.
    DeviceCore& c = *core_;
    DeviceCallLock lock(*c.shared);
    if (!program || !constants)
        return D3DERR_INVALIDCALL;
    *program = c.state.program;
    *constants = c.state.constants;
    // Each non-null output carries its own reference for the caller to release; both outputs are
    // null when no program is set.
    if (*program)
        (*program)->AddRef();
    if (*constants)
        (*constants)->AddRef();
    return S_OK;
}

}  // namespace plat
