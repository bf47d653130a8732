// BMP, TGA and PNG (and JPEG) pictures through the image layer: the header alone, then the
// whole picture.
#include "platform/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    plat::ImageInfo info;
    const bool known = plat::GetImageInfoFromMemory(data, size, &info);
    plat::DecodedImage image;
    if (plat::DecodeImageFromMemory(data, size, &image)) {
        if (!known || image.bgra.size() != static_cast<size_t>(image.width) * image.height * 4)
            __builtin_trap();
    }
    return 0;
}
