// Targa images: colour-mapped, true-colour and grey (types 1, 2, 3 and their run-length forms
// 9, 10, 11), 8 to 32 bits a pixel, any corner of origin.
#pragma once
#include <vector>

#include "platform/image/image.h"

namespace plat::image {

// Targa has no signature: the header is read and every field checked instead.
bool ReadTga(const u8* data, size_t size, ImageInfo* info, std::vector<u8>* bgra);

}  // namespace plat::image
