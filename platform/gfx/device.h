// The Direct3D-9-shaped graphics device: the adapter object, the device, and the surfaces,
// textures and buffers it makes. Calls, arguments and results follow Direct3D 9 for the
// subset the engine uses; a backend (OpenGL or recording) sits behind the device.
//
// Pools: MANAGED keeps the authoritative copy in memory (Direct3D's byte layout, top row
// first) and reaches the GPU at first use; DEFAULT lives on the GPU only (LockRect fails);
// SYSTEMMEM lives in memory only. Creating a MANAGED or SYSTEMMEM resource touches no GL
// state, so it is safe while another thread draws.
//
// Threads: every device call is serialised by the device; two threads (the main thread
// and the loading screen) may call it; a thread may hold the device for a stretch of calls
// (DeviceHold). Resource locks are not serialised: a thread must not write a resource that
// the other thread is drawing.
#pragma once
#include <memory>

#include "platform/gfx/d3d_constants.h"
#include "platform/gfx/d3d_types.h"
#include "platform/math/types.h"
#include "platform/rect.h"
#include "platform/unknown.h"

namespace plat {

struct Image;
struct BufferStore;
struct DeviceShared;
class Program;
class ConstantBuffer;
struct ProgramDesc;
// Never defined: the engine only ever unbinds shaders (SetVertexShader(NULL)).
class VertexShader;
class PixelShader;

// A two-dimensional image: a texture level, a render target, a depth-stencil surface or
// an offscreen plain surface.
class Surface final : public Unknown {
public:
    HRESULT GetDesc(D3DSURFACE_DESC* desc);
    // Fails for DEFAULT-pool surfaces. rect null: the whole surface.
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, u32 flags);
    HRESULT UnlockRect();

    Surface(std::shared_ptr<Image> image, Unknown* owner);
    Image& image() const { return *image_; }

private:
    ~Surface() override;
    std::shared_ptr<Image> image_;
    Unknown* owner_;  // the texture of a texture level, kept alive while this lives
};

// A texture of one level (the engine makes no mipmaps).
class Texture final : public Unknown {
public:
    u32 GetLevelCount() { return 1; }
    HRESULT GetLevelDesc(u32 level, D3DSURFACE_DESC* desc);
    HRESULT GetSurfaceLevel(u32 level, Surface** surface);
    HRESULT LockRect(u32 level, D3DLOCKED_RECT* locked, const RECT* rect, u32 flags);
    HRESULT UnlockRect(u32 level);

    explicit Texture(std::shared_ptr<Image> image);
    Image& image() const { return *image_; }

private:
    ~Texture() override = default;
    std::shared_ptr<Image> image_;
};

class VertexBuffer final : public Unknown {
public:
    // size 0: to the end of the buffer.
    HRESULT Lock(u32 offset, u32 size, void** data, u32 flags);
    HRESULT Unlock();

    explicit VertexBuffer(std::shared_ptr<BufferStore> store);
    BufferStore& store() const { return *store_; }

private:
    ~VertexBuffer() override = default;
    std::shared_ptr<BufferStore> store_;
};

class IndexBuffer final : public Unknown {
public:
    HRESULT Lock(u32 offset, u32 size, void** data, u32 flags);
    HRESULT Unlock();

    explicit IndexBuffer(std::shared_ptr<BufferStore> store);
    BufferStore& store() const { return *store_; }

private:
    ~IndexBuffer() override = default;
    std::shared_ptr<BufferStore> store_;
};

struct DeviceCore;

