#include "platform/gfx/texture_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool IsBgra8(u32 format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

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
// Taps of weight 0 at the tent's ends are left out, and every pixel then gets as many taps
// as the widest, the missing ones of weight 0 behind its own: the weights and the pixels
// are never negative, so adding 0 changes no sum, and a fixed count keeps the loops free
// of a branch that varies from pixel to pixel. The last taps may lie past the source's
// end: the rows they read hold zero pixels there.
struct Taps {
    std::vector<u32> first;    // per destination pixel
    std::vector<f32> weights;  // width per destination pixel
    u32 width = 1;
};

Taps MakeTaps(u32 from, u32 to, bool smooth)
{
    Taps t;
    t.first.resize(to);
    std::vector<u32> count(to), offset(to);
    std::vector<f32> packed;
    const double scale = static_cast<double>(from) / to;
    const double radius = std::max(1.0, scale);
    std::vector<f32> w;
    for (u32 x = 0; x < to; ++x) {
        const double centre = (x + 0.5) * scale;
        offset[x] = static_cast<u32>(packed.size());
        if (!smooth) {
            t.first[x] = std::min(from - 1, static_cast<u32>(centre));
            count[x] = 1;
            packed.push_back(1.0f);
            continue;
        }
        const i64 lo = std::max<i64>(0, static_cast<i64>(std::floor(centre - radius)));
        const i64 hi = std::min<i64>(from - 1, static_cast<i64>(std::ceil(centre + radius)));
        w.clear();
        double total = 0;
        for (i64 s = lo; s <= hi; ++s) {
            const double v = std::max(0.0, 1.0 - std::abs(s + 0.5 - centre) / radius);
            w.push_back(static_cast<f32>(v));
            total += v;
        }
        // The weights are rounded to floats, then divided by the sum of their exact values.
        for (f32& v : w)
            v = static_cast<f32>(v / total);
        size_t a = 0, b = w.size();
        while (a + 1 < b && w[a] == 0.0f)
            ++a;
        while (b - 1 > a && w[b - 1] == 0.0f)
            --b;
        t.first[x] = static_cast<u32>(lo + static_cast<i64>(a));
        count[x] = static_cast<u32>(b - a);
        packed.insert(packed.end(), w.begin() + static_cast<std::ptrdiff_t>(a),
                      w.begin() + static_cast<std::ptrdiff_t>(b));
        t.width = std::max(t.width, count[x]);
    }
    t.weights.assign(static_cast<size_t>(to) * t.width, 0.0f);
    for (u32 x = 0; x < to; ++x)
        std::copy_n(&packed[offset[x]], count[x], &t.weights[static_cast<size_t>(x) * t.width]);
    return t;
}

// One pixel's B, G, R, A as four floats: the lanes are added and multiplied one by one,
// exactly as four separate floats would be, so the sums round as they would one at a time.
using Pixel = f32 __attribute__((vector_size(16)));

Pixel LoadPixel(const u8* p)
{
#if defined(__SSE2__)
    i32 bytes;
    std::memcpy(&bytes, p, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
    return reinterpret_cast<Pixel>(_mm_cvtepi32_ps(wide));
#else
    return Pixel{f32(p[0]), f32(p[1]), f32(p[2]), f32(p[3])};
#endif
}

// Rounded to the nearest and clamped to 0..255, as static_cast<u8>(clamp(v + 0.5f)).
void StorePixel(Pixel v, u8* p)
{
#if defined(__SSE2__)
    const __m128 rounded = _mm_min_ps(_mm_max_ps(_mm_add_ps(reinterpret_cast<__m128>(v), _mm_set1_ps(0.5f)),
                                                 _mm_setzero_ps()),
                                      _mm_set1_ps(255.0f));
    const __m128i whole = _mm_cvttps_epi32(rounded);
    const i32 bytes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(whole, whole), whole));
    std::memcpy(p, &bytes, 4);
#else
    for (int c = 0; c < 4; ++c)
        p[c] = static_cast<u8>(std::clamp(v[c] + 0.5f, 0.0f, 255.0f));
#endif
}

// The loops below for N taps, unrolled; N = 0 for any number.
template <u32 N>
void SumAcross(const Pixel* wide, const Taps& across, u32 dw, Pixel* out)
{
    const u32 n = N ? N : across.width;
    for (u32 x = 0; x < dw; ++x) {
        const Pixel* s = wide + across.first[x];
        const f32* w = &across.weights[static_cast<size_t>(x) * n];
        Pixel v = w[0] * s[0];
        for (u32 i = 1; i < n; ++i)
            v += w[i] * s[i];
        out[x] = v;
    }
}

template <u32 N>
void SumDown(const Pixel* const* rows, const f32* w, u32 taps, u32 dw, u8* out)
{
    const u32 n = N ? N : taps;
    for (u32 x = 0; x < dw; ++x) {
        Pixel v = w[0] * rows[0][x];
        for (u32 i = 1; i < n; ++i)
            v += w[i] * rows[i][x];
        StorePixel(v, out + 4 * static_cast<size_t>(x));
    }
}

