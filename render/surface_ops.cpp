/*
 * Copies rectangles between surfaces and fills rectangles with a colour. The device is asked
 * first; when it refuses, the code locks the surface and writes pixels on the CPU. Each public
 * surface call clamps its rectangles to the surface, holds the frame mutex and suspends any open
 * scene for the duration. A copy tries StretchRect with three filters, then read-back or
 * UpdateSurface when the sizes match, then a nearest-pixel software copy converting among 32-bit,
 * 4444 and 565 formats. Texture forms work on level 0 and release the surface they fetched.
 */
#include "render/surface_ops.h"

#include <algorithm>
#include <cstring>

#include "core/graphics.h"
#include "render/frame_ops.h"

using plat::RECT;
using plat::Surface;
using plat::Texture;

namespace {

// Ends an open scene for the life of the object and opens it again afterwards.
class SceneSuspension {
public:
    // The open state is captured before EndSceneOnce, so the destructor reopens only a scene that
    // was open on entry.
    SceneSuspension() : wasOpen_(IsInScene()) { EndSceneOnce(); }
    ~SceneSuspension()
    {
        if (wasOpen_)
            BeginSceneOnce();
    }

private:
    int wasOpen_;
};

// A null rectangle means the whole surface. Each edge is clamped to 0..size separately: {-10, 5,
// 2000, 20} on a 640 x 480 surface becomes {0, 5, 640, 20}. An inverted rectangle stays inverted
// and then counts as empty.
RECT Clamp(const RECT* rect, const D3DSURFACE_DESC& desc)
{
    const i32 w = static_cast<i32>(desc.Width), h = static_cast<i32>(desc.Height);
    if (!rect)
        return {0, 0, w, h};
    return {std::clamp(rect->left, 0, w), std::clamp(rect->top, 0, h), std::clamp(rect->right, 0, w),
            std::clamp(rect->bottom, 0, h)};
}

i32 Width(const RECT& r) { return r.right - r.left; }
i32 Height(const RECT& r) { return r.bottom - r.top; }
bool IsEmpty(const RECT& r) { return Width(r) <= 0 || Height(r) <= 0; }
bool IsWhole(const RECT& r, const D3DSURFACE_DESC& desc)
{
    return r.left == 0 && r.top == 0 && Width(r) == static_cast<i32>(desc.Width) &&
           Height(r) == static_cast<i32>(desc.Height);
}

bool Is32(u32 format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }
bool Is4444(u32 format) { return format == D3DFMT_A4R4G4B4 || format == D3DFMT_X4R4G4B4; }
bool Is565(u32 format) { return format == D3DFMT_R5G6B5; }
// Any format that is not 32-bit is treated as 2 bytes. Only the formats PickConversion accepts are
// ever written.
u32 PixelBytes(u32 format) { return Is32(format) ? 4 : 2; }

u32 Channel(u32 pixel, int shift, u32 mask) { return (pixel >> shift) & mask; }

u32 Same(u32 p) { return p; }
// Each 4-bit channel goes into the top nibble of its 8-bit channel with the low nibble zero:
// 0xF800 becomes 0xF0800000.
u32 From4444To32(u32 p)
{
    return Channel(p, 12, 0xF) << 28 | Channel(p, 8, 0xF) << 20 | Channel(p, 4, 0xF) << 12 | Channel(p, 0, 0xF) << 4;
}
u32 From565To32(u32 p)
{
    // The result is always opaque, because 565 has no alpha: 0xF800 becomes 0xFFF80000.
    return 0xFF000000u | Channel(p, 11, 0x1F) << 19 | Channel(p, 5, 0x3F) << 10 | Channel(p, 0, 0x1F) << 3;
}
u32 From32To4444(u32 p)
{
    return Channel(p, 28, 0xF) << 12 | Channel(p, 20, 0xF) << 8 | Channel(p, 12, 0xF) << 4 | Channel(p, 4, 0xF);
}
// Only the top 5, 6 and 5 bits of red, green and blue are kept, and alpha is dropped: 0xFFFF0000
// becomes 0xF800.
u32 From32To565(u32 p) { return Channel(p, 19, 0x1F) << 11 | Channel(p, 10, 0x3F) << 5 | Channel(p, 3, 0x1F); }
u32 From4444To565(u32 p) { return Channel(p, 8, 0xF) << 12 | Channel(p, 4, 0xF) << 7 | Channel(p, 0, 0xF) << 1; }
// Alpha is forced to 0xF and the low bit of each channel is dropped.
u32 From565To4444(u32 p) { return 0xF000u | Channel(p, 12, 0xF) << 8 | Channel(p, 7, 0xF) << 4 | Channel(p, 1, 0xF); }

using Conversion = u32 (*)(u32);

// The pairs the software copy converts; null for every other pair.
Conversion PickConversion(u32 dst, u32 src)
{
    // Identical formats copy unchanged, but only within the three handled families.
    if (dst == src && (Is32(dst) || Is4444(dst) || Is565(dst)))
        return Same;
    if (Is32(dst))
        return Is4444(src) ? From4444To32 : Is565(src) ? From565To32 : nullptr;
    if (Is4444(dst))
        return Is32(src) ? From32To4444 : Is565(src) ? From565To4444 : nullptr;
    if (Is565(dst))
        return Is32(src) ? From32To565 : Is4444(src) ? From4444To565 : nullptr;
    return nullptr;
}

// memcpy reads pixels without any alignment assumption. A 2-byte read is zero-extended into the
// u32.
u32 LoadPixel(const u8* p, u32 bytes)
{
    if (bytes == 4) {
        u32 v;
        std::memcpy(&v, p, 4);
        return v;
    }
    u16 v;
    std::memcpy(&v, p, 2);
    return v;
}

void StorePixel(u8* p, u32 bytes, u32 value)
{
    if (bytes == 4) {
        std::memcpy(p, &value, 4);
        return;
    }
    const u16 v = static_cast<u16>(value);
    std::memcpy(p, &v, 2);
}

// The filters are tried in the order linear, point, none, and the first success ends the attempt.
// Only StretchRect can resize, so the fallbacks after it need equal sizes.
HRESULT DeviceCopy(Surface* dst, const RECT& d, Surface* src, const RECT& s, bool wholeSurfaces)
{
    for (u32 filter : {D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTEXF_NONE})
        if (SUCCEEDED(g_Device->StretchRect(src, &s, dst, &d, filter)))
            return S_OK;
    if (Width(d) != Width(s) || Height(d) != Height(s))
        return E_FAIL;
    // Read-back copies whole surfaces, so it serves only a copy of whole surfaces.
    if (wholeSurfaces && SUCCEEDED(g_Device->GetRenderTargetData(src, dst)))
        return S_OK;
    const plat::POINT at{d.left, d.top};
    // UpdateSurface places the source rectangle with its top-left at d's top-left.
    return g_Device->UpdateSurface(src, &s, dst, &at);
}

HRESULT SoftwareCopy(Surface* dst, const RECT& d, u32 dstFormat, Surface* src, const RECT& s, u32 srcFormat)
{
    D3DLOCKED_RECT to, from;
    // The destination is locked first. If the source lock then fails, the destination is unlocked
    // before the error is returned.
    if (HRESULT hr = dst->LockRect(&to, &d, 0); FAILED(hr))
        return hr;
    if (HRESULT hr = src->LockRect(&from, &s, 0); FAILED(hr)) {
        dst->UnlockRect();
        return hr;
    }
    if (Conversion convert = PickConversion(dstFormat, srcFormat)) {
        const u32 dstBytes = PixelBytes(dstFormat), srcBytes = PixelBytes(srcFormat);
        const i32 sw = Width(s), sh = Height(s), dw = Width(d), dh = Height(d);
        // With a source width of 100 and a destination width of 40, the step is 2.5 and the
        // columns read are 0, 2, 5, 7 and so on. With 2 onto 5, the step is 0.4 and the columns
        // are 0, 0, 0, 1, 1.
        const f32 stepX = static_cast<f32>(sw) / static_cast<f32>(dw);
        const f32 stepY = static_cast<f32>(sh) / static_cast<f32>(dh);
        // Nearest pixel, stepping in floats; the clamp keeps rounding inside the source.
        f32 fy = 0.0f;
        for (i32 j = 0; j < dh; ++j, fy += stepY) {
            const i32 sy = std::min(static_cast<i32>(fy), sh - 1);
            // Rows are addressed by the locked pitch, which can be wider than width times bytes.
            const u8* srcRow = static_cast<const u8*>(from.pBits) + static_cast<ptrdiff_t>(sy) * from.Pitch;
            u8* dstRow = static_cast<u8*>(to.pBits) + static_cast<ptrdiff_t>(j) * to.Pitch;
            f32 fx = 0.0f;
            for (i32 i = 0; i < dw; ++i, fx += stepX) {
                const i32 sx = std::min(static_cast<i32>(fx), sw - 1);
                StorePixel(dstRow + i * dstBytes, dstBytes, convert(LoadPixel(srcRow + sx * srcBytes, srcBytes)));
            }
        }
    }
    // When no conversion exists, both surfaces are locked and unlocked with nothing written, and
    // S_OK is still returned.
    src->UnlockRect();
    dst->UnlockRect();
    return S_OK;
}

// Level 0 of a texture, or null.
Surface* LevelZero(Texture* texture)
{
    Surface* surface = nullptr;
    // A null texture, or a failed fetch, gives null. The caller owns the one reference when the
    // fetch succeeds.
    if (texture && FAILED(texture->GetSurfaceLevel(0, &surface)))
        surface = nullptr;
    return surface;
}

}  // namespace