class Device final : public Unknown {
public:
    // Frame.
    HRESULT Reset(D3DPRESENT_PARAMETERS* params);
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, void* destWindow, const void* dirtyRegion);
    HRESULT BeginScene();
    HRESULT EndScene();
    // rects null (count 0): the whole viewport. The scissor rectangle applies while enabled.
    HRESULT Clear(u32 count, const D3DRECT* rects, u32 flags, D3DCOLOR color, f32 z, u32 stencil);
    HRESULT SetDialogBoxMode(i32 enable);

    // States, with Direct3D 9's defaults after creation and Reset.
    HRESULT SetRenderState(u32 state, u32 value);
    HRESULT GetRenderState(u32 state, u32* value);
    HRESULT SetSamplerState(u32 sampler, u32 type, u32 value);
    HRESULT GetSamplerState(u32 sampler, u32 type, u32* value);
    HRESULT SetTextureStageState(u32 stage, u32 type, u32 value);
    HRESULT GetTextureStageState(u32 stage, u32 type, u32* value);
    HRESULT SetTexture(u32 sampler, Texture* texture);
    HRESULT GetTexture(u32 sampler, Texture** texture);
    HRESULT SetTransform(u32 state, const D3DXMATRIX* matrix);
    HRESULT GetTransform(u32 state, D3DXMATRIX* matrix);
    HRESULT SetMaterial(const D3DMATERIAL9* material);
    HRESULT GetMaterial(D3DMATERIAL9* material);
    HRESULT SetViewport(const D3DVIEWPORT9* viewport);
    HRESULT GetViewport(D3DVIEWPORT9* viewport);
    HRESULT SetScissorRect(const RECT* rect);
    HRESULT GetScissorRect(RECT* rect);

    // Targets. SetRenderTarget resets the viewport and the scissor rectangle to the target.
    HRESULT SetRenderTarget(u32 index, Surface* surface);
    HRESULT GetRenderTarget(u32 index, Surface** surface);
    HRESULT SetDepthStencilSurface(Surface* surface);
    HRESULT GetDepthStencilSurface(Surface** surface);
    HRESULT GetBackBuffer(u32 swapChain, u32 index, u32 type, Surface** surface);

    // Vertices and drawing. Draws are refused outside BeginScene/EndScene.
    HRESULT SetFVF(u32 fvf);
    HRESULT GetFVF(u32* fvf);
    HRESULT SetStreamSource(u32 stream, VertexBuffer* buffer, u32 offset, u32 stride);
    HRESULT SetIndices(IndexBuffer* buffer);
    HRESULT SetVertexShader(VertexShader* shader);  // only null: back to fixed function
    HRESULT SetPixelShader(PixelShader* shader);    // only null: back to fixed function
    HRESULT DrawPrimitiveUP(u32 type, u32 primitiveCount, const void* vertices, u32 stride);
    HRESULT DrawIndexedPrimitive(u32 type, i32 baseVertex, u32 minIndex, u32 vertexCount, u32 startIndex,
                                 u32 primitiveCount);

    // Resources.
    HRESULT CreateTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool, Texture** texture);
    HRESULT CreateVertexBuffer(u32 length, u32 usage, u32 fvf, u32 pool, VertexBuffer** buffer);
    HRESULT CreateIndexBuffer(u32 length, u32 usage, u32 format, u32 pool, IndexBuffer** buffer);
    HRESULT CreateRenderTarget(u32 width, u32 height, u32 format, u32 multiSample, u32 quality, i32 lockable,
                               Surface** surface);
    HRESULT CreateDepthStencilSurface(u32 width, u32 height, u32 format, u32 multiSample, u32 quality, i32 discard,
                                      Surface** surface);
    HRESULT CreateOffscreenPlainSurface(u32 width, u32 height, u32 format, u32 pool, Surface** surface);

    // Copies. StretchRect: DEFAULT colour source into a DEFAULT render target.
    // GetRenderTargetData: render target into a SYSTEMMEM surface of the same size and format.
    // UpdateSurface: SYSTEMMEM surface into a DEFAULT one of the same format.
    // ColorFill: a DEFAULT colour surface.
    HRESULT StretchRect(Surface* source, const RECT* sourceRect, Surface* dest, const RECT* destRect, u32 filter);
    HRESULT GetRenderTargetData(Surface* renderTarget, Surface* dest);
    HRESULT UpdateSurface(Surface* source, const RECT* sourceRect, Surface* dest, const POINT* destPoint);
    HRESULT ColorFill(Surface* surface, const RECT* rect, D3DCOLOR color);

    // GLSL programs for the effect layer (platform/fx): see program.h.
    HRESULT CreateProgram(const ProgramDesc& desc, Program** program, std::string* log);
    // Replaces the fixed-function stages until null or SetVertexShader/SetPixelShader(NULL).
    // constants: the program's parameter block, read at every draw (may be null).
    HRESULT SetProgram(Program* program, ConstantBuffer* constants);
    HRESULT GetProgram(Program** program, ConstantBuffer** constants);

    DeviceCore& core() const { return *core_; }

    explicit Device(std::unique_ptr<DeviceCore> core);

private:
    ~Device() override;
    std::unique_ptr<DeviceCore> core_;
};

// Keeps the device to the calling thread while it lives: that thread's calls skip the
// device's lock (a frame makes thousands of calls), other threads' calls wait. Holds
// nest. Take it after any lock of the caller's own that another thread takes before its
// device calls, or the two threads can wait for each other.
class DeviceHold {
public:
    explicit DeviceHold(Device* device);  // null: holds nothing
    ~DeviceHold();
    DeviceHold(const DeviceHold&) = delete;
    DeviceHold& operator=(const DeviceHold&) = delete;

private:
    DeviceShared* shared_;
};

// What an adapter offers and how to make its device; filled by a backend.
struct AdapterDesc;

class Direct3D final : public Unknown {
public:
    u32 GetAdapterCount() { return 1; }
    HRESULT GetAdapterDisplayMode(u32 adapter, D3DDISPLAYMODE* mode);
    u32 GetAdapterModeCount(u32 adapter, u32 format);
    HRESULT EnumAdapterModes(u32 adapter, u32 format, u32 index, D3DDISPLAYMODE* mode);
    HRESULT GetDeviceCaps(u32 adapter, u32 deviceType, D3DCAPS9* caps);
    HRESULT GetAdapterIdentifier(u32 adapter, u32 flags, D3DADAPTER_IDENTIFIER9* identifier);
    HRESULT CheckDeviceType(u32 adapter, u32 deviceType, u32 displayFormat, u32 backBufferFormat, i32 windowed);
    HRESULT CheckDepthStencilMatch(u32 adapter, u32 deviceType, u32 adapterFormat, u32 renderTargetFormat,
                                   u32 depthStencilFormat);
    HRESULT CheckDeviceMultiSampleType(u32 adapter, u32 deviceType, u32 surfaceFormat, i32 windowed,
                                       u32 multiSampleType, u32* qualityLevels);
    // focusWindow and params->hDeviceWindow: SDL windows (null: an offscreen device).
    HRESULT CreateDevice(u32 adapter, u32 deviceType, void* focusWindow, u32 behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, Device** device);

    explicit Direct3D(std::unique_ptr<AdapterDesc> adapter);

private:
    ~Direct3D() override;
    std::unique_ptr<AdapterDesc> adapter_;
};

// Makes the adapter object of the current backend (OpenGL unless tests installed
// another); null when no graphics is available.
Direct3D* Direct3DCreate9(u32 sdkVersion);
using Direct3DFactory = Direct3D* (*)();
// Installs the backend that Direct3DCreate9 uses (null: OpenGL again).
void SetDirect3DFactory(Direct3DFactory factory);
// The OpenGL adapter, whatever factory is installed.
Direct3D* CreateGlDirect3D();
// Why the OpenGL adapter or its last device could not be made (the context's error); empty
// after a success.
const char* GetGlStartError();

}  // namespace plat