// Source row y scaled across into dw pixels; wide holds zero pixels from sw on.
void ScaleRowAcross(const u8* src, u32 sw, const Taps& across, u32 dw, std::vector<Pixel>& wide, Pixel* out)
{
    for (u32 x = 0; x < sw; ++x)
        wide[x] = LoadPixel(src + 4 * static_cast<size_t>(x));
    switch (across.width) {
    case 1: return SumAcross<1>(wide.data(), across, dw, out);
    case 2: return SumAcross<2>(wide.data(), across, dw, out);
    case 3: return SumAcross<3>(wide.data(), across, dw, out);
    case 4: return SumAcross<4>(wide.data(), across, dw, out);
    default: return SumAcross<0>(wide.data(), across, dw, out);
    }
}

void ScaleRowDown(const Pixel* const* rows, const f32* w, u32 taps, u32 dw, u8* out)
{
    switch (taps) {
    case 1: return SumDown<1>(rows, w, taps, dw, out);
    case 2: return SumDown<2>(rows, w, taps, dw, out);
    case 3: return SumDown<3>(rows, w, taps, dw, out);
    case 4: return SumDown<4>(rows, w, taps, dw, out);
    default: return SumDown<0>(rows, w, taps, dw, out);
    }
}

}  // namespace

void ResampleBgra8Into(const u8* src, u32 sw, u32 sh, u32 dw, u32 dh, bool smooth, u8* out, size_t pitch)
{
    if (!sw || !sh || !dw || !dh)
        return;
    // Rows first, then columns. The rows scaled across are kept in a ring as deep as the
    // widest column tap: a destination row's source rows are consecutive, so they never
    // share a slot.
    const Taps across = MakeTaps(sw, dw, smooth), down = MakeTaps(sh, dh, smooth);
    const u32 depth = down.width;
    std::vector<Pixel> ring(static_cast<size_t>(depth) * dw), wide(static_cast<size_t>(sw) + across.width);
    const std::vector<Pixel> zeroRow(dw);
    std::vector<u32> held(depth, ~0u);
    const auto row = [&](u32 y) -> const Pixel* {
        if (y >= sh)
            return zeroRow.data();
        Pixel* slot = &ring[static_cast<size_t>(y % depth) * dw];
        if (held[y % depth] != y) {
            ScaleRowAcross(&src[static_cast<size_t>(y) * sw * 4], sw, across, dw, wide, slot);
            held[y % depth] = y;
        }
        return slot;
    };
    std::vector<const Pixel*> rows(depth);
    for (u32 y = 0; y < dh; ++y) {
        for (u32 i = 0; i < depth; ++i)
            rows[i] = row(down.first[y] + i);
        ScaleRowDown(rows.data(), &down.weights[static_cast<size_t>(y) * depth], depth, dw,
                     out + static_cast<size_t>(y) * pitch);
    }
}

std::vector<u8> ResampleBgra8(const std::vector<u8>& src, u32 sw, u32 sh, u32 dw, u32 dh, bool smooth)
{
    if (sw == dw && sh == dh)
        return src;
    std::vector<u8> out(static_cast<size_t>(dw) * dh * 4);
    if (src.size() >= static_cast<size_t>(sw) * sh * 4)
        ResampleBgra8Into(src.data(), sw, sh, dw, dh, smooth, out.data(), static_cast<size_t>(dw) * 4);
    return out;
}

namespace {

// Level 0 filled with the picture: write(bits, pitch) puts its B, G, R, A rows there when
// the texture holds 32-bit texels as they are, else the rows of bgra are converted.
template <class Write>
HRESULT Fill(Device* device, Texture* texture, u32 pool, const std::vector<u8>& bgra, Write write)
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
        const size_t row = static_cast<size_t>(desc.Width) * 4;
        u8* bits = static_cast<u8*>(locked.pBits);
        if (IsBgra8(desc.Format))
            write(bits, static_cast<size_t>(locked.Pitch));
        else
            for (u32 y = 0; y < desc.Height; ++y)
                RowFromBgra8(desc.Format, &bgra[y * row], bits + static_cast<size_t>(y) * locked.Pitch, desc.Width);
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
    const bool smooth = kind != D3DX_FILTER_NONE && kind != D3DX_FILTER_POINT;
    const bool scale = w != image.width || h != image.height;
    // 32-bit texels are written straight from the picture, scaled on the way: no copy of
    // the whole scaled picture between.
    if (scale && !IsBgra8(chosen))
        image.bgra = ResampleBgra8(image.bgra, image.width, image.height, w, h, smooth);

    Texture* made = nullptr;
    if (HRESULT hr = device->CreateTexture(w, h, 1, usage, chosen, pool, &made); FAILED(hr))
        return hr;
    const auto write = [&](u8* bits, size_t pitch) {
        if (scale) {
            if (image.bgra.size() >= static_cast<size_t>(image.width) * image.height * 4)
                ResampleBgra8Into(image.bgra.data(), image.width, image.height, w, h, smooth, bits, pitch);
            return;
        }
        const size_t row = static_cast<size_t>(w) * 4;
        if (pitch == row)
            std::memcpy(bits, image.bgra.data(), row * h);
        else
            for (u32 y = 0; y < h; ++y)
                std::memcpy(bits + y * pitch, &image.bgra[y * row], row);
    };
    if (HRESULT hr = Fill(device, made, pool, image.bgra, write); FAILED(hr)) {
        made->Release();
        return hr;
    }
    if (info)
        *info = image.info;
    *texture = made;
    return S_OK;
}

}  // namespace plat
