/*
 * Implements an in-memory graphics backend for tests. RecordingAdapter logs and answers device
 * requests, then creates a RecordingBackend and installs its Recorder as the device's shared
 * tracer, so every traced call is logged by Recorder::Trace and may be turned into a scheduled
 * failure. Images that are not in memory get a MemoryImage, and clears, fills, stretches and
 * uploads write its arrays directly. Draw copies the device state into a RecordedDraw, and Present
 * only counts. CreateRecordingDirect3D builds the adapter from RecordingOptions, and GetRecorder
 * and RecordedPixels let a test read back the log and the pixels.
 */
#include "platform/gfx/recording/recording_device.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/pixel_format.h"
#include "platform/gfx/program.h"

namespace plat {

namespace {

// A DEFAULT-pool image: colour as B G R A bytes, depth as floats with stencil bytes.
struct MemoryImage final : GpuImage {
    // width * height * 4 bytes, row-major, top row first.
    std::vector<u8> colour;
    // One float per pixel, starting at 1.0; stencil holds one byte per pixel, starting at 0.
    std::vector<f32> depth;
    std::vector<u8> stencil;
};

// Unchecked cast: image.gpu must point at a MemoryImage made by CreateImage.
MemoryImage& Gpu(const Image& image) { return *static_cast<MemoryImage*>(image.gpu); }

// Formats without alpha keep it at 255, so that they read as opaque when copied.
void FixAlpha(const Image& image, u8* pixel)
{
    if (!HasAlpha(image.format))
        pixel[3] = 255;
}

// D3DCOLOR is 0xAARRGGBB, so on a little-endian host the copy lays down bytes B, G, R, A; for
// example, 0x80FF0000 becomes 00 00 FF 80.
void StoreColour(u8* pixel, D3DCOLOR color) { std::memcpy(pixel, &color, 4); }

class RecordingBackend final : public Backend {
public:
    Recorder& recorder() { return recorder_; }

    HRESULT CreateImage(Image& image) override
    {
        // In-memory images already hold their pixels in image.pixels (see MakeImage), so the
        // backend adds no storage for them.
        if (image.inMemory())
            return S_OK;
        auto* gpu = new MemoryImage;
        // The product is taken in size_t, so large sizes such as 65536 x 65536 do not wrap u32.
        const size_t n = static_cast<size_t>(image.width) * image.height;
        if (image.isDepth()) {
            gpu->depth.assign(n, 1.0f);
            gpu->stencil.assign(n, 0);
        } else {
            gpu->colour.assign(n * 4, 0);
            // New colour storage starts black, with alpha 0 for alpha formats and 255 for the
            // others.
            for (size_t i = 0; i < n; ++i)
                FixAlpha(image, &gpu->colour[i * 4]);
        }
        image.gpu = gpu;
        return S_OK;
    }

    void ReleaseImage(Image& image) noexcept override { delete image.gpu; }
    void ReleaseBuffer(BufferStore&) noexcept override {}
    // Sources are accepted without being compiled, so program.gpu keeps its null value.
    HRESULT CreateProgram(Program&, std::string*) override { return S_OK; }
    void ReleaseProgram(Program&) noexcept override {}

    HRESULT Draw(DeviceState& s, const DrawCall& call) override
    {
        RecordedDraw d;
        d.type = call.type;
        d.primitiveCount = call.primitiveCount;
        d.vertexCount = call.vertexCount;
        d.indexed = call.indexed;
        d.baseVertex = call.baseVertex;
        d.startIndex = call.startIndex;
        d.fvf = s.fvf;
        // For a draw from caller memory, vertexCount * upStride bytes are copied into the record.
        // A stream draw keeps only the buffer pointer and stride, so the buffer's contents are not
        // captured.
        if (call.upVertices) {
            d.stride = call.upStride;
            const u8* v = static_cast<const u8*>(call.upVertices);
            d.vertices.assign(v, v + static_cast<size_t>(call.vertexCount) * call.upStride);
        } else {
            d.stride = s.streamStride;
        }
        // Stream, indices, textures and program are stored as plain pointers with no reference
        // added, so they stay valid only while the test keeps those objects alive.
        d.stream = s.stream;
        d.indices = s.indices;
        std::memcpy(d.renderStates, s.renderStates, sizeof d.renderStates);
        std::memcpy(d.samplerStates, s.samplerStates, sizeof d.samplerStates);
        std::memcpy(d.stageStates, s.stageStates, sizeof d.stageStates);
        std::copy(std::begin(s.textures), std::end(s.textures), d.textures);
        d.renderTarget = &s.renderTarget->image();
        d.depthStencil = s.depthStencil ? &s.depthStencil->image() : nullptr;
        d.viewport = s.viewport;
        d.scissor = s.scissor;
        d.program = s.program;
        // The whole parameter block is copied as the draw sees it; its generation and spare range
        // are ignored.
        if (s.constants)
            d.constants.assign(s.constants->data(), s.constants->data() + s.constants->size());
        recorder_.AddDraw(std::move(d));
        // Clears the device's dirty bits, since the record has taken the whole state.
        s.dirty = 0;
        return S_OK;
    }

