#include "core/files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include <strings.h>

#include "core/memory.h"
#include "platform/fs/fs.h"
#include "platform/text/cp932.h"

char g_GameDirectory[GAME_DIRECTORY_SIZE];

namespace {

// Zero bytes after every loaded file, so text arrives NUL-terminated and parsers may read a
// little past the end (MemAlloc adds its own 64 on top).
constexpr u32 LOOSE_SLACK = 128;
constexpr u32 ENTRY_SLACK = 250;
constexpr u32 INDEX_SLACK = 260;
constexpr u32 MEM_ALLOC_SLACK = 64;
constexpr u64 MAX_ALLOC = UINT32_MAX - MEM_ALLOC_SLACK;

// The position of the last path separator ("\" that is not a trail byte, or "/"), or -1.
i32 FindLastSeparator(const char* path)
{
    i32 last = -1;
    for (i32 i = 0; path[i]; ++i) {
        u8 c = static_cast<u8>(path[i]);
        if (plat::IsSjisLeadByte(c) && path[i + 1]) {
            ++i;
            continue;
        }
        if (c == '\\' || c == '/')
            last = i;
    }
    return last;
}

}  // namespace

int LoadFile(const char* path, u8** data, u32* size)
{
    *data = nullptr;
    *size = 0;
    if (!path || !*path)
        return 0;

    // The archive is the file's folder with ".dat" appended: TEXT\Title.txt is looked for
    // in TEXT.dat; a path without folder looks in ".dat".
    i32 separator = FindLastSeparator(path);
    std::string archive(path, separator < 0 ? 0 : static_cast<size_t>(separator));
    archive += ".dat";
    const char* name = path + separator + 1;
    if (FileExists(archive.c_str()) != 0) {
        if (PackArchive* pack = OpenPackArchive(archive.c_str())) {
            ReadPackEntry(pack, name, data, size);
            ClosePackArchive(pack);
        }
    }

    // An entry found in the archive, even an empty one, is the file: the loose copy is only
    // read when the archive gave nothing.
    if (!*data) {
        plat::InputFile file;
        if (!file.Open(path))
            return 0;
        u64 fileSize = file.Size();
        if (fileSize + LOOSE_SLACK > MAX_ALLOC)
            return 0;
        auto* buffer = static_cast<u8*>(MemAlloc(static_cast<u32>(fileSize) + LOOSE_SLACK));
        if (!buffer)
            return 0;
        if (file.ReadAt(buffer, fileSize, 0) != fileSize) {
            MemFree(buffer);
            return 0;
        }
        *data = buffer;
        *size = static_cast<u32>(fileSize);
    }
    if (*data && *size)
        return 1;
    // An empty file reports failure; its buffer is freed here so no caller can leak it.
    MemFree(*data);
    *data = nullptr;
    *size = 0;
    return 0;
}

u32 DescrambleData(u8* data, u32 size)
{
    if (!data || size == 0 || data[0] < 0x80)
        return 0;
    // The key repeats every 150 bytes (6 x 25): a table of one period spares the division
    // per byte of a file megabytes long.
    constexpr u32 PERIOD = 150;
    static const auto key = [] {
        std::array<u8, PERIOD> k{};
        for (u32 i = 0; i < PERIOD; ++i)
            k[i] = ScrambleKeyAt(i);
        return k;
    }();
    for (u32 start = 0; start < size; start += PERIOD) {
        const u32 n = std::min(PERIOD, size - start);
        u8* block = data + start;
        for (u32 i = 0; i < n; ++i)
            block[i] ^= key[i];
    }
    for (u32 i = 3; i < size; i += 3)
        data[i] = static_cast<u8>(-data[i]);
    return 1;
}

