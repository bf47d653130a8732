// An effect file: the text parsed, then made into an effect on the recording device with
// its techniques and passes walked.
#include <string>

#include "platform/fx/effect.h"
#include "platform/fx/effect_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    plat::EffectFile file;
    std::string error;
    plat::ParseEffectFile(data, size, &file, &error);
    plat::Effect* effect = nullptr;
    if (SUCCEEDED(plat::CreateEffect(g_Device, data, size, &effect, &error)) && effect)
        effect->Release();
    fuzz::EndInput();
    return 0;
}
