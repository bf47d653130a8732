// Inside the graphics layer: what the device shares with its resources, and the narrow
// interface a backend (OpenGL, recording) fills in. The device (device.cpp) keeps the
// Direct3D rules and the state; a backend only stores pixels and draws.
#pragma once
#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/device_state.h"

namespace plat {

class Backend;

// The backend's side of an image, a buffer and a program; each backend derives its own.
struct GpuImage {
    virtual ~GpuImage() = default;
};
struct GpuBuffer {
    virtual ~GpuBuffer() = default;
};

enum class ImageKind : u8 {
    TextureLevel,
    RenderTarget,
    DepthStencil,
    OffscreenPlain
};

// Receives every device and resource call (the recording backend); a failure it returns
// is the call's result.
class CallTracer {
public:
    virtual ~CallTracer() = default;
    virtual HRESULT Trace(const char* call, std::initializer_list<u64> args) = 0;
};

// The address of a variable of the calling thread's own: tells threads apart for the price
// of a thread-pointer read.
inline thread_local char t_threadToken = 0;
inline const void* ThreadToken() { return &t_threadToken; }

struct DeviceShared {
    std::mutex mutex;  // serialises device calls between threads
    // The thread that holds the device (DeviceHold), whose calls skip the mutex; null when
    // none. Written with the mutex held, by the holder only, so a thread reads its own
    // token here exactly while it holds the device.
    std::atomic<const void*> holder{nullptr};
    std::unique_ptr<Backend> backend;
    CallTracer* tracer = nullptr;
    std::atomic<u64> nextId{1};
    D3DCAPS9 adapterCaps{};
    u32 maxSamples = 0;

    HRESULT Trace(const char* call, std::initializer_list<u64> args) const
    {
        return tracer ? tracer->Trace(call, args) : S_OK;
    }
    bool HeldHere() const { return holder.load(std::memory_order_relaxed) == ThreadToken(); }
};

// The device's lock for one call, unless the calling thread holds the whole device.
class DeviceCallLock {
public:
    explicit DeviceCallLock(DeviceShared& shared) : mutex_(shared.HeldHere() ? nullptr : &shared.mutex)
    {
        if (mutex_)
            mutex_->lock();
    }
    ~DeviceCallLock()
    {
        if (mutex_)
            mutex_->unlock();
    }
    DeviceCallLock(const DeviceCallLock&) = delete;
    DeviceCallLock& operator=(const DeviceCallLock&) = delete;

private:
    std::mutex* mutex_;
};

template <class T>
u64 Arg(T* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

struct Image {
    u32 width = 0, height = 0, format = 0, pool = 0, usage = 0, multiSample = 0;
    ImageKind kind = ImageKind::TextureLevel;
    // MANAGED and SYSTEMMEM: the pixels in Direct3D's layout, top row first.
    std::vector<u8> pixels;
    u32 pitch = 0;
    std::atomic<bool> locked{false};
    std::atomic<bool> dirty{false};  // pixels newer than the GPU copy
    u64 id = 0;
    std::shared_ptr<DeviceShared> shared;
    GpuImage* gpu = nullptr;  // owned by the backend

    ~Image();
    bool inMemory() const { return pool != D3DPOOL_DEFAULT; }
    bool isDepth() const { return kind == ImageKind::DepthStencil; }
    bool isRenderTarget() const { return (usage & D3DUSAGE_RENDERTARGET) != 0; }
    RECT bounds() const { return {0, 0, static_cast<i32>(width), static_cast<i32>(height)}; }
};

struct BufferStore {
    u32 size = 0, usage = 0, pool = 0;
    u32 format = 0;  // FVF of a vertex buffer, index format of an index buffer
    bool isIndex = false;
    std::vector<u8> bytes;  // the authoritative copy of every pool
    std::atomic<bool> locked{false};
    std::atomic<bool> dirty{true};
    u64 id = 0;
    std::shared_ptr<DeviceShared> shared;
    GpuBuffer* gpu = nullptr;

    ~BufferStore();
};

struct DrawCall {
    u32 type = 0;
    u32 primitiveCount = 0;
    u32 vertexCount = 0;               // of the primitives, from the type and primitive count
    const void* upVertices = nullptr;  // DrawPrimitiveUP
    u32 upStride = 0;
    bool indexed = false;
    i32 baseVertex = 0;
    u32 minIndex = 0, numVertices = 0, startIndex = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // DEFAULT pool: make the GPU storage now. Other pools: nothing until first use.
    virtual HRESULT CreateImage(Image& image) = 0;
    // Any thread, without the device lock.
    virtual void ReleaseImage(Image& image) noexcept = 0;
    virtual void ReleaseBuffer(BufferStore& buffer) noexcept = 0;
    virtual HRESULT CreateProgram(Program& program, std::string* log) = 0;
    virtual void ReleaseProgram(Program& program) noexcept = 0;

    virtual HRESULT Draw(DeviceState& state, const DrawCall& call) = 0;
    // rects already cut to the viewport and the scissor rectangle.
    virtual HRESULT Clear(DeviceState& state, const std::vector<RECT>& rects, u32 flags, D3DCOLOR color, f32 z,
                          u32 stencil) = 0;
    virtual HRESULT StretchRect(Image& source, const RECT& sourceRect, Image& dest, const RECT& destRect,
                                u32 filter) = 0;
    virtual HRESULT ReadRenderTarget(Image& source, Image& dest) = 0;
    virtual HRESULT UpdateImage(Image& source, const RECT& sourceRect, Image& dest, POINT destPoint) = 0;
    virtual HRESULT ColorFill(Image& dest, const RECT& rect, D3DCOLOR color) = 0;
    virtual HRESULT Present(DeviceState& state, Image& backBuffer) = 0;
    virtual void BeginScene() {}
    virtual void EndScene() {}
};

// A backend's adapter: what it offers and how it makes its device backend.
struct AdapterDesc {
    D3DDISPLAYMODE desktop{};
    std::vector<D3DDISPLAYMODE> modes;
    D3DCAPS9 caps{};
    std::string description;
    u32 maxSamples = 0;
    virtual ~AdapterDesc() = default;
    // Whether a device of this type and vertex processing may be made; tests refuse some.
    virtual HRESULT CheckDeviceRequest(u32 /*deviceType*/, u32 /*behaviorFlags*/) { return S_OK; }
    virtual std::unique_ptr<Backend> CreateBackend(const D3DPRESENT_PARAMETERS& params, void* window,
                                                   std::shared_ptr<DeviceShared> shared, HRESULT* result) = 0;
};

struct DeviceCore {
    std::shared_ptr<DeviceShared> shared;
    DeviceState state{};
    Surface* backBuffer = nullptr;  // one reference each, held by the device
    Surface* autoDepth = nullptr;
    std::vector<RECT> clearRects;  // Clear's, kept between calls so that a clear allocates nothing
};

// Makes an image record and asks the backend for its storage; null on failure (result set).
std::shared_ptr<Image> MakeImage(const std::shared_ptr<DeviceShared>& shared, ImageKind kind, u32 width, u32 height,
                                 u32 format, u32 pool, u32 usage, u32 multiSample, HRESULT* result);
// The rectangle of a call: null gives the whole image; false when it is empty or does not
// lie inside the image (Direct3D refuses such rectangles).
bool ResolveRect(const Image& image, const RECT* rect, RECT* out);

}  // namespace plat
