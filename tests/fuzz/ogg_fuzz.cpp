// The Ogg path: the memory callbacks under the decoding library, and the WAV image it
// builds, which goes through the WAV parser like a file.
#include <cstdlib>

#include "core/memory.h"
#include "platform/dynlib/dynlib.h"
#include "sound/ogg_decode.h"
#include "sound/wave_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::MakeScratchFolder();
    if (LoadVorbisLibrary(nullptr) != 0)
        std::abort();
    // A reference of our own keeps the library mapped: the decoder loads and frees it for
    // every stream, and mapping it again each time was a tenth of an input's time.
    if (!plat::LoadLibrary(VORBIS_LIBRARY_NAME))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    u8* image = nullptr;
    u32 imageSize = 0;
    if (DecodeOggToWave(data, static_cast<u32>(size), &image, &imageSize) && image) {
        // Our own image parses, unless the stream decoded to no samples at all (then the
        // sound is refused as an empty wave file would be).
        WaveImage wave;
        if (imageSize > 44 && !ParseWaveImage(image, imageSize, &wave))
            std::abort();
    }
    MemFree(image);
    return 0;
}

// The decoding library keeps a few bytes of some damaged streams after it is freed again,
// out of our reach (and unnamed once the library is unloaded): leaks are not checked here.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