PackArchive* OpenPackArchive(const char* archivePath)
{
    if (!archivePath || std::strlen(archivePath) >= sizeof PackArchive::path)
        return nullptr;
    auto* archive = MemAllocRecord<PackArchive>();
    if (!archive)
        return nullptr;
    std::strcpy(archive->path, archivePath);

    // Count and index are checked against the file before anything is allocated; a damaged
    // archive simply has no entries.
    plat::InputFile file;
    if (!file.Open(archivePath))
        return archive;
    u64 fileSize = file.Size();
    u32 count = 0;
    if (fileSize < 4 || file.ReadAt(&count, sizeof count, fileSize - 4) != sizeof count || count == 0)
        return archive;
    u64 indexBytes = static_cast<u64>(count) * sizeof(PackEntry);
    u64 allocBytes = (static_cast<u64>(count) + 2) * sizeof(PackEntry) + INDEX_SLACK;
    if (indexBytes > fileSize - 4 || allocBytes > MAX_ALLOC)
        return archive;
    u64 indexStart = fileSize - 4 - indexBytes;
    auto* index = static_cast<PackEntry*>(MemAlloc(static_cast<u32>(allocBytes)));
    if (!index)
        return archive;
    if (file.ReadAt(index, indexBytes, indexStart) != indexBytes) {
        MemFree(index);
        return archive;
    }
    archive->index = index;
    archive->count = static_cast<i32>(count);
    archive->dataEnd = indexStart;
    return archive;
}

void ClosePackArchive(PackArchive* archive)
{
    if (!archive)
        return;
    MemFree(archive->index);
    MemFree(archive);
}

i32 FindPackEntry(const PackArchive* archive, const char* name)
{
    if (!archive || !archive->index || !name)
        return -1;
    i32 lo = 0;
    i32 hi = archive->count - 1;
    while (lo <= hi) {
        i32 mid = lo + (hi - lo) / 2;
        int c = ComparePackNames(archive->index[mid].name, name);
        if (c == 0)
            return mid;
        if (c > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

void ReadPackEntry(const PackArchive* archive, const char* name, u8** data, u32* size)
{
    *data = nullptr;
    *size = 0;
    i32 i = FindPackEntry(archive, name);
    if (i < 0)
        return;
    const PackEntry& entry = archive->index[i];
    // An entry that reaches past the archive's data would read the index or beyond: refused.
    if (entry.offset > archive->dataEnd || entry.size > archive->dataEnd - entry.offset ||
        entry.size + static_cast<u64>(ENTRY_SLACK) > MAX_ALLOC)
        return;
    auto* buffer = static_cast<u8*>(MemAlloc(entry.size + ENTRY_SLACK));
    if (!buffer)
        return;
    if (ReadFileAt(archive->path, buffer, entry.offset, entry.size) != entry.size) {
        MemFree(buffer);
        return;
    }
    *data = buffer;
    *size = entry.size;
}

u32 FileExists(const char* path) { return plat::GetFileKind(path); }

u32 WriteWholeFile(const char* path, const void* data, u32 size)
{
    return plat::ReplaceFile(path, data, size) ? size : 0;
}

u32 ReadFileUpTo(const char* path, void* buffer, u32 max)
{
    plat::InputFile file;
    if (!file.Open(path))
        return 0;
    u64 fileSize = file.Size();
    u32 wanted = fileSize < max ? static_cast<u32>(fileSize) : max;
    return static_cast<u32>(file.ReadAt(buffer, wanted, 0));
}

u64 GetFileSize64(const char* path)
{
    plat::InputFile file;
    return file.Open(path) ? file.Size() : 0;
}

u32 ReadFileAt(const char* path, void* buffer, u64 offset, u32 count)
{
    plat::InputFile file;
    if (!file.Open(path))
        return 0;
    return static_cast<u32>(file.ReadAt(buffer, count, offset));
}

void SetGameDirectory()
{
    std::string current = plat::GetCurrentDirectory();
    const char* folderName = current.c_str() + FindLastSeparator(current.c_str()) + 1;
    std::string game = current;
    if (strncasecmp(folderName, "Game", 4) != 0) {
        if (game.back() != '/' && game.back() != '\\')
            game += '/';
        game += "Game";
    }
    // A folder whose name does not fit is not taken: the program stays where it is.
    if (game.size() >= GAME_DIRECTORY_SIZE)
        return;
    std::memcpy(g_GameDirectory, game.c_str(), game.size() + 1);
    plat::SetCurrentDirectory(g_GameDirectory);
}
