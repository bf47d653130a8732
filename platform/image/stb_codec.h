// PNG and JPEG, decoded by stb_image.
#pragma once
#include <vector>

#include "platform/image/image.h"

namespace plat::image {

bool IsPng(const u8* data, size_t size);
bool IsJpeg(const u8* data, size_t size);
// fileFormat is IMAGE_FILE_PNG or IMAGE_FILE_JPG, as the signature said.
bool ReadStbImage(const u8* data, size_t size, u32 fileFormat, ImageInfo* info, std::vector<u8>* bgra);

}  // namespace plat::image
