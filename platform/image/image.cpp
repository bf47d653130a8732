/*
 * Sends image data to the reader its leading bytes pick, reading into locals so the caller's
 * output is written only when reading succeeds.
 */
#include "platform/image/image.h"

#include <utility>

#include "platform/image/bmp.h"
#include "platform/image/stb_codec.h"
#include "platform/image/tga.h"

namespace plat {
namespace {

// Known signatures first; anything else must pass as a Targa header.
bool ReadImage(const void* data, size_t size, ImageInfo* info, std::vector<u8>* bgra)
{
    const u8* bytes = static_cast<const u8*>(data);
    // Null or empty data is refused before any signature check.
    if (!bytes || size == 0)
        return false;
    if (image::IsBmp(bytes, size))
        return image::ReadBmp(bytes, size, info, bgra);
    if (image::IsPng(bytes, size))
        return image::ReadStbImage(bytes, size, IMAGE_FILE_PNG, info, bgra);
    if (image::IsJpeg(bytes, size))
        return image::ReadStbImage(bytes, size, IMAGE_FILE_JPG, info, bgra);
    // Targa has no signature, so any other data is tried as Targa and its header checks decide.
    return image::ReadTga(bytes, size, info, bgra);
}

}  // namespace

bool GetImageInfoFromMemory(const void* data, size_t size, ImageInfo* info)
{
    ImageInfo read;
    // No pixel buffer is passed, so only the header is read.
    if (!info || !ReadImage(data, size, &read, nullptr))
        return false;
    *info = read;
    return true;
}

bool DecodeImageFromMemory(const void* data, size_t size, DecodedImage* out)
{
    ImageInfo read;
    std::vector<u8> bgra;
    if (!out || !ReadImage(data, size, &read, &bgra))
        return false;
    out->info = read;
    out->width = read.width;
    out->height = read.height;
    out->bgra = std::move(bgra);
    return true;
}

}  // namespace plat
