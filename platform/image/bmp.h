// Windows bitmaps: 1, 4 and 8-bit palettes, 16-bit (555, 565, bit fields), 24 and 32-bit,
// rows bottom-up or top-down. Compressed bitmaps are refused.
#pragma once
#include <vector>

#include "platform/image/image.h"

namespace plat::image {

bool IsBmp(const u8* data, size_t size);
// Reads the header into info; with bgra set, also decodes the pixels (top row first).
bool ReadBmp(const u8* data, size_t size, ImageInfo* info, std::vector<u8>* bgra);

}  // namespace plat::image
