// The bitmap font "font.fnb", read whole (a short file leaves the rest blank), and glyphs
// rendered from it for codes the input names and for the ends of the code ranges.
#include <vector>

#include "platform/gfx/d3d_constants.h"
#include "scenario/font.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::MakeScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    fuzz::Put("font.fnb", data, size);
    LoadFontFile();
    std::vector<u8> bits(48 * 48 * 4);
    std::vector<u32> codes = {0x8140, 0x9FFF, 0xE040, 0xFFFF, 0x0041, 0x82A0};
    for (size_t i = 0; i + 1 < size && codes.size() < 16; i += 2)
        codes.push_back(static_cast<u32>(data[i]) << 8 | data[i + 1]);
    for (u32 code : codes) {
        RenderGlyphPixels(bits.data(), 48 * 4, D3DFMT_A8R8G8B8, 48, 48, code, 48, 48);
        RenderGlyphPixels(bits.data(), 48, D3DFMT_A8, 48, 48, code, 24, 24);
    }
    FreeFontFile();
    return 0;
}
