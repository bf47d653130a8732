/*
 * Builds a pack archive in memory and writes it to disk. Each file's bytes are appended in input
 * order while its index entry records the offset and size. The index is then sorted with
 * ComparePackNames and checked for names that compare equal. It is appended after the data, and a
 * 32-bit entry count follows it. WritePackArchive opens the output only after BuildPackArchive
 * succeeds, so a rejected file list never touches the path.
 */
#include "tools/pack/pack_writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "core/pack_format.h"
#include "platform/text/cp932.h"

namespace {

bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// A "/", NUL or a "\\" that is not the trail byte of a Shift-JIS character.
bool HasSeparator(const std::string& name)
{
    for (size_t i = 0; i < name.size(); ++i) {
        u8 c = static_cast<u8>(name[i]);
        // A lead byte with a non-NUL byte after it is consumed as a pair, so a trail byte equal to
        // '\\' is not taken as a separator. A lead byte at the end of the name, or one followed by
        // NUL, falls through to the separator test; the NUL is caught on the next pass.
        if (plat::IsSjisLeadByte(c) && i + 1 < name.size() && name[i + 1] != 0)
            ++i;
        else if (c == '\\' || c == '/' || c == 0)
            return true;
    }
    return false;
}

void AppendBytes(std::vector<u8>* out, const void* data, size_t size)
{
    const u8* p = static_cast<const u8*>(data);
    out->insert(out->end(), p, p + size);
}

}  // namespace

bool BuildPackArchive(const std::vector<PackFile>& files, std::vector<u8>* out, std::string* error)
{
    std::vector<PackEntry> index(files.size());
    std::vector<u8> archive;
    for (size_t i = 0; i < files.size(); ++i) {
        const PackFile& file = files[i];
        // The limit is strictly below PACK_NAME_SIZE so that at least one zero byte from the
        // memset below remains after the name as its terminator.
        if (file.name.empty() || file.name.size() >= PACK_NAME_SIZE || HasSeparator(file.name))
            return Fail(error, "bad archive entry name \"" + file.name + "\"");
        if (file.data.size() > UINT32_MAX)
            return Fail(error, "archive entry too large: " + file.name);
        PackEntry& entry = index[i];
        // The zeroed entry keeps the name NUL-terminated and leaves the unused name bytes and any
        // padding at zero in the written index.
        std::memset(&entry, 0, sizeof entry);
        std::memcpy(entry.name, file.name.c_str(), file.name.size());
        // Offsets count from the start of the archive, where the first file's data begins at 0,
        // because data is stored before the index.
        entry.offset = archive.size();
        entry.size = static_cast<u32>(file.data.size());
        AppendBytes(&archive, file.data.data(), file.data.size());
    }
    std::sort(index.begin(), index.end(),
              [](const PackEntry& a, const PackEntry& b) { return ComparePackNames(a.name, b.name) < 0; });
    // Sorting puts names that compare equal next to each other, so one pass over neighbours finds
    // every such pair.
    for (size_t i = 1; i < index.size(); ++i)
        if (ComparePackNames(index[i - 1].name, index[i].name) == 0)
            return Fail(error, std::string("archive names differ only in case: ") + index[i].name);
    AppendBytes(&archive, index.data(), index.size() * sizeof(PackEntry));
    u32 count = static_cast<u32>(index.size());
    AppendBytes(&archive, &count, sizeof count);
    *out = std::move(archive);
    return true;
}

bool WritePackArchive(const std::string& path, const std::vector<PackFile>& files, std::string* error)
{
    std::vector<u8> archive;
    if (!BuildPackArchive(files, &archive, error))
        return false;
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    stream.close();
    // The state is checked after close so that a failed final flush is reported as well as a
    // failed write.
    if (!stream)
        return Fail(error, "cannot write " + path);
    return true;
}
