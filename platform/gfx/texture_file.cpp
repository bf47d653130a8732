#include "platform/gfx/texture_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/backend.h"
#include "platform/gfx/pixel_format.h"

namespace plat {

namespace {

u32 NextPowerOfTwo(u32 v)
{
    u32 p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}

u32 Dimension(u32 asked, u32 image)
{
    if (asked == 0 || asked == D3DX_DEFAULT)
        return NextPowerOfTwo(image);
    if (asked == D3DX_DEFAULT_NONPOW2)
        return image;
    return asked;
}

u32 ChooseFormat(u32 requested, u32 fileFormat, const std::vector<u8>& bgra)
{
    if (requested != D3DFMT_UNKNOWN)
        return IsColourFormat(requested) ? requested : 0;
    if (IsColourFormat(fileFormat))
        return fileFormat;
    switch (fileFormat) {
    case D3DFMT_R8G8B8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_X8B8G8R8:
        return D3DFMT_X8R8G8B8;
    default:
        for (size_t i = 3; i < bgra.size(); i += 4)
            if (bgra[i] != 255)
                return D3DFMT_A8R8G8B8;
        return D3DFMT_X8R8G8B8;
    }
}

// Weights of the source pixels that make each destination pixel along one axis: the
// nearest one, or a tent as wide as the scale (at least one pixel) for the smooth filters.
struct Tap {
    u32 first, count;
    std::vector<f32> weights;
};

std::vector<Tap> Taps(u32 from, u32 to, bool smooth)
{
    std::vector<Tap> taps(to);
    const double scale = static_cast<double>(from) / to;
    const double radius = std::max(1.0, scale);
    for (u32 x = 0; x < to; ++x) {
        Tap& t = taps[x];
        const double centre = (x + 0.5) * scale;
        if (!smooth) {
            t = {std::min(from - 1, static_cast<u32>(centre)), 1, {1.0f}};
            continue;
        }
        const i64 lo = std::max<i64>(0, static_cast<i64>(std::floor(centre - radius)));
        const i64 hi = std::min<i64>(from - 1, static_cast<i64>(std::ceil(centre + radius)));
        double total = 0;
        for (i64 s = lo; s <= hi; ++s) {
            const double w = std::max(0.0, 1.0 - std::abs(s + 0.5 - centre) / radius);
            t.weights.push_back(static_cast<f32>(w));
            total += w;
        }
        for (f32& w : t.weights)
            w = static_cast<f32>(w / total);
        t.first = static_cast<u32>(lo);
        t.count = static_cast<u32>(t.weights.size());
    }
    return taps;
}

// Scales B, G, R, A pixels, rows first, then columns.
std::vector<u8> Resample(const std::vector<u8>& src, u32 sw, u32 sh, u32 dw, u32 dh, bool smooth)
{
    if (sw == dw && sh == dh)
        return src;
    const std::vector<Tap> across = Taps(sw, dw, smooth), down = Taps(sh, dh, smooth);
    std::vector<f32> rows(static_cast<size_t>(dw) * sh * 4);
    for (u32 y = 0; y < sh; ++y)
        for (u32 x = 0; x < dw; ++x)
            for (u32 i = 0; i < across[x].count; ++i)
                for (int c = 0; c < 4; ++c)
                    rows[(static_cast<size_t>(y) * dw + x) * 4 + c] +=
                        across[x].weights[i] * src[(static_cast<size_t>(y) * sw + across[x].first + i) * 4 + c];
    std::vector<u8> out(static_cast<size_t>(dw) * dh * 4);
    for (u32 y = 0; y < dh; ++y)
        for (u32 x = 0; x < dw; ++x)
            for (int c = 0; c < 4; ++c) {
                f32 v = 0;
                for (u32 i = 0; i < down[y].count; ++i)
                    v += down[y].weights[i] * rows[(static_cast<size_t>(down[y].first + i) * dw + x) * 4 + c];
                out[(static_cast<size_t>(y) * dw + x) * 4 + c] = static_cast<u8>(std::clamp(v + 0.5f, 0.0f, 255.0f));
            }
    return out;
}

HRESULT Fill(Device* device, Texture* texture, u32 pool, const std::vector<u8>& bgra)
{
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    Surface* staging = nullptr;
    D3DLOCKED_RECT locked;
    HRESULT hr = S_OK;
    // A texture on the GPU only is filled through a system-memory copy.
    if (pool == D3DPOOL_DEFAULT) {
        if (FAILED(hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                            &staging)))
            return hr;
        hr = staging->LockRect(&locked, nullptr, 0);
    } else {
        hr = texture->LockRect(0, &locked, nullptr, 0);
    }
    if (SUCCEEDED(hr)) {
        for (u32 y = 0; y < desc.Height; ++y)
            RowFromBgra8(desc.Format, &bgra[static_cast<size_t>(y) * desc.Width * 4],
                         static_cast<u8*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch, desc.Width);
        if (staging) {
            staging->UnlockRect();
            Surface* level = nullptr;
            if (SUCCEEDED(hr = texture->GetSurfaceLevel(0, &level))) {
                hr = device->UpdateSurface(staging, nullptr, level, nullptr);
                level->Release();
            }
        } else {
            texture->UnlockRect(0);
        }
    }
    SafeRelease(staging);
    return hr;
}

}  // namespace

HRESULT CreateTextureFromFileInMemoryEx(Device* device, const void* data, size_t size, u32 width, u32 height,
                                        u32 mipLevels, u32 usage, u32 format, u32 pool, u32 filter, u32 mipFilter,
                                        D3DCOLOR colorKey, ImageInfo* info, Texture** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    DecodedImage image;
    if (!data || !DecodeImageFromMemory(data, size, &image))
        return D3DXERR_INVALIDDATA;
    const u32 chosen = ChooseFormat(format, image.info.format, image.bgra);
    if (!chosen)
        return D3DERR_INVALIDCALL;
    // Too large for the device: halved until it fits.
    const D3DCAPS9& caps = device->core().shared->adapterCaps;
    u32 w = Dimension(width, image.width), h = Dimension(height, image.height);
    while (w > caps.MaxTextureWidth && w > 1)
        w = (w + 1) / 2;
    while (h > caps.MaxTextureHeight && h > 1)
        h = (h + 1) / 2;
    if (colorKey)
        for (size_t i = 0; i < image.bgra.size(); i += 4) {
            u32 argb;
            std::memcpy(&argb, &image.bgra[i], 4);
            if (argb == colorKey)
                std::memset(&image.bgra[i], 0, 4);
        }
    const u32 kind = (filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : filter) & 0xFF;
    const std::vector<u8> scaled =
        Resample(image.bgra, image.width, image.height, w, h, kind != D3DX_FILTER_NONE && kind != D3DX_FILTER_POINT);

    Texture* made = nullptr;
    if (HRESULT hr = device->CreateTexture(w, h, 1, usage, chosen, pool, &made); FAILED(hr))
        return hr;
    if (HRESULT hr = Fill(device, made, pool, scaled); FAILED(hr)) {
        made->Release();
        return hr;
    }
    if (info)
        *info = image.info;
    *texture = made;
    return S_OK;
}

}  // namespace plat
