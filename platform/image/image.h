// Texture images in memory (BMP, TGA, PNG, JPEG): what the file holds, and its pixels decoded.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/types.h"

namespace plat {

// The file's own description, numbered as the texture loader reports it.
struct ImageInfo {
    u32 width, height, depth, mipLevels;
    u32 format;           // Direct3D format code of the file's pixels (20 R8G8B8, 21 A8R8G8B8, 41 P8, ...)
    u32 resourceType;     // 3: a texture
    u32 imageFileFormat;  // one of ImageFileFormat
};

enum ImageFileFormat : u32 {
    IMAGE_FILE_BMP = 0,
    IMAGE_FILE_JPG = 1,
    IMAGE_FILE_TGA = 2,
    IMAGE_FILE_PNG = 3,
};

struct DecodedImage {
    ImageInfo info;
    u32 width, height;
    std::vector<u8> bgra;  // top row first, B G R A per pixel; alpha 255 where the file has none
};

// Both return false for anything that is not a complete image of a known kind, and then
// leave the output untouched.
bool GetImageInfoFromMemory(const void* data, size_t size, ImageInfo* info);
bool DecodeImageFromMemory(const void* data, size_t size, DecodedImage* out);

}  // namespace plat
