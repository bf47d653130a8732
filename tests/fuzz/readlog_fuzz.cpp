// An already-read file "TEXT\*.log" read for scripts of several lengths, and its bits asked.
#include "core/settings.h"
#include "scenario/read_bits.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::MakeScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    fuzz::Put("TEXT/Story.log", data, size);
    for (i32 lines : {-5, 0, 31, 1000, READ_BITS_MESSAGES, 0x7FFFFFF0}) {
        LoadReadLog("TEXT\\Story.txt", lines);
        volatile bool sink = IsMessageRead(lines - 1) || IsMessageRead(0);
        (void)sink;
    }
    return 0;
}
