// The preview's BMP and TGA loaders with good and damaged files, and the composition.
#include "app/preview_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/core/temp_folder.h"

namespace {

// Stores the low 16 bits of v little-endian: the low byte at `at`, the next at `at + 1`; anything
// above bit 15 is dropped.
void Put16(std::vector<u8>& b, size_t at, u32 v)
{
    b[at] = static_cast<u8>(v);
    b[at + 1] = static_cast<u8>(v >> 8);
}
// Two little-endian halves, low half first, so 40 becomes the bytes 28 00 00 00.
void Put32(std::vector<u8>& b, size_t at, u32 v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// A BMP whose rows follow the headers without padding, pixel i = (i, i + 1, i + 2).
std::vector<u8> Bmp(i32 w, i32 h, u16 bits, size_t pixelBytes)
{
    // 54 bytes are a 14-byte file header and a 40-byte info header; only the signature, header
    // size, width, height, planes and bit count are set, and every other field, the sizes and
    // pixel offset among them, stays zero.
    std::vector<u8> b(54 + pixelBytes);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<u32>(w));
    Put32(b, 22, static_cast<u32>(h));
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    // Byte i gets i / 3 + i % 3, so pixel k's three bytes are k, k + 1 and k + 2: byte 7 is 2 + 1
    // = 3, the middle byte of pixel 2.
    for (size_t i = 0; i < pixelBytes; ++i)
        b[54 + i] = static_cast<u8>(i / 3 + i % 3);
    return b;
}

std::vector<u8> Tga(u32 w, u32 h, size_t pixelBytes, u8 fill)
{
    // The whole buffer starts as `fill`, then the 18-byte header is zeroed and given image type 2,
    // 16-bit width and height at 12 and 14 (higher bits are lost) and 32 bits per pixel at 16.
    std::vector<u8> b(18 + pixelBytes, fill);
    std::fill(b.begin(), b.begin() + 18, 0);
    b[2] = 2;
    Put16(b, 12, w);
    Put16(b, 14, h);
    b[16] = 32;
    return b;
}

TEST(PreviewPicture, Bmp24BitBecomes32BitWithoutRowPadding)
{
    TempFolder folder;
    // The file holds 18 pixel bytes in all, each row directly after the one before.
    folder.Put("Init/a.bmp", Bmp(3, 2, 24, 3 * 2 * 3));  // 9 bytes a row: no padding read
    Picture* p = LoadPicture("Init\\a.bmp");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->header->biBitCount, 32);
    // 24 = 3 x 2 pixels at four bytes each once widened.
    EXPECT_EQ(p->header->biSizeImage, 24u);
    for (int i = 0; i < 6; ++i) {
        // The file's bytes keep their order and the added fourth byte is 255.
        EXPECT_EQ(p->pixels[i * 4 + 0], i);
        EXPECT_EQ(p->pixels[i * 4 + 2], i + 2);
        EXPECT_EQ(p->pixels[i * 4 + 3], 255);
    }
    FreePicture(p);
}

TEST(PreviewPicture, TgaIsTakenAsItStandsWhateverTheExtensionCase)
{
    TempFolder folder;
    folder.Put("Init/b.TGA", Tga(2, 2, 16, 0x40));
    Picture* p = LoadPicture("Init\\b.TGA");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->header->biWidth, 2);
    // Byte 15 is the last of the 16 pixel bytes (2 x 2 x 4), taken unchanged from the fill 0x40.
    EXPECT_EQ(p->pixels[15], 0x40);
    FreePicture(p);
}

