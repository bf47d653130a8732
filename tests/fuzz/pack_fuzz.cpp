// An archive and its entries: the input is "TEXT.dat"; every entry of its index is looked up
// and read, each read descrambled, and a name missing from the folder is loaded through it.
#include <cstring>
#include <vector>

#include "core/files.h"
#include "core/memory.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::MakeScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    fuzz::Put("TEXT.dat", data, size);
    if (PackArchive* archive = OpenPackArchive("TEXT.dat")) {
        for (i32 i = 0; i < archive->count && i < 64; ++i) {
            char name[PACK_NAME_SIZE + 1] = {};
            std::memcpy(name, archive->index[i].name, PACK_NAME_SIZE);
            if (FindPackEntry(archive, name) < 0)
                continue;
            u8* bytes = nullptr;
            u32 length = 0;
            ReadPackEntry(archive, name, &bytes, &length);
            if (bytes)
                DescrambleData(bytes, length);
            MemFree(bytes);
        }
        ClosePackArchive(archive);
    }
    u8* bytes = nullptr;
    u32 length = 0;
    if (LoadFile("TEXT\\Title.txt", &bytes, &length))
        DescrambleData(bytes, length);
    MemFree(bytes);
    // The descrambler on the raw bytes as well.
    std::vector<u8> copy(data, data + size);
    DescrambleData(copy.data(), static_cast<u32>(copy.size()));
    return 0;
}
