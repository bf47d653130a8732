// The device: Direct3D 9's rules and state, with the work handed to the backend.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gfx/backend.h"
#include "platform/gfx/device_call.h"
#include "platform/gfx/fvf.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/program.h"

namespace plat {

namespace {

using Lock = std::lock_guard<std::mutex>;

// Keeps one reference to what a state slot points at.
template <class T>
void Hold(T*& slot, T* value)
{
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}

template <class T>
HRESULT HandOut(T* value, T** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = value;
    if (!value)
        return D3DERR_NOTFOUND;
    value->AddRef();
    return S_OK;
}

u32 VerticesOf(u32 type, u32 primitives)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return primitives;
    case D3DPT_LINELIST:
        return primitives * 2;
    case D3DPT_LINESTRIP:
        return primitives + 1;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return 0;
    }
}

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

void SetFullTargetArea(DeviceState& s)
{
    const Image& target = s.renderTarget->image();
    s.viewport = {0, 0, target.width, target.height, 0.0f, 1.0f};
    s.scissor = target.bounds();
    s.dirty |= DIRTY_VIEWPORT | DIRTY_TARGETS;
}

bool Intersect(RECT a, const RECT& b, RECT* out)
{
    a.left = std::max(a.left, b.left);
    a.top = std::max(a.top, b.top);
    a.right = std::min(a.right, b.right);
    a.bottom = std::min(a.bottom, b.bottom);
    *out = a;
    return a.left < a.right && a.top < a.bottom;
}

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
    if (p->EnableAutoDepthStencil && !IsDepthFormat(p->AutoDepthStencilFormat))
        return D3DERR_INVALIDCALL;
    return S_OK;
}

// Makes the back buffer and the automatic depth surface of the parameters.
HRESULT MakeTargets(DeviceCore& c, const D3DPRESENT_PARAMETERS& p, Surface** backBuffer, Surface** depth)
{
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

bool IsDefaultColour(const Image& image) { return image.pool == D3DPOOL_DEFAULT && !image.isDepth(); }

}  // namespace

Device::Device(std::unique_ptr<DeviceCore> core) : core_(std::move(core)) {}

Device::~Device()
{
    DeviceCore& c = *core_;
    Lock lock(c.shared->mutex);
    ReleaseStateReferences(c.state);
    SafeRelease(c.backBuffer);
    SafeRelease(c.autoDepth);
}

// ---- Frame ----

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params)
{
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
    if (sourceRect || destRect || destWindow || dirtyRegion || c.state.inScene)
        return D3DERR_INVALIDCALL;
    return c.shared->backend->Present(c.state, c.backBuffer->image());
}

