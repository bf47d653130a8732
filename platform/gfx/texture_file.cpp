#include "platform/gfx/texture_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/backend.h"
#include "platform/gfx/pixel_format.h"

namespace plat {
namespace {

u32 RoundUpToPowerOfTwo(u32 v)
{
    u32 p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}

u32 PickSize(u32 requested, u32 imageSize, u32 limit)
{
    u32 size = requested;
    if (requested == D3DX_DEFAULT || requested == 0)
        size = RoundUpToPowerOfTwo(imageSize);
    else if (requested == D3DX_DEFAULT_NONPOW2)
        size = imageSize;
    return std::min(size, limit);
}

bool FileHasAlpha(u32 format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_P8:  // palette entries may carry alpha
    case D3DFMT_A8L8: return true;
    default: return false;
    }
}

u32 PickFormat(u32 requested, u32 fileFormat)
{
    if (requested != D3DFMT_UNKNOWN)
        return requested;
    if (IsColourFormat(fileFormat))
        return fileFormat;
    return FileHasAlpha(fileFormat) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

// The source pixels (first index and weights) that make one destination pixel on an axis.
struct Taps {
    u32 first = 0;
    std::vector<f32> weights;
};

std::vector<Taps> AxisTaps(u32 srcSize, u32 dstSize, u32 filterType)
{
    std::vector<Taps> taps(dstSize);
    const f32 scale = static_cast<f32>(srcSize) / static_cast<f32>(dstSize);
    // Tent (LINEAR over one source pixel, TRIANGLE over the footprint) or box half-width.
    const f32 reach = filterType == D3DX_FILTER_LINEAR ? 1.0f
                      : filterType == D3DX_FILTER_BOX  ? std::max(0.5f, scale * 0.5f)
                                                       : std::max(1.0f, scale);
    for (u32 i = 0; i < dstSize; ++i) {
        const f32 centre = (static_cast<f32>(i) + 0.5f) * scale;
        const u32 nearest = std::min(static_cast<u32>(centre), srcSize - 1);
        Taps& t = taps[i];
        if (filterType == D3DX_FILTER_POINT) {
            t.first = nearest;
            t.weights = {1.0f};
            continue;
        }
        const i64 lo = std::max<i64>(0, static_cast<i64>(std::floor(centre - reach)));
        const i64 hi = std::min<i64>(srcSize - 1, static_cast<i64>(std::ceil(centre + reach)));
        t.first = static_cast<u32>(lo);
        f32 sum = 0.0f;
        for (i64 k = lo; k <= hi; ++k) {
            const f32 d = std::fabs(static_cast<f32>(k) + 0.5f - centre);
            const f32 w = filterType == D3DX_FILTER_BOX ? (d <= reach ? 1.0f : 0.0f) : std::max(0.0f, 1.0f - d / reach);
            t.weights.push_back(w);
            sum += w;
        }
        if (sum <= 0.0f) {
            t.first = nearest;
            t.weights = {1.0f};
            continue;
        }
        for (f32& w : t.weights)
            w /= sum;
    }
    return taps;
}

// Fills level 0 (bits, pitch) of a width x height texture in `format` from the image.
void WriteLevel(const DecodedImage& image, u32 filterType, u32 format, u32 width, u32 height, u8* bits, i32 pitch)
{
    const u32 sw = image.width, sh = image.height;
    std::vector<u8> row(static_cast<size_t>(width) * 4);
    if (filterType == D3DX_FILTER_NONE || (sw == width && sh == height)) {
        // Unscaled at the top left; what the image does not cover is transparent black.
        const size_t copied = static_cast<size_t>(std::min(sw, width)) * 4;
        for (u32 y = 0; y < height; ++y) {
            std::fill(row.begin(), row.end(), 0);
            if (y < sh)
                std::memcpy(row.data(), image.bgra.data() + static_cast<size_t>(y) * sw * 4, copied);
            RowFromBgra8(format, row.data(), bits + static_cast<ptrdiff_t>(y) * pitch, width);
        }
        return;
    }
    const std::vector<Taps> xs = AxisTaps(sw, width, filterType);
    const std::vector<Taps> ys = AxisTaps(sh, height, filterType);
    std::vector<f32> blend(static_cast<size_t>(sw) * 4);
    for (u32 y = 0; y < height; ++y) {
        std::fill(blend.begin(), blend.end(), 0.0f);
        for (size_t k = 0; k < ys[y].weights.size(); ++k) {
            const u8* src = image.bgra.data() + static_cast<size_t>(ys[y].first + k) * sw * 4;
            const f32 w = ys[y].weights[k];
            for (size_t c = 0; c < blend.size(); ++c)
                blend[c] += w * src[c];
        }
        for (u32 x = 0; x < width; ++x) {
            f32 sum[4] = {};
            for (size_t k = 0; k < xs[x].weights.size(); ++k) {
                const f32* px = blend.data() + static_cast<size_t>(xs[x].first + k) * 4;
                for (int c = 0; c < 4; ++c)
                    sum[c] += xs[x].weights[k] * px[c];
            }
            for (int c = 0; c < 4; ++c)
                row[x * 4 + c] = static_cast<u8>(std::clamp(sum[c] + 0.5f, 0.0f, 255.0f));
        }
        RowFromBgra8(format, row.data(), bits + static_cast<ptrdiff_t>(y) * pitch, width);
    }
}

}  // namespace

HRESULT CreateTextureFromFileInMemoryEx(Device* device, const void* data, u32 size, u32 width, u32 height, u32 usage,
                                        u32 format, u32 pool, u32 filter, ImageInfo* info, Texture** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    const u32 filterType = filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : (filter & ~D3DX_FILTER_DITHER);
    if (!device || !data || filterType < D3DX_FILTER_NONE || filterType > D3DX_FILTER_BOX ||
        (pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM))
        return D3DERR_INVALIDCALL;
    DecodedImage image;
    if (!DecodeImageFromMemory(data, size, &image) || image.width == 0 || image.height == 0)
        return D3DXERR_INVALIDDATA;

    const D3DCAPS9& caps = device->core().shared->adapterCaps;
    const u32 w = PickSize(width, image.width, caps.MaxTextureWidth);
    const u32 h = PickSize(height, image.height, caps.MaxTextureHeight);
    Texture* made = nullptr;
    if (HRESULT hr = device->CreateTexture(w, h, 1, usage, PickFormat(format, image.info.format), pool, &made);
        FAILED(hr))
        return hr;
    D3DSURFACE_DESC desc;
    made->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked;
    if (HRESULT hr = made->LockRect(0, &locked, nullptr, 0); FAILED(hr)) {
        made->Release();
        return hr;
    }
    WriteLevel(image, filterType, desc.Format, w, h, static_cast<u8*>(locked.pBits), locked.Pitch);
    made->UnlockRect(0);
    if (info)
        *info = image.info;
    *texture = made;
    return S_OK;
}

}  // namespace plat
