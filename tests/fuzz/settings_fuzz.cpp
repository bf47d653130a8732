// The settings file "save\save0.sav" as the start-up reads it, then the values read back
// into the sound volumes and the already-read bits.
#include <cstring>

#include "core/settings.h"
#include "scenario/read_bits.h"
#include "sound/sound_object.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::MakeScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    std::memset(&g_SystemBlock, 0, sizeof g_SystemBlock);
    fuzz::Put("save/save0.sav", data, size);
    ReadSettingsFile();
    volatile i32 sink = VolumeFromSetting(g_SystemBlock.bgmVolume) + VolumeFromSetting(g_SystemBlock.seVolume);
    for (i32 n = -1; n < READ_BITS_MESSAGES + 1; n += 4093)
        sink = sink + (IsMessageRead(n) ? 1 : 0);
    (void)sink;
    return 0;
}