HRESULT CopySurfaceRect(Surface* dst, const RECT* dstRect, Surface* src, const RECT* srcRect)
{
    if (!dst || !src)
        return D3DERR_INVALIDCALL;
    FrameGuard guard(g_FrameMutex);
    // The scene object is declared after the guard, so it is destroyed first: the scene reopens
    // while the mutex is still held.
    SceneSuspension scene;
    D3DSURFACE_DESC dd, sd;
    dst->GetDesc(&dd);
    src->GetDesc(&sd);
    const RECT d = Clamp(dstRect, dd), s = Clamp(srcRect, sd);
    if (IsEmpty(d) || IsEmpty(s))
        return S_OK;
    // The whole-surface flag lets DeviceCopy use GetRenderTargetData only when both rectangles
    // cover their surfaces.
    if (SUCCEEDED(DeviceCopy(dst, d, src, s, IsWhole(d, dd) && IsWhole(s, sd))))
        return S_OK;
    return SoftwareCopy(dst, d, dd.Format, src, s, sd.Format);
}

HRESULT FillSurfaceRect(Surface* surface, const RECT* rect, D3DCOLOR color)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    FrameGuard guard(g_FrameMutex);
    SceneSuspension scene;
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    const RECT r = Clamp(rect, desc);
    if (IsEmpty(r))
        return S_OK;
    // ColorFill is tried first. The lock-and-write path runs only when it fails.
    if (SUCCEEDED(g_Device->ColorFill(surface, &r, color)))
        return S_OK;

    D3DLOCKED_RECT locked;
    if (HRESULT hr = surface->LockRect(&locked, &r, D3DLOCK_NOSYSLOCK); FAILED(hr))
        return hr;
    // Unsupported formats are locked and unlocked with nothing written, and S_OK is returned.
    const bool fills = Is32(desc.Format) || Is4444(desc.Format) || Is565(desc.Format);
    const u32 bytes = PixelBytes(desc.Format);
    // The ARGB colour is narrowed to the surface's format. For example, 0xFFFF0000 becomes 0xF800
    // in 565.
    const u32 value = Is4444(desc.Format) ? From32To4444(color) : Is565(desc.Format) ? From32To565(color) : color;
    for (i32 y = 0; fills && y < Height(r); ++y) {
        u8* row = static_cast<u8*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
        for (i32 x = 0; x < Width(r); ++x)
            StorePixel(row + x * bytes, bytes, value);
    }
    surface->UnlockRect();
    return S_OK;
}

