/*
 * Implements the GlTest helpers that draw and read back. Read copies a surface into system memory
 * and converts each row into 32-bit pixels. A multisampled surface is first resolved into a plain
 * render target. DrawQuad draws four ScreenVertex corners as a fan, and MakeTexture fills a
 * managed texture from 0xAARRGGBB values. SavePng writes a Pixels image to a PNG file so a failing
 * picture can be inspected.
 */
#include "tests/platform/gfx/gl_fixture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/gfx/pixel_format.h"

namespace plat {

// Pixels holds 0xAARRGGBB words, while the PNG wants R, G, B, A bytes, so 0xFF008000 becomes 00,
// 80, 00, FF. The file is written as name.png in the working directory, with a row stride of width
// * 4.
void SavePng(const Pixels& pixels, const std::string& name)
{
    std::vector<u8> rgba(pixels.argb.size() * 4);
    for (size_t i = 0; i < pixels.argb.size(); ++i) {
        const u32 c = pixels.argb[i];
        rgba[i * 4 + 0] = static_cast<u8>(c >> 16);
        rgba[i * 4 + 1] = static_cast<u8>(c >> 8);
        rgba[i * 4 + 2] = static_cast<u8>(c);
        rgba[i * 4 + 3] = static_cast<u8>(c >> 24);
    }
    stbi_write_png((name + ".png").c_str(), pixels.width, pixels.height, 4, rgba.data(), pixels.width * 4);
}

Pixels GlTest::Read(Surface* surface)
{
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    Pixels out;
    out.width = desc.Width;
    out.height = desc.Height;
    Surface* source = surface;
    Surface* resolved = nullptr;
    // A multisampled surface is resolved into a single-sample target first, and that target is
    // what GetRenderTargetData copies.
    if (desc.MultiSampleType) {
        EXPECT_EQ(device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, 0, 0, 0, &resolved), S_OK);
        EXPECT_EQ(device->StretchRect(surface, nullptr, resolved, nullptr, D3DTEXF_NONE), S_OK);
        source = resolved;
    }
    Surface* copy = nullptr;
    EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy),
              S_OK);
    EXPECT_EQ(device->GetRenderTargetData(source, copy), S_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    // Rows in the lock lie a pitch apart. RowToBgra8 writes B, G, R, A bytes, which read back as
    // 0xAARRGGBB words on a little-endian host.
    out.argb.resize(desc.Width * desc.Height);
    for (u32 y = 0; y < desc.Height; ++y)
        RowToBgra8(desc.Format, static_cast<u8*>(locked.pBits) + y * locked.Pitch,
                   reinterpret_cast<u8*>(&out.argb[y * desc.Width]), desc.Width);
    copy->UnlockRect();
    copy->Release();
    // resolved is still null when no resolve was needed.
    SafeRelease(resolved);
    return out;
}

void GlTest::DrawQuad(const ScreenVertex (&q)[4])
{
    // The FVF is set on every call, since tests change it between draws.
    device->SetFVF(SCREEN_FVF);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, sizeof(ScreenVertex)), S_OK);
}

Texture* GlTest::MakeTexture(u32 width, u32 height, u32 format, const std::vector<u32>& argb)
{
    Texture* t = nullptr;
    // Makes one level with usage 0 in the managed pool. argb must hold width * height values, row
    // by row, and the caller releases the texture.
    EXPECT_EQ(device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &t), S_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), S_OK);
    for (u32 y = 0; y < height; ++y)
        RowFromBgra8(format, reinterpret_cast<const u8*>(&argb[y * width]),
                     static_cast<u8*>(locked.pBits) + y * locked.Pitch, width);
    t->UnlockRect(0);
    return t;
}

}  // namespace plat
