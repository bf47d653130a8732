// Every prefix and many seeded mutations of a sound archive go through the reader: it may
// find less, but whatever it hands out must be bytes of the file, and it must never read or
// write out of bounds (the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/memory.h"
#include "tests/core/temp_folder.h"
#include "tools/pack/pack_writer.h"

namespace {

std::vector<PackFile> SampleFiles()
{
    std::vector<u8> big(300);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<u8>(i * 7);
    return {
        {"a.txt", {'a', 'l', 'p', 'h', 'a'}}, {"B.bin", big}, {"empty", {}}, {"title.txt", {'[', 'E', 'N', 'D', ']'}},
        {std::string(63, 'n'), {'!'}},
    };
}

// Opens the archive bytes as F.dat and asks for every name both ways.
void Probe(const TempFolder& t, const std::vector<u8>& bytes, const std::vector<std::string>& names)
{
    t.Put("F.dat", bytes);
    PackArchive* archive = OpenPackArchive("F.dat");
    ASSERT_NE(archive, nullptr);
    ASSERT_GE(archive->count, 0);
    ASSERT_TRUE(archive->count == 0 || archive->index != nullptr);
    if (archive->count > 0) {
        ASSERT_LE(archive->count * sizeof(PackEntry) + 4, bytes.size());
    }
    for (const std::string& name : names) {
        i32 i = FindPackEntry(archive, name.c_str());
        ASSERT_LT(i, archive->count);
        u8* data = nullptr;
        u32 size = 0;
        ReadPackEntry(archive, name.c_str(), &data, &size);
        if (data) {
            ASSERT_GE(i, 0);
            const PackEntry& entry = archive->index[i];
            ASSERT_LE(entry.offset + size, bytes.size());
            EXPECT_EQ(std::memcmp(data, bytes.data() + entry.offset, size), 0);
            for (u32 k = 0; k < 250; ++k)
                ASSERT_EQ(data[size + k], 0);
            MemFree(data);
        }
        // No loose files exist: LoadFile succeeds only through the archive.
        std::string path = "F\\" + name;
        if (LoadFile(path.c_str(), &data, &size)) {
            ASSERT_GE(i, 0);
            EXPECT_EQ(std::memcmp(data, bytes.data() + archive->index[i].offset, size), 0);
            MemFree(data);
        } else {
            EXPECT_EQ(data, nullptr);
        }
    }
    ClosePackArchive(archive);
}

TEST(PackReaderFuzz, PrefixesAndMutations)
{
    std::vector<PackFile> files = SampleFiles();
    std::vector<u8> archive;
    ASSERT_TRUE(BuildPackArchive(files, &archive));
    std::vector<std::string> names;
    for (const PackFile& f : files)
        names.push_back(f.name);
    names.insert(names.end(), {"A.TXT", "missing", "", std::string(64, 'n'), std::string(200, 'n')});

    TempFolder t;
    Probe(t, archive, names);
    {  // the untouched archive gives every file back
        u8* data = nullptr;
        u32 size = 0;
        ASSERT_EQ(LoadFile("F\\B.bin", &data, &size), 1);
        EXPECT_EQ(std::vector<u8>(data, data + size), files[1].data);
        MemFree(data);
    }
    for (size_t n = 0; n < archive.size(); ++n)
        Probe(t, std::vector<u8>(archive.begin(), archive.begin() + static_cast<long>(n)), names);

    // Mutations land mostly in the index and the count, where the reader's trust lies.
    const size_t tail = files.size() * sizeof(PackEntry) + 4;
    const u8 extremes[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        std::vector<u8> bytes = archive;
        int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            size_t at = random() % 4 == 0 ? random() % bytes.size() : bytes.size() - 1 - random() % tail;
            bytes[at] = random() % 2 ? static_cast<u8>(random()) : extremes[random() % sizeof extremes];
        }
        if (random() % 8 == 0)
            bytes.resize(random() % bytes.size());
        Probe(t, bytes, names);
        if (HasFatalFailure())
            FAIL() << "round " << round;
    }
}

}  // namespace