TEST(PreviewPicture, DamagedFilesGiveNull)
{
    TempFolder folder;
    // Every case must be refused: too short for the 54-byte or 18-byte header, 8 or 32 bits in a
    // BMP, fewer pixel bytes than the size needs (4 x 4 x 3 = 48 > 40, 8 x 8 x 4 = 256 > 100), a
    // zero or negative side, sides far beyond the file, and an empty file.
    struct Case {
        const char* name;
        std::vector<u8> bytes;
    } cases[] = {
        {"short.bmp", std::vector<u8>(30, 0)},
        {"bits8.bmp", Bmp(2, 2, 8, 64)},
        {"bits32.bmp", Bmp(2, 2, 32, 64)},
        {"truncated.bmp", Bmp(4, 4, 24, 40)},
        {"zero.bmp", Bmp(0, 4, 24, 40)},
        {"negative.bmp", Bmp(4, -4, 24, 48)},
        {"huge.bmp", Bmp(0x7FFFFFFF, 0x7FFFFFFF, 24, 48)},
        {"header.tga", std::vector<u8>(10, 0)},
        {"truncated.tga", Tga(8, 8, 100, 0)},
        {"zero.tga", Tga(0, 8, 100, 0)},
        {"huge.tga", Tga(65535, 65535, 100, 0)},
        {"empty.tga", {}},
    };
    for (const Case& c : cases) {
        folder.Put(std::string("Init/") + c.name, c.bytes);
        // The file is written with slashes, but LoadPicture is given backslashes.
        EXPECT_EQ(LoadPicture((std::string("Init\\") + c.name).c_str()), nullptr) << c.name;
    }
    EXPECT_EQ(LoadPicture("Init\\missing.bmp"), nullptr);
}

// Builds a w x h 32-bit picture through the TGA loader, whose pixel bytes are exactly w * h * 4,
// then sets each pixel to the given B, G, R, A.
Picture* Solid(i32 w, i32 h, u8 b, u8 g, u8 r, u8 a)
{
    TempFolder folder;
    folder.Put("p.tga", Tga(static_cast<u32>(w), static_cast<u32>(h), static_cast<size_t>(w * h * 4), 0));
    Picture* p = LoadPicture("p.tga");
    for (i32 i = 0; i < w * h; ++i) {
        p->pixels[i * 4 + 0] = b;
        p->pixels[i * 4 + 1] = g;
        p->pixels[i * 4 + 2] = r;
        p->pixels[i * 4 + 3] = a;
    }
    return p;
}

TEST(PreviewPicture, CopyAndBlendKeepCanvasAlphaAndStayInsideBoth)
{
    Picture* canvas = Solid(4, 4, 100, 100, 100, 7);
    Picture* base = Solid(4, 4, 10, 20, 30, 0);
    // Colour bytes come from base while the canvas keeps its own alpha of 7.
    CopyPictureRgb(canvas, base);
    EXPECT_EQ(canvas->pixels[0], 10);
    EXPECT_EQ(canvas->pixels[2], 30);
    EXPECT_EQ(canvas->pixels[3], 7);

    Picture* half = Solid(2, 2, 210, 20, 255, 128);  // smaller overlay: bottom-left corner only
    BlendPictureOver(canvas, half);
    // Expected channel = (1 - a) * canvas + a * overlay with a = 128 / 255: 0.498 * 10 + 0.502 *
    // 210 = 110.4, stored as 110.
    const float a = 128.0f / 255.0f;
    EXPECT_EQ(canvas->pixels[0], static_cast<u8>((1 - a) * 10 + a * 210));
    EXPECT_EQ(canvas->pixels[3], 7);
    EXPECT_EQ(canvas->pixels[(3 * 4 + 3) * 4], 10);  // outside the overlay

    // Pixel 15, the canvas's last, turns 0 only if both calls clip the 9 x 9 picture to the 4 x 4
    // canvas.
    Picture* big = Solid(9, 9, 0, 0, 0, 255);  // larger than the canvas: no overrun
    BlendPictureOver(canvas, big);
    CopyPictureRgb(canvas, big);
    EXPECT_EQ(canvas->pixels[(4 * 4 - 1) * 4], 0);
    // A null on either side must return without a crash.
    BlendPictureOver(canvas, nullptr);
    BlendPictureOver(nullptr, big);
    for (Picture* p : {canvas, base, half, big})
        FreePicture(p);
}

}  // namespace