    // Each rect is cleared on the render target, the depth-stencil image, or both, as the flags
    // select.
    HRESULT Clear(DeviceState& s, const std::vector<RECT>& rects, u32 flags, D3DCOLOR color, f32 z,
                  u32 stencil) override
    {
        for (const RECT& r : rects) {
            if (flags & D3DCLEAR_TARGET)
                Fill(s.renderTarget->image(), r, color);
            if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
                Image& ds = s.depthStencil->image();
                // The depth loops stop at the depth image's edge; for example, a rect with right
                // 1024 on an 800-wide buffer ends at x 799.
                for (i32 y = r.top; y < std::min<i32>(r.bottom, ds.height); ++y)
                    for (i32 x = r.left; x < std::min<i32>(r.right, ds.width); ++x) {
                        const size_t i = static_cast<size_t>(y) * ds.width + x;
                        if (flags & D3DCLEAR_ZBUFFER)
                            Gpu(ds).depth[i] = z;
                        if (flags & D3DCLEAR_STENCIL)
                            Gpu(ds).stencil[i] = static_cast<u8>(stencil);
                    }
            }
        }
        return S_OK;
    }

    // Nearest texel for every filter.
    HRESULT StretchRect(Image& from, const RECT& a, Image& to, const RECT& b, u32) override
    {
        const i32 sw = a.right - a.left, sh = a.bottom - a.top, dw = b.right - b.left, dh = b.bottom - b.top;
        for (i32 y = 0; y < dh; ++y) {
            // Nearest source row by truncation, computed in 64 bits. A 4-row source stretched to 8
            // rows maps y 0..7 to rows 0,0,1,1,2,2,3,3.
            const i32 sy = a.top + static_cast<i32>(static_cast<i64>(y) * sh / dh);
            for (i32 x = 0; x < dw; ++x) {
                const i32 sx = a.left + static_cast<i32>(static_cast<i64>(x) * sw / dw);
                u8* d = Pixel(to, b.left + x, b.top + y);
                std::memcpy(d, Pixel(from, sx, sy), 4);
                // Alpha is fixed by the destination's format, so a copy from an alpha format into
                // an X format reads opaque.
                FixAlpha(to, d);
            }
        }
        return S_OK;
    }

    // Each GPU row is converted from B, G, R, A into to's format and pitch. The destination must
    // be in memory and at least as large as from.
    HRESULT ReadRenderTarget(Image& from, Image& to) override
    {
        for (u32 y = 0; y < from.height; ++y)
            RowFromBgra8(to.format, Pixel(from, 0, y), to.pixels.data() + static_cast<size_t>(y) * to.pitch,
                         from.width);
        return S_OK;
    }

    HRESULT UpdateImage(Image& from, const RECT& a, Image& to, POINT at) override
    {
        const u32 bpp = BytesPerPixel(from.format);
        for (i32 y = a.top; y < a.bottom; ++y) {
            u8* d = Pixel(to, at.x, at.y + (y - a.top));
            // The source row starts at y * pitch + left * bpp; for example, a 4-byte format with
            // left 3 starts 12 bytes into the row.
            RowToBgra8(from.format, from.pixels.data() + static_cast<size_t>(y) * from.pitch + a.left * bpp, d,
                       a.right - a.left);
            for (i32 x = 0; x < a.right - a.left; ++x)
                FixAlpha(to, d + 4 * x);
        }
        return S_OK;
    }

    HRESULT ColorFill(Image& to, const RECT& r, D3DCOLOR color) override
    {
        Fill(to, r, color);
        return S_OK;
    }

    HRESULT Present(DeviceState&, Image&) override
    {
        // Nothing is shown or copied; only the present count changes.
        recorder_.CountPresent();
        return S_OK;
    }

private:
    // No bounds check is done: x and y must lie inside the image.
    static u8* Pixel(Image& image, i32 x, i32 y)
    {
        return &Gpu(image).colour[(static_cast<size_t>(y) * image.width + x) * 4];
    }

    static void Fill(Image& image, const RECT& r, D3DCOLOR color)
    {
        for (i32 y = r.top; y < r.bottom; ++y)
            for (i32 x = r.left; x < r.right; ++x) {
                u8* p = Pixel(image, x, y);
                StoreColour(p, color);
                FixAlpha(image, p);
            }
    }

