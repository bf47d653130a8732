// Surfaces, textures, buffers and programs: their memory copies and locks. GPU copies
// belong to the backend.
#include <new>

#include "platform/gfx/backend.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/program.h"

namespace plat {

// shared is set only after the backend's CreateImage succeeds (see MakeImage), so an image whose
// creation failed never calls ReleaseImage.
Image::~Image()
{
    if (shared)
        shared->backend->ReleaseImage(*this);
}

BufferStore::~BufferStore()
{
    if (shared)
        shared->backend->ReleaseBuffer(*this);
}

Program::Program(std::shared_ptr<DeviceShared> shared, ProgramDesc desc)
    : shared_(std::move(shared)), desc_(std::move(desc))
{}

// shared_ keeps the DeviceShared, and so its backend, alive for as long as the program exists.
Program::~Program() { shared_->backend->ReleaseProgram(*this); }

// A null rect means the whole image. The result must be non-empty and lie inside the image: on a
// 64x32 image, {0,0,64,32} passes, while {0,0,65,32} and the empty {5,0,5,10} fail.
bool ResolveRect(const Image& image, const RECT* rect, RECT* out)
{
    *out = rect ? *rect : image.bounds();
    return out->left >= 0 && out->top >= 0 && out->left < out->right && out->top < out->bottom &&
           out->right <= static_cast<i32>(image.width) && out->bottom <= static_cast<i32>(image.height);
}

std::shared_ptr<Image> MakeImage(const std::shared_ptr<DeviceShared>& shared, ImageKind kind, u32 width, u32 height,
                                 u32 format, u32 pool, u32 usage, u32 multiSample, HRESULT* result)
{
    try {
        auto image = std::make_shared<Image>();
        image->width = width;
        image->height = height;
        image->format = format;
        image->pool = pool;
        image->usage = usage;
        image->multiSample = multiSample;
        image->kind = kind;
        // Rows are unpadded, so pitch is width * bytes per pixel; a format of size 0 gets pitch 0
        // and no pixels.
        image->pitch = width * BytesPerPixel(format);
        image->id = shared->nextId++;
        if (image->inMemory())
            image->pixels.assign(static_cast<size_t>(image->pitch) * height, 0);
        *result = shared->backend->CreateImage(*image);
        // The image is dropped with shared unset, so its destructor skips the backend.
        if (FAILED(*result))
            return nullptr;
        image->shared = shared;  // from here the backend's storage is released with the image
        return image;
    } catch (const std::bad_alloc&) {
        *result = E_OUTOFMEMORY;
        return nullptr;
    }
}

namespace {

HRESULT LockImage(Image& image, D3DLOCKED_RECT* locked, const RECT* rect, u32 flags)
{
    // Tracing comes first, so a scheduled failure returns before any argument is checked.
    if (HRESULT hr = image.shared->Trace("LockRect", {image.id, flags}); FAILED(hr))
        return hr;
    RECT r;
    if (!locked || !image.inMemory() || !ResolveRect(image, rect, &r))
        return D3DERR_INVALIDCALL;
    // The atomic exchange makes a second lock fail until UnlockRect is called.
    if (image.locked.exchange(true))
        return D3DERR_INVALIDCALL;
    locked->Pitch = static_cast<i32>(image.pitch);
    // Points at the rect's top-left corner, while Pitch stays the whole row. For example, rect
    // left 2, top 3 on a 64-wide 4-byte image gives offset 3 * 256 + 8 = 776.
    locked->pBits =
        image.pixels.data() + static_cast<size_t>(r.top) * image.pitch + r.left * BytesPerPixel(image.format);
    return S_OK;
}

HRESULT UnlockImage(Image& image)
{
    if (HRESULT hr = image.shared->Trace("UnlockRect", {image.id}); FAILED(hr))
        return hr;
    if (!image.locked.exchange(false))
        return D3DERR_INVALIDCALL;
    // Marks the memory copy as changed by the caller.
    image.dirty = true;
    return S_OK;
}

// Every image describes itself as a surface with multisample quality 0.
void Describe(const Image& image, D3DSURFACE_DESC* desc)
{
    desc->Format = image.format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = image.usage;
    desc->Pool = image.pool;
    desc->MultiSampleType = image.multiSample;
    desc->MultiSampleQuality = 0;
    desc->Width = image.width;
    desc->Height = image.height;
}

HRESULT LockBuffer(BufferStore& store, u32 offset, u32 size, void** data, u32 flags)
{
    if (HRESULT hr = store.shared->Trace(store.isIndex ? "IndexBuffer::Lock" : "VertexBuffer::Lock",
                                         {store.id, offset, size, flags});
        FAILED(hr))
        return hr;
    // Size 0 means from offset to the end: a 256-byte store locked at 64 gives 192 bytes. The
    // offset check keeps store.size - offset from wrapping.
    if (size == 0 && offset <= store.size)
        size = store.size - offset;
    // Comparing size against size - offset rather than offset + size avoids u32 overflow.
    if (!data || offset > store.size || size > store.size - offset)
        return D3DERR_INVALIDCALL;
    if (store.locked.exchange(true))
        return D3DERR_INVALIDCALL;
    *data = store.bytes.data() + offset;
    return S_OK;
}

HRESULT UnlockBuffer(BufferStore& store)
{
    if (HRESULT hr = store.shared->Trace(store.isIndex ? "IndexBuffer::Unlock" : "VertexBuffer::Unlock", {store.id});
        FAILED(hr))
        return hr;
    if (!store.locked.exchange(false))
        return D3DERR_INVALIDCALL;
    store.dirty = true;
    return S_OK;
}

}  // namespace

Surface::Surface(std::shared_ptr<Image> image, Unknown* owner) : image_(std::move(image)), owner_(owner)
{
    if (owner_)
        owner_->AddRef();
}

Surface::~Surface()
{
    if (owner_)
        owner_->Release();
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    Describe(*image_, desc);
    return S_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, u32 flags)
{
    return LockImage(*image_, locked, rect, flags);
}

HRESULT Surface::UnlockRect() { return UnlockImage(*image_); }

Texture::Texture(std::shared_ptr<Image> image) : image_(std::move(image)) {}

HRESULT Texture::GetLevelDesc(u32 level, D3DSURFACE_DESC* desc)
{
    // Textures here have only level 0.
    if (level != 0 || !desc)
        return D3DERR_INVALIDCALL;
    Describe(*image_, desc);
    return S_OK;
}

HRESULT Texture::GetSurfaceLevel(u32 level, Surface** surface)
{
    if (!surface || level != 0)
        return D3DERR_INVALIDCALL;
    *surface = new (std::nothrow) Surface(image_, this);
    return *surface ? S_OK : E_OUTOFMEMORY;
}

HRESULT Texture::LockRect(u32 level, D3DLOCKED_RECT* locked, const RECT* rect, u32 flags)
{
    if (level != 0)
        return D3DERR_INVALIDCALL;
    return LockImage(*image_, locked, rect, flags);
}

HRESULT Texture::UnlockRect(u32 level)
{
    if (level != 0)
        return D3DERR_INVALIDCALL;
    return UnlockImage(*image_);
}

VertexBuffer::VertexBuffer(std::shared_ptr<BufferStore> store) : store_(std::move(store)) {}
HRESULT VertexBuffer::Lock(u32 offset, u32 size, void** data, u32 flags)
{
    return LockBuffer(*store_, offset, size, data, flags);
}
HRESULT VertexBuffer::Unlock() { return UnlockBuffer(*store_); }

IndexBuffer::IndexBuffer(std::shared_ptr<BufferStore> store) : store_(std::move(store)) {}
HRESULT IndexBuffer::Lock(u32 offset, u32 size, void** data, u32 flags)
{
    return LockBuffer(*store_, offset, size, data, flags);
}
HRESULT IndexBuffer::Unlock() { return UnlockBuffer(*store_); }

}  // namespace plat
