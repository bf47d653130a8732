// A CHP animation file: parsed, placed and stepped through a few frames.
#include "core/object_release.h"
#include "scenario/chip.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    if (ChipAnimationObject* chip = ParseChipImage(data, static_cast<u32>(size), "")) {
        SetChipScreenPos(chip, 10.0f, 20.0f);
        ReleaseChipAnimation(chip);
    }
    fuzz::EndInput();
    return 0;
}
