/*
 * Loads small TGA and BMP files into 32-bit bottom-up pictures, composes them on a canvas and
 * paints the result into a control. Both loaders read the whole file through ReadDataFile, which
 * transforms the bytes in place, then parse the header with a ByteReader that flags any read past
 * the end. They reject sides outside 1..PICTURE_MAX_SIDE and copy the pixels into a block from
 * NewPicture. CopyPictureRgb and BlendPictureOver share ForCommonPixels, which walks only the
 * overlap of the two pictures. FreePicture releases the three allocations that NewPicture makes.
 */
#include "app/preview_picture.h"

#include <cctype>
#include <cstring>

#include "core/files.h"
#include "core/memory.h"
#include "platform/byte_reader.h"
#include "platform/win/dialog.h"

namespace {

// Owns the loaded buffer, so every early return in the loaders frees it; a picture keeps its own
// copy of the pixels and never points into this buffer.
struct FileBytes {
    u8* data = nullptr;
    u32 size = 0;
    ~FileBytes() { MemFree(data); }
};

bool ReadDataFile(const char* path, FileBytes* file)
{
    if (!LoadFile(path, &file->data, &file->size))
        return false;
    // The bytes are transformed in place before any header field is read, so every offset below
    // applies to the transformed data.
    DescrambleData(file->data, file->size);
    return true;
}

bool ValidSize(i32 width, i32 height)
{
    // Zero or negative sides fail as well, so a BMP with a negative (top-down) height is refused.
    return width > 0 && height > 0 && width <= PICTURE_MAX_SIDE && height <= PICTURE_MAX_SIDE;
}

Picture* NewPicture(i32 width, i32 height)
{
    auto* picture = static_cast<Picture*>(MemAlloc(sizeof(Picture)));
    // At most 4096 × 4096 × 4 = 67,108,864 bytes, well inside u32.
    const u32 bytes = static_cast<u32>(width) * static_cast<u32>(height) * 4;
    picture->header = static_cast<PictureHeader*>(MemAlloc(sizeof(PictureHeader)));
    picture->pixels = static_cast<u8*>(MemAlloc(bytes));
    *picture->header = {40, width, height, 1, 32, 0, bytes, 0, 0, 0, 0};
    return picture;
}

}  // namespace

Picture* LoadPicture(const char* path)
{
    // Only a dot after the last backslash counts: "Init\\Do2.TGA" goes to the TGA loader, while
    // "a.b\\name" has its dot before the slash and goes to the BMP loader.
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '\\');
    if (dot && (!slash || dot > slash) && strcasecmp(dot, ".tga") == 0)
        return LoadTgaPicture(path);
    return LoadBmpPicture(path);
}

Picture* LoadTgaPicture(const char* path)
{
    FileBytes file;
    if (!ReadDataFile(path, &file))
        return nullptr;
    ByteReader reader(file.data, file.size);
    // Width and height are 16-bit values at offsets 12 and 14; the two bytes after them end the
    // 18-byte header, and the pixels that follow are copied as they are, already in the picture's
    // B G R A order.
    reader.skip(12);
    const i32 width = reader.u16v();
    const i32 height = reader.u16v();
    reader.skip(2);
    // ok() turns false after any read past the end, so a file shorter than its header fails here
    // before any size is trusted.
    if (!reader.ok() || !ValidSize(width, height))
        return nullptr;
    const u32 bytes = static_cast<u32>(width) * static_cast<u32>(height) * 4;
    const u8* pixels = reader.bytes(bytes);
    if (!reader.ok())
        return nullptr;
    Picture* picture = NewPicture(width, height);
    std::memcpy(picture->pixels, pixels, bytes);
    return picture;
}

Picture* LoadBmpPicture(const char* path)
{
    FileBytes file;
    if (!ReadDataFile(path, &file))
        return nullptr;
    ByteReader reader(file.data, file.size);
    // Skips the 14-byte file header and the info header's size field; after width, height, planes
    // and bit count, the 24 skipped bytes reach offset 54, where the pixels start.
    reader.skip(14 + 4);
    const i32 width = reader.i32v();
    const i32 height = reader.i32v();
    reader.skip(2);
    const u16 bitCount = reader.u16v();
    reader.skip(24);
    if (!reader.ok() || bitCount != 24 || !ValidSize(width, height))
        return nullptr;
    // For example, 56 × 66 gives 3,696 pixels, 11,088 source bytes and 14,784 picture bytes.
    const u32 count = static_cast<u32>(width) * static_cast<u32>(height);
    const u8* source = reader.bytes(count * 3);
    if (!reader.ok())
        return nullptr;
    Picture* picture = NewPicture(width, height);
    for (u32 i = 0; i < count; ++i) {
        picture->pixels[i * 4 + 0] = source[i * 3 + 0];
        picture->pixels[i * 4 + 1] = source[i * 3 + 1];
        picture->pixels[i * 4 + 2] = source[i * 3 + 2];
        // BMP pixels carry no alpha, so each one is made opaque; blended as an overlay it would
        // replace the canvas colour entirely.
        picture->pixels[i * 4 + 3] = 255;
    }
    return picture;
}

// Frees the header and pixels before the block that points to them; null is accepted and does
// nothing.
void FreePicture(Picture* picture)
{
    if (!picture)
        return;
    MemFree(picture->header);
    MemFree(picture->pixels);
    MemFree(picture);
}

namespace {

// Rows counted from the bottom in both, so a smaller overlay sits at the bottom-left.
template <class Fn>
void ForCommonPixels(Picture* canvas, const Picture* picture, Fn fn)
{
    if (!canvas || !picture)
        return;
    const i32 cw = canvas->header->biWidth, pw = picture->header->biWidth;
    const i32 w = cw < pw ? cw : pw;
    const i32 h =
        canvas->header->biHeight < picture->header->biHeight ? canvas->header->biHeight : picture->header->biHeight;
    // Each row is addressed with its own picture's width: with a 56-wide canvas and a 40-wide
    // overlay, row 2 starts at pixel 112 in the canvas and at pixel 80 in the overlay.
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x)
            fn(canvas->pixels + (static_cast<size_t>(y) * cw + x) * 4,
               picture->pixels + (static_cast<size_t>(y) * pw + x) * 4);
}

}  // namespace

void CopyPictureRgb(Picture* canvas, const Picture* picture)
{
    // Only the three colour bytes are copied, so the canvas alpha is kept.
    ForCommonPixels(canvas, picture, [](u8* c, const u8* p) { std::memcpy(c, p, 3); });
}

void BlendPictureOver(Picture* canvas, const Picture* picture)
{
    ForCommonPixels(canvas, picture, [](u8* c, const u8* p) {
        // Alpha 128 gives a = 0.502, so a canvas value of 200 under a picture value of 0 becomes
        // 0.498 × 200 = 99.6, cut to 99; alpha 255 takes the picture's colour and alpha 0 keeps
        // the canvas.
        const float a = static_cast<float>(p[3]) / 255.0f;
        for (int k = 0; k < 3; ++k) {
            float v = (1.0f - a) * static_cast<float>(c[k]) + a * static_cast<float>(p[k]);
            v = v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v;
            c[k] = static_cast<u8>(v);
        }
    });
}

void DrawPicture(plat::HWND control, int x, int y, const Picture* picture)
{
    if (!picture)
        return;
    const i32 w = picture->header->biWidth, h = picture->header->biHeight;
    // Source and destination rectangles have the same size, so nothing is scaled.
    plat::StretchDIBits(control, x, y, w, h, 0, 0, w, h, plat::DibImage{w, h, 32, picture->pixels});
}