// Only level 0 of each texture is copied, and only when both levels were fetched. The copy's
// result is discarded.
void CopyTextureRect(Texture* dst, const RECT* dstRect, Texture* src, const RECT* srcRect)
{
    if (!dst || !src)
        return;
    Surface* to = LevelZero(dst);
    Surface* from = LevelZero(src);
    if (to && from)
        CopySurfaceRect(to, dstRect, from, srcRect);
    plat::SafeRelease(to);
    plat::SafeRelease(from);
}

// The whole of render target 0 is copied into dstRect of the texture's level 0, stretched when the
// sizes differ. A null texture, or a missing target or level, returns S_OK having done nothing.
HRESULT CaptureBackBufferToTexture(Texture* texture, const RECT* dstRect)
{
    if (!texture)
        return S_OK;
    Surface* target = nullptr;
    if (FAILED(g_Device->GetRenderTarget(0, &target)))
        target = nullptr;
    Surface* level = LevelZero(texture);
    HRESULT hr = target && level ? CopySurfaceRect(level, dstRect, target, nullptr) : S_OK;
    plat::SafeRelease(level);
    plat::SafeRelease(target);
    return hr;
}

// A null texture, or a level 0 that cannot be fetched, returns S_OK with nothing filled.
HRESULT FillTexture(Texture* texture, const RECT* rect, D3DCOLOR color)
{
    Surface* level = LevelZero(texture);
    if (!level)
        return S_OK;
    HRESULT hr = FillSurfaceRect(level, rect, color);
    level->Release();
    return hr;
}

// Intermediates are made at the source's size and format. With a render target the chain is src to
// target to system memory to dst. Without one it is src to system memory to dst. With neither,
// nothing is copied. The step results are discarded.
void CopySurfaceViaSysMem(Surface* dst, Surface* src)
{
    if (!src)
        return;
    D3DSURFACE_DESC desc;
    src->GetDesc(&desc);
    Surface* target = nullptr;
    Surface* sysmem = nullptr;
    if (FAILED(g_Device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE, 0, 0, &target)))
        target = nullptr;
    if (FAILED(g_Device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &sysmem)))
        sysmem = nullptr;
    if (target) {
        CopySurfaceRect(target, nullptr, src, nullptr);
        CopySurfaceRect(sysmem, nullptr, target, nullptr);
        CopySurfaceRect(dst, nullptr, sysmem, nullptr);
    } else if (sysmem) {
        CopySurfaceRect(sysmem, nullptr, src, nullptr);
        CopySurfaceRect(dst, nullptr, sysmem, nullptr);
    }
    plat::SafeRelease(target);
    plat::SafeRelease(sysmem);
}
