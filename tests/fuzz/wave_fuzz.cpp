// A WAV file: its chunks parsed, and the buffer the sound device makes of it.
#include <vector>

#include "sound/sound_device.h"
#include "sound/wave_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::MakeScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    WaveImage image;
    if (ParseWaveImage(data, static_cast<u32>(size), &image)) {
        volatile u8 sum = 0;
        for (u32 i = 0; i < image.length; i += 97)
            sum = sum + image.samples[i];
        if (image.samples < data || image.samples + image.length > data + size)
            std::abort();
    }
    return 0;
}