HRESULT Device::BeginScene()
{
    OPEN_DEVICE_CALL("BeginScene", {});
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
    OPEN_DEVICE_CALL("Clear", {count, Arg(rects), flags, color, static_cast<u64>(z * 1000000.0f), stencil});
    DeviceState& s = c.state;
    if ((count == 0) != (rects == nullptr) || (flags & ~7u) || flags == 0)
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !s.depthStencil)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && !HasStencil(s.depthStencil->image().format))
        return D3DERR_INVALIDCALL;
    const D3DVIEWPORT9& v = s.viewport;
    RECT area{static_cast<i32>(v.X), static_cast<i32>(v.Y), static_cast<i32>(v.X + v.Width),
              static_cast<i32>(v.Y + v.Height)};
    if (s.renderStates[D3DRS_SCISSORTESTENABLE] && !Intersect(area, s.scissor, &area))
        return S_OK;
    std::vector<RECT> cut;
    if (count == 0) {
        cut.push_back(area);
    } else {
        for (u32 i = 0; i < count; ++i) {
            RECT r;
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
    Lock lock(c.shared->mutex);
    return c.shared->Trace("SetDialogBoxMode", {static_cast<u64>(enable)});
}

// ---- States ----

HRESULT Device::SetRenderState(u32 state, u32 value)
{
    OPEN_DEVICE_CALL("SetRenderState", {state, value});
    if (!IsRenderState(state))
        return D3DERR_INVALIDCALL;
    u32& slot = c.state.renderStates[state];
    if (slot != value) {
        slot = value;
        c.state.dirty |= DIRTY_RENDER_STATES;
    }
    return S_OK;
}

HRESULT Device::GetRenderState(u32 state, u32* value)
{
    OPEN_DEVICE_CALL("GetRenderState", {state});
    if (!IsRenderState(state) || !value)
        return D3DERR_INVALIDCALL;
    *value = c.state.renderStates[state];
    return S_OK;
}

HRESULT Device::SetSamplerState(u32 sampler, u32 type, u32 value)
{
    OPEN_DEVICE_CALL("SetSamplerState", {sampler, type, value});
    if (sampler >= MAX_SAMPLERS || type == 0 || type >= SAMPLER_STATE_SLOTS)
        return D3DERR_INVALIDCALL;
    u32& slot = c.state.samplerStates[sampler][type];
    if (slot != value) {
        slot = value;
        c.state.dirty |= DIRTY_SAMPLERS;
    }
    return S_OK;
}

HRESULT Device::GetSamplerState(u32 sampler, u32 type, u32* value)
{
    OPEN_DEVICE_CALL("GetSamplerState", {sampler, type});
    if (sampler >= MAX_SAMPLERS || type == 0 || type >= SAMPLER_STATE_SLOTS || !value)
        return D3DERR_INVALIDCALL;
    *value = c.state.samplerStates[sampler][type];
    return S_OK;
}

HRESULT Device::SetTextureStageState(u32 stage, u32 type, u32 value)
{
    OPEN_DEVICE_CALL("SetTextureStageState", {stage, type, value});
    if (stage >= MAX_TEXTURE_STAGES || type == 0 || type >= STAGE_STATE_SLOTS)
        return D3DERR_INVALIDCALL;
    u32& slot = c.state.stageStates[stage][type];
    if (slot != value) {
        slot = value;
        c.state.dirty |= DIRTY_STAGES;
    }
    return S_OK;
}

HRESULT Device::GetTextureStageState(u32 stage, u32 type, u32* value)
{
    OPEN_DEVICE_CALL("GetTextureStageState", {stage, type});
    if (stage >= MAX_TEXTURE_STAGES || type == 0 || type >= STAGE_STATE_SLOTS || !value)
        return D3DERR_INVALIDCALL;
    *value = c.state.stageStates[stage][type];
    return S_OK;
}

HRESULT Device::SetTexture(u32 sampler, Texture* texture)
{
    OPEN_DEVICE_CALL("SetTexture", {sampler, Arg(texture)});
    if (sampler >= MAX_SAMPLERS)
        return D3DERR_INVALIDCALL;
    Texture*& slot = c.state.textures[sampler];
    if (slot != texture) {
        Hold(slot, texture);
        c.state.dirty |= DIRTY_SAMPLERS;
    }
    return S_OK;
}

HRESULT Device::GetTexture(u32 sampler, Texture** texture)
{
    OPEN_DEVICE_CALL("GetTexture", {sampler});
    if (sampler >= MAX_SAMPLERS || !texture)
        return D3DERR_INVALIDCALL;
    *texture = c.state.textures[sampler];
    if (*texture)
        (*texture)->AddRef();
    return S_OK;
}

HRESULT Device::SetTransform(u32 state, const D3DXMATRIX* matrix)
{
    OPEN_DEVICE_CALL("SetTransform", {state, Arg(matrix)});
    if (!IsTransformState(state) || !matrix)
        return D3DERR_INVALIDCALL;
    c.state.transforms[state] = *matrix;
    c.state.dirty |= DIRTY_TRANSFORMS;
    return S_OK;
}

HRESULT Device::GetTransform(u32 state, D3DXMATRIX* matrix)
{
    OPEN_DEVICE_CALL("GetTransform", {state});
    if (!IsTransformState(state) || !matrix)
        return D3DERR_INVALIDCALL;
    *matrix = c.state.transforms[state];
    return S_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* material)
{
    OPEN_DEVICE_CALL("SetMaterial", {Arg(material)});
    if (!material)
        return D3DERR_INVALIDCALL;
    c.state.material = *material;
    return S_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* material)
{
    OPEN_DEVICE_CALL("GetMaterial", {});
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = c.state.material;
    return S_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport)
{
    OPEN_DEVICE_CALL("SetViewport", {Arg(viewport)});
    if (!viewport)
        return D3DERR_INVALIDCALL;
    const Image& target = c.state.renderTarget->image();
    const D3DVIEWPORT9& v = *viewport;
    if (v.Width == 0 || v.Height == 0 || v.X > target.width || v.Y > target.height || v.Width > target.width - v.X ||
        v.Height > target.height - v.Y || !(v.MinZ >= 0.0f && v.MinZ <= v.MaxZ) || !(v.MaxZ <= 1.0f))
        return D3DERR_INVALIDCALL;
    c.state.viewport = v;
    c.state.dirty |= DIRTY_VIEWPORT;
    return S_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport)
{
    OPEN_DEVICE_CALL("GetViewport", {});
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = c.state.viewport;
    return S_OK;
}

HRESULT Device::SetScissorRect(const RECT* rect)
{
    OPEN_DEVICE_CALL("SetScissorRect", {Arg(rect)});
    if (!rect)
        return D3DERR_INVALIDCALL;
    c.state.scissor = *rect;
    c.state.dirty |= DIRTY_VIEWPORT;
    return S_OK;
}

HRESULT Device::GetScissorRect(RECT* rect)
{
    OPEN_DEVICE_CALL("GetScissorRect", {});
    if (!rect)
        return D3DERR_INVALIDCALL;
    *rect = c.state.scissor;
    return S_OK;
}

// ---- Targets ----

HRESULT Device::SetRenderTarget(u32 index, Surface* surface)
{
    OPEN_DEVICE_CALL("SetRenderTarget", {index, Arg(surface)});
    if (index != 0 || !surface || !surface->image().isRenderTarget() || !IsDefaultColour(surface->image()))
        return D3DERR_INVALIDCALL;
    Hold(c.state.renderTarget, surface);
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
    if (swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    return HandOut(c.backBuffer, surface);
}

// ---- Vertices and drawing ----

HRESULT Device::SetFVF(u32 fvf)
{
    OPEN_DEVICE_CALL("SetFVF", {fvf});
    if (c.state.fvf != fvf) {
        c.state.fvf = fvf;
        c.state.dirty |= DIRTY_VERTEX_INPUT;
    }
    return S_OK;
}

HRESULT Device::GetFVF(u32* fvf)
{
    OPEN_DEVICE_CALL("GetFVF", {});
    if (!fvf)
        return D3DERR_INVALIDCALL;
    *fvf = c.state.fvf;
    return S_OK;
}

HRESULT Device::SetStreamSource(u32 stream, VertexBuffer* buffer, u32 offset, u32 stride)
{
    OPEN_DEVICE_CALL("SetStreamSource", {stream, Arg(buffer), offset, stride});
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    DeviceState& s = c.state;
    if (s.stream != buffer || s.streamOffset != offset || s.streamStride != stride) {
        Hold(s.stream, buffer);
        s.streamOffset = offset;
        s.streamStride = stride;
        s.dirty |= DIRTY_VERTEX_INPUT;
    }
    return S_OK;
}

HRESULT Device::SetIndices(IndexBuffer* buffer)
{
    OPEN_DEVICE_CALL("SetIndices", {Arg(buffer)});
    if (c.state.indices != buffer) {
        Hold(c.state.indices, buffer);
        c.state.dirty |= DIRTY_VERTEX_INPUT;
    }
    return S_OK;
}

HRESULT Device::SetVertexShader(VertexShader* shader)
{
    OPEN_DEVICE_CALL("SetVertexShader", {Arg(shader)});
    if (shader)
        return D3DERR_INVALIDCALL;
    if (c.state.program) {
        Hold<Program>(c.state.program, nullptr);
        Hold<ConstantBuffer>(c.state.constants, nullptr);
        c.state.dirty |= DIRTY_PROGRAM;
    }
    return S_OK;
}

HRESULT Device::SetPixelShader(PixelShader* shader)
{
    if (shader)
        return D3DERR_INVALIDCALL;
    return SetVertexShader(nullptr);
}

HRESULT Device::DrawPrimitiveUP(u32 type, u32 primitiveCount, const void* vertices, u32 stride)
{
    OPEN_DEVICE_CALL("DrawPrimitiveUP", {type, primitiveCount, Arg(vertices), stride});
    DeviceState& s = c.state;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = VerticesOf(type, primitiveCount);
    call.upVertices = vertices;
    call.upStride = stride;
    VertexLayout layout;
    if (!s.inScene || !vertices || call.vertexCount == 0 || !DescribeFvf(s.fvf, &layout) || stride < layout.size)
        return D3DERR_INVALIDCALL;
    HRESULT hr = c.shared->backend->Draw(s, call);
    // Direct3D leaves stream 0 empty after a draw from memory.
    Hold<VertexBuffer>(s.stream, nullptr);
    s.streamOffset = s.streamStride = 0;
    s.dirty |= DIRTY_VERTEX_INPUT;
    return hr;
}

HRESULT Device::DrawIndexedPrimitive(u32 type, i32 baseVertex, u32 minIndex, u32 vertexCount, u32 startIndex,
                                     u32 primitiveCount)
{
    OPEN_DEVICE_CALL("DrawIndexedPrimitive",
                     {type, static_cast<u64>(baseVertex), minIndex, vertexCount, startIndex, primitiveCount});
    DeviceState& s = c.state;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = VerticesOf(type, primitiveCount);
    call.indexed = true;
    call.baseVertex = baseVertex;
    call.minIndex = minIndex;
    call.numVertices = vertexCount;
    call.startIndex = startIndex;
    VertexLayout layout;
    if (!s.inScene || call.vertexCount == 0 || !s.stream || !s.indices || !DescribeFvf(s.fvf, &layout) ||
        s.streamStride < layout.size)
        return D3DERR_INVALIDCALL;
    const BufferStore& indices = s.indices->store();
    const u64 indexSize = indices.format == D3DFMT_INDEX32 ? 4 : 2;
    const BufferStore& vertices = s.stream->store();
    const u64 lastVertex = static_cast<u64>(static_cast<i64>(baseVertex) + minIndex) + vertexCount;
    if ((static_cast<u64>(startIndex) + call.vertexCount) * indexSize > indices.size || baseVertex < 0 ||
        s.streamOffset + lastVertex * s.streamStride > vertices.size)
        return D3DERR_INVALIDCALL;
    return c.shared->backend->Draw(s, call);
}

// ---- Resources ----

namespace {

bool FitsCaps(const DeviceShared& shared, u32 width, u32 height)
{
    return width > 0 && height > 0 && width <= shared.adapterCaps.MaxTextureWidth &&
           height <= shared.adapterCaps.MaxTextureHeight;
}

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
    if (!surface || !FitsCaps(*c.shared, width, height) || !IsColourFormat(format) ||
        (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_SYSTEMMEM))
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    return MakeSurface(c, ImageKind::OffscreenPlain, width, height, format, pool, 0, 0, surface);
}

// ---- Copies ----

HRESULT Device::StretchRect(Surface* source, const RECT* sourceRect, Surface* dest, const RECT* destRect, u32 filter)
{
    OPEN_DEVICE_CALL("StretchRect", {Arg(source), Arg(sourceRect), Arg(dest), Arg(destRect), filter});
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
    const POINT at = destPoint ? *destPoint : POINT{a.left, a.top};
    const RECT placed{at.x, at.y, at.x + (a.right - a.left), at.y + (a.bottom - a.top)};
    RECT check;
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
    if (!IsDefaultColour(to) || !(to.isRenderTarget() || to.kind == ImageKind::OffscreenPlain) ||
        !ResolveRect(to, rect, &r))
        return D3DERR_INVALIDCALL;
    return c.shared->backend->ColorFill(to, r, color);
}

// ---- Programs ----

HRESULT Device::CreateProgram(const ProgramDesc& desc, Program** program, std::string* log)
{
    OPEN_DEVICE_CALL("CreateProgram", {});
    if (!program)
        return D3DERR_INVALIDCALL;
    *program = nullptr;
    for (const auto& sampler : desc.samplers)
        if (sampler.second >= MAX_SAMPLERS)
            return D3DERR_INVALIDCALL;
    Program* made = new (std::nothrow) Program(c.shared, desc);
    if (!made)
        return E_OUTOFMEMORY;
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
    if (s.program != program || s.constants != constants) {
        Hold(s.program, program);
        Hold(s.constants, program ? constants : nullptr);
        s.dirty |= DIRTY_PROGRAM;
    }
    return S_OK;
}

HRESULT Device::GetProgram(Program** program, ConstantBuffer** constants)
{
    DeviceCore& c = *core_;
    Lock lock(c.shared->mutex);
    if (!program || !constants)
        return D3DERR_INVALIDCALL;
    *program = c.state.program;
    *constants = c.state.constants;
    if (*program)
        (*program)->AddRef();
    if (*constants)
        (*constants)->AddRef();
    return S_OK;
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
    if (adapter != 0 || format != adapter_->desktop.Format)
        return 0;
    return static_cast<u32>(adapter_->modes.size());
}

HRESULT Direct3D::EnumAdapterModes(u32 adapter, u32 format, u32 index, D3DDISPLAYMODE* mode)
{
    if (!mode || index >= GetAdapterModeCount(adapter, format))
        return D3DERR_INVALIDCALL;
    *mode = adapter_->modes[index];
    return S_OK;
}

HRESULT Direct3D::GetDeviceCaps(u32 adapter, u32 deviceType, D3DCAPS9* caps)
{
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
    if (qualityLevels)
        *qualityLevels = 1;
    if (!IsRenderTargetFormat(surfaceFormat) && !IsDepthFormat(surfaceFormat))
        return D3DERR_NOTAVAILABLE;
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
    void* window = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
    core->shared->backend = adapter_->CreateBackend(*params, window, core->shared, &hr);
    if (!core->shared->backend)
        return FAILED(hr) ? hr : D3DERR_NOTAVAILABLE;
    Surface* backBuffer = nullptr;
    Surface* depth = nullptr;
    if (hr = MakeTargets(*core, *params, &backBuffer, &depth); FAILED(hr))
        return hr;
    StartOver(*core, backBuffer, depth);
    *device = new (std::nothrow) Device(std::move(core));
    return *device ? S_OK : E_OUTOFMEMORY;
}

}  // namespace plat

namespace plat {

namespace {
Direct3DFactory g_direct3dFactory = nullptr;
}

Direct3D* Direct3DCreate9(u32 sdkVersion) { return g_direct3dFactory ? g_direct3dFactory() : CreateGlDirect3D(); }

void SetDirect3DFactory(Direct3DFactory factory) { g_direct3dFactory = factory; }

}  // namespace plat
