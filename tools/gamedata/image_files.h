// Picture file writers: the 24-bit BMP and 32-bit TGA forms the program reads, and PNG for
// the contact sheet.
#pragma once
#include <vector>

#include "tools/gamedata/canvas.h"

namespace gamedata {

// Uncompressed 24-bit BI_RGB, rows bottom-up and padded to 4 bytes; alpha is dropped
// (the picture is laid over black first).
std::vector<u8> EncodeBmp24(const Canvas& picture);

// Uncompressed true-colour TGA, 32 bits with 8 alpha bits, no image ID, rows bottom-up:
// the exact form the setup dialog reads raw from offset 18.
std::vector<u8> EncodeTga32(const Canvas& picture);

std::vector<u8> EncodePng(const Canvas& picture);

}  // namespace gamedata
