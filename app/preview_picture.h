// The setup dialog's preview: small 32-bit pictures in memory, composed on a canvas and
// painted 1:1 into the preview control.
#pragma once
#include "platform/types.h"
#include "platform/win/win_types.h"

struct PictureHeader {
    u32 biSize;  // 40
    i32 biWidth, biHeight;
    u16 biPlanes, biBitCount;  // 1, 32
    u32 biCompression;         // 0: plain
    u32 biSizeImage;           // width x height x 4
    i32 biXPelsPerMeter, biYPelsPerMeter;
    u32 biClrUsed, biClrImportant;
};
static_assert(sizeof(PictureHeader) == 40);

// Bottom-up rows, B G R A a pixel, no padding.
struct Picture {
    PictureHeader* header;
    u8* pixels;
};

// The largest side taken: preview pictures are small, and this keeps every size product
// far inside 32 bits.
constexpr i32 PICTURE_MAX_SIDE = 4096;

// ".tga" in any case goes to the TGA loader, everything else to the BMP one. Null when the
// file is missing or not of the expected kind and size.
Picture* LoadPicture(const char* path);
// An uncompressed 32-bit TGA: the size at offsets 12 and 14, the pixels from offset 18.
Picture* LoadTgaPicture(const char* path);
// A 24-bit BMP whose rows follow the 54-byte headers without padding.
Picture* LoadBmpPicture(const char* path);
void FreePicture(Picture* picture);

// Over the rows and columns both pictures have: the canvas takes the picture's colour
// (CopyPictureRgb) or blends it over by the picture's alpha (BlendPictureOver); the
// canvas alpha stays.
void CopyPictureRgb(Picture* canvas, const Picture* picture);
void BlendPictureOver(Picture* canvas, const Picture* picture);
// Paints the picture 1:1 at (x, y) of a picture control.
void DrawPicture(plat::HWND control, int x, int y, const Picture* picture);