    Recorder recorder_;
};

struct RecordingAdapter final : AdapterDesc {
    u32 refusedBehaviors = 0;
    std::vector<std::pair<u32, u32>>* deviceRequests = nullptr;

    // Every request is logged first. A request fails when any of its flags is in refusedBehaviors:
    // with only hardware vertex processing refused, a hardware request gets D3DERR_NOTAVAILABLE
    // and a software one gets S_OK.
    HRESULT CheckDeviceRequest(u32 deviceType, u32 behaviorFlags) override
    {
        if (deviceRequests)
            deviceRequests->push_back({deviceType, behaviorFlags});
        return (behaviorFlags & refusedBehaviors) != 0 ? D3DERR_NOTAVAILABLE : S_OK;
    }
    std::unique_ptr<Backend> CreateBackend(const D3DPRESENT_PARAMETERS&, void*, std::shared_ptr<DeviceShared> shared,
                                           HRESULT* result) override
    {
        auto backend = std::make_unique<RecordingBackend>();
        // The backend owns the recorder, and the shared state holds only a plain pointer to it.
        shared->tracer = &backend->recorder();
        *result = S_OK;
        return backend;
    }
};

}  // namespace

HRESULT Recorder::Trace(const char* call, std::initializer_list<u64> args)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The call is logged before failures are checked, so failed calls appear in the log too.
    calls_.push_back({call, std::vector<u64>(args)});
    // Only the first entry with a matching name is consulted. With FailCall("LockRect", E, 2, 1),
    // the first LockRect succeeds, the next two return E, the entry is then erased, and the fourth
    // succeeds.
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->name != call)
            continue;
        if (it->skip > 0) {
            --it->skip;
            return S_OK;
        }
        const HRESULT result = it->result;
        // The entry is erased only after its result has been copied, and the iterator is not used
        // after the erase.
        if (--it->times == 0)
            failures_.erase(it);
        return result;
    }
    return S_OK;
}

void Recorder::FailCall(std::string_view name, HRESULT result, u32 times, u32 skip)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Entries are appended, so failures scheduled for the same name take effect in the order they
    // were added.
    failures_.push_back({std::string(name), result, times, skip});
}

void Recorder::ClearFailures()
{
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.clear();
}

std::vector<RecordedCall> Recorder::calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy under the lock, so the caller can read it while other threads trace.
    return calls_;
}

size_t Recorder::CountCalls(std::string_view name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const RecordedCall& c) { return c.name == name; }));
}

// Scheduled failures are kept; ClearFailures removes them separately.
void Recorder::ClearLog()
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
    draws_.clear();
    presents_ = 0;
}

Direct3D* CreateRecordingDirect3D(const RecordingOptions& options)
{
    auto adapter = std::make_unique<RecordingAdapter>();
    adapter->desktop = options.desktop;
    adapter->modes = options.modes;
    // Default modes are the listed sizes that fit inside the desktop, each at the desktop's
    // refresh rate and format. A 1280x1024 desktop keeps all five; a 1024x768 desktop keeps the
    // first four.
    if (adapter->modes.empty()) {
        const u32 sizes[][2] = {{640, 480}, {800, 600}, {1024, 640}, {1024, 768}, {1280, 960}};
        for (const auto& s : sizes)
            if (s[0] <= options.desktop.Width && s[1] <= options.desktop.Height)
                adapter->modes.push_back({s[0], s[1], options.desktop.RefreshRate, options.desktop.Format});
    }
    adapter->maxSamples = options.maxSamples;
    adapter->caps.MaxTextureWidth = adapter->caps.MaxTextureHeight = options.maxTextureSize;
    // Direct3D version words: 0xFFFE for vertex and 0xFFFF for pixel in the top half, with the
    // version in the low half, so 0x0300 gives 0xFFFE0300.
    adapter->caps.VertexShaderVersion = 0xFFFE0000u | options.shaderVersion;
    adapter->caps.PixelShaderVersion = 0xFFFF0000u | options.shaderVersion;
    adapter->description = options.description;
    adapter->refusedBehaviors = options.refusedBehaviors;
    adapter->deviceRequests = options.deviceRequests;
    return new Direct3D(std::move(adapter));
}

Recorder* GetRecorder(Device* device)
{
    // dynamic_cast yields null when the tracer is another kind of CallTracer or is unset.
    return device ? dynamic_cast<Recorder*>(device->core().shared->tracer) : nullptr;
}

const std::vector<u8>* RecordedPixels(const Image& image)
{
    // Depth images and images without backend storage give null.
    return image.gpu && !image.isDepth() ? &Gpu(image).colour : nullptr;
}

}  // namespace plat
