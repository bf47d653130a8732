// libFuzzer target of the MDT/MDA reader: any input must be read or refused without a fault,
// and whatever is read must write out and read back as the same description.
#include <cstdlib>
#include <vector>

#include "scene/mdt_reader.h"
#include "tools/mdt/mdt_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    MdtFile file;
    if (!ReadMdtFile(data, size, &file))
        return 0;
    std::vector<u8> bytes;
    MdtFile again;
    if (!WriteMdtFile(file, &bytes) || !ReadMdtFile(bytes.data(), bytes.size(), &again) || !(again == file))
        std::abort();
    return 0;
}
