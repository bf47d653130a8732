/*
 * Tests the file layer that the game reads through. LoadFile takes a backslash path and first
 * looks in the pack archive named by its folder part plus ".dat", then in the loose file; each
 * archive is made here with BuildPackArchive or laid out by hand. Other tests cover the pack
 * writer's name rules and index order, the round trip of ScrambleData and DescrambleData, and
 * plain file writing, reading, sizes past 4 GiB and SetGameDirectory. Every path given to the code
 * under test is relative and resolves inside the TempFolder the test made.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/memory.h"
#include "tests/core/temp_folder.h"
#include "tools/pack/pack_writer.h"
#include "tools/pack/scramble.h"

namespace {

// Copies the characters of text as raw bytes, without a terminating zero.
std::vector<u8> Bytes(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

// An ASSERT failure here returns only from this helper, so the calling test goes on and then fails
// its own checks.
void PutArchive(const TempFolder& t, const std::string& relative, const std::vector<PackFile>& files)
{
    std::vector<u8> archive;
    ASSERT_TRUE(BuildPackArchive(files, &archive));
    t.Put(relative, archive);
}

// LoadFile's result as text, "<none>" when it fails; checks the zero slack after the data.
std::string Load(const char* path, u32 slack)
{
    // Non-null, nonzero seeds, so the failure branch proves that LoadFile clears both outputs
    // rather than leaving them untouched.
    u8* data = reinterpret_cast<u8*>(1);
    u32 size = 1;
    if (!LoadFile(path, &data, &size)) {
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
        return "<none>";
    }
    // Reads past size on purpose: the check only holds if the buffer carries at least slack zero
    // bytes after the data.
    for (u32 i = 0; i < slack; ++i)
        EXPECT_EQ(data[size + i], 0) << path;
    std::string text(reinterpret_cast<char*>(data), size);
    MemFree(data);
    return text;
}

TEST(LoadFile, ArchiveBeforeLooseFile)
{
    TempFolder t;
    // CHIP/p00.mdt also exists as a loose file, so reading "archived" proves that the archive is
    // tried first.
    PutArchive(t, "CHIP.dat", {{"p00.mdt", Bytes("archived")}, {"p01.mdt", Bytes("second")}});
    t.Put("CHIP/p00.mdt", "loose");
    t.Put("CHIP/extra.tga", "loose extra");
    PutArchive(t, "EMPTY.dat", {});
    t.Put("EMPTY/a.txt", "loose a");
    // "title.tx" and "title.txt2" differ from "Title.txt" only by one character at the end, so a
    // match must cover the whole name, not just a prefix.
    PutArchive(t, "Text.dat",
               {{"title.tx", Bytes("short")}, {"title.txt2", Bytes("long")}, {"Menu.txt", Bytes("menu")}});
    // An archive with an empty stem is the one a path without any folder part looks in.
    PutArchive(t, ".dat", {{"root.txt", Bytes("at the root")}});
    // For "MDT\bg\bg_04.MDT" the folder path "MDT/bg" plus ".dat" names the archive, so nested
    // folders work as well.
    PutArchive(t, "MDT/bg.dat", {{"BG_04.mdt", Bytes("stage")}});

    // Archive entries come with 250 zero bytes after them, loose files with 128.
    struct Case {
        const char* path;
        const char* content;
        u32 slack;
    } cases[] = {
        {"CHIP\\p00.mdt", "archived", 250},      {"chip\\P01.MDT", "second", 250},  // archive name and entry name without case
        {"CHIP\\extra.tga", "loose extra", 128},                                    // not in the archive
        {"EMPTY\\a.txt", "loose a", 128},                                           // an archive without entries
        {"TEXT\\MENU.TXT", "menu", 250},         {"TEXT\\Title.txt", "<none>", 0},  // neither "title.tx" nor "title.txt2"
        {"root.txt", "at the root", 250},  // a path without folder looks in ".dat"
        {"MDT\\bg\\bg_04.MDT", "stage", 250},    {"CHIP\\missing.tga", "<none>", 0}, {"", "<none>", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.path, c.slack), c.content) << c.path;
}

TEST(LoadFile, EmptyFilesFail)
{
    TempFolder t;
    PutArchive(t, "A.dat", {{"zero.bin", {}}});
    // The archive entry exists but has zero length, so the call fails and the loose file is not
    // tried.
    t.Put("A/zero.bin", "loose");  // not tried: the archive's empty entry is the file
    t.Put("B/empty.bin", "");
    EXPECT_EQ(Load("A\\zero.bin", 0), "<none>");
    // An empty loose file fails just as an empty archive entry does.
    EXPECT_EQ(Load("B\\empty.bin", 0), "<none>");
    EXPECT_EQ(Load("B", 0), "<none>");  // a folder
}

// Hand-made archives "D.dat" with the data "hello" and the index written as given.
std::vector<u8> RawArchive(std::vector<PackEntry> entries, u32 count)
{
    // Layout: the data "hello" at offsets 0 to 4, then the index as raw PackEntry bytes from
    // offset 5, then the entry count as four bytes at the very end in host byte order.
    std::vector<u8> bytes = Bytes("hello");
    const u8* index = reinterpret_cast<const u8*>(entries.data());
    bytes.insert(bytes.end(), index, index + entries.size() * sizeof(PackEntry));
    // The count is passed separately from entries so that the tests can write a count that
    // disagrees with the index.
    const u8* c = reinterpret_cast<const u8*>(&count);
    bytes.insert(bytes.end(), c, c + 4);
    return bytes;
}

PackEntry Entry(const std::string& name, u64 offset, u32 size)
{
    // Zero-filled, so a short name ends in zeros; a name of exactly PACK_NAME_SIZE fills the field
    // with no terminator.
    PackEntry e{};
    std::memcpy(e.name, name.data(), std::min<size_t>(name.size(), PACK_NAME_SIZE));
    e.offset = offset;
    e.size = size;
    return e;
}

TEST(LoadFile, DamagedArchivesFallBackToTheLooseFile)
{
    struct Case {
        const char* what;
        std::vector<u8> archive;
        const char* content;
    } cases[] = {
        {"sound", RawArchive({Entry("a.txt", 0, 5)}, 1), "hello"},
        {"up to the index", RawArchive({Entry("a.txt", 1, 4)}, 1), "ello"},
        {"count beyond the file", RawArchive({Entry("a.txt", 0, 5)}, 2), "loose"},
        {"count of all bits", RawArchive({Entry("a.txt", 0, 5)}, 0xFFFFFFFFu), "loose"},
        {"offset past the data", RawArchive({Entry("a.txt", 6, 0)}, 1), "loose"},
        {"offset wrapping around", RawArchive({Entry("a.txt", ~0ull - 1, 5)}, 1), "loose"},
        {"size into the index", RawArchive({Entry("a.txt", 0, 6)}, 1), "loose"},
        {"size of all bits", RawArchive({Entry("a.txt", 0, 0xFFFFFFFFu)}, 1), "loose"},
        {"shorter than a count", Bytes("ab"), "loose"},
        {"nothing", {}, "loose"},
        {"zero-size entry", RawArchive({Entry("a.txt", 5, 0)}, 1), "<none>"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so no archive from an earlier case is left in place.
        TempFolder t;
        t.Put("D.dat", c.archive);
        t.Put("D/a.txt", "loose");
        EXPECT_EQ(Load("D\\a.txt", 0), c.content) << c.what;
    }
}

TEST(PackArchive, NamesFillingTheWholeField)
{
    TempFolder t;
    std::string full(PACK_NAME_SIZE, 'x');
    t.Put("D.dat", RawArchive({Entry("a.txt", 0, 1), Entry(full, 1, 4)}, 2));
    PackArchive* archive = OpenPackArchive("D.dat");
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(archive->count, 2);
    // The last entry's name fills all PACK_NAME_SIZE bytes; it matches only the exact full name,
    // not one character more or one less.
    EXPECT_EQ(FindPackEntry(archive, full.c_str()), 1);  // the name ends with the field
    EXPECT_EQ(FindPackEntry(archive, (full + "x").c_str()), -1);
    EXPECT_EQ(FindPackEntry(archive, full.substr(1).c_str()), -1);
    // Lookup ignores letter case but still needs the whole name: "a.tx" misses.
    EXPECT_EQ(FindPackEntry(archive, "A.TXT"), 0);
    EXPECT_EQ(FindPackEntry(archive, "a.tx"), -1);
    ClosePackArchive(archive);

    // Paths too long for the reader's buffer are refused with null.
    EXPECT_EQ(OpenPackArchive(std::string(260, 'p').c_str()), nullptr);  // a path that does not fit
    // A null archive is accepted by both the lookup and the close.
    EXPECT_EQ(FindPackEntry(nullptr, "a.txt"), -1);
    ClosePackArchive(nullptr);
}

TEST(PackWriter, RefusesNamesTheReaderCannotFind)
{
    std::vector<u8> out;
    std::string error;
    const char* bad[] = {"", "dir\\a.txt", "dir/a.txt"};
    for (const char* name : bad)
        EXPECT_FALSE(BuildPackArchive({{name, {}}}, &out, &error)) << name;
    // A name of PACK_NAME_SIZE characters is refused, while one of PACK_NAME_SIZE - 1 is accepted
    // at the end of this test.
    EXPECT_FALSE(BuildPackArchive({{std::string(PACK_NAME_SIZE, 'n'), {}}}, &out, &error));
    // Two names that differ only in case would collide in the case-blind lookup, and the error
    // text says so.
    EXPECT_FALSE(BuildPackArchive({{"Same.txt", {}}, {"same.TXT", {}}}, &out, &error));
    EXPECT_NE(error.find("case"), std::string::npos);
    EXPECT_TRUE(BuildPackArchive({{std::string(PACK_NAME_SIZE - 1, 'n'), {}}}, &out, &error));
}

TEST(PackWriter, SortsTheIndexForTheLookup)
{
    // Names around the folded letters: "_" lies between "Z" and "a" only without folding.
    std::vector<PackFile> files;
    const char* names[] = {"b_.txt", "BA.txt", "b.txt", "a", "A0", "_z", "\x83\x5c.txt", "~", "bZ.txt", "B"};
    for (const char* name : names)
        files.push_back({name, Bytes(std::string("data of ") + name)});
    TempFolder t;
    PutArchive(t, "S.dat", files);
    // Every name must be found again, which only holds if the index order written matches the
    // order the lookup compares with, letters folded.
    for (const char* name : names)
        EXPECT_EQ(Load(("S\\" + std::string(name)).c_str(), 250), std::string("data of ") + name);
}

TEST(Descramble, UndoesTheScrambler)
{
    std::mt19937 random(7);
    for (size_t size : {1u, 2u, 3u, 4u, 5u, 6u, 29u, 30u, 31u, 149u, 150u, 151u, 1000u}) {
        // Eight extra bytes past size, so the final comparison shows that nothing beyond size is
        // written.
        std::vector<u8> plain(size + 8);
        for (u8& b : plain)
            b = static_cast<u8>(random());
        // Keeps the first byte below 0x80, since ScrambleData refuses some inputs whose first byte
        // has the top bit set, as the 0x80 case shows.
        plain[0] &= 0x7F;
        std::vector<u8> data = plain;
        ASSERT_TRUE(ScrambleData(data.data(), size));
        EXPECT_GE(data[0], 0x80);
        // A return of 1 means the data was recognised as scrambled and restored in place.
        EXPECT_EQ(DescrambleData(data.data(), static_cast<u32>(size)), 1u);
        EXPECT_EQ(data, plain) << size;  // the bytes after size are untouched
    }
}

TEST(Descramble, KeyPositionsAndPlainFiles)
{
    // Zeros scrambled are the key bytes at (i mod 6) + ((i div 5) mod 5).
    const int keyIndex[] = {0, 1, 2, 3, 4, 6, 1, 2, 3, 4, 6, 7, 2, 3, 4, 6, 7, 8, 3, 4, 6, 7, 8, 9, 4, 1, 2, 3, 4, 5};
    std::vector<u8> data;
    for (int k : keyIndex)
        data.push_back(SCRAMBLE_KEY[k]);
    EXPECT_EQ(DescrambleData(data.data(), static_cast<u32>(data.size())), 1u);
    EXPECT_EQ(data, std::vector<u8>(data.size(), 0));

    std::vector<u8> plain = {0x7F, 0x80, 0xFF, 0x00};
    std::vector<u8> copy = plain;
    // A first byte of 0x7F reads as plain, so the call returns 0 and leaves the bytes as they
    // were.
    EXPECT_EQ(DescrambleData(copy.data(), 4), 0u);
    EXPECT_EQ(copy, plain);
    // Zero size and null data both read as plain.
    EXPECT_EQ(DescrambleData(copy.data(), 0), 0u);
    EXPECT_EQ(DescrambleData(nullptr, 4), 0u);

    u8 high = 0x80;
    EXPECT_FALSE(ScrambleData(&high, 1));  // would read back as plain
    EXPECT_EQ(high, 0x80);
    EXPECT_FALSE(ScrambleData(&high, 0));
}

TEST(Descramble, ScrambledFileFromAnArchive)
{
    std::vector<u8> plain = Bytes("xof 0302txt 0032 a model that was scrambled");
    std::vector<u8> scrambled = plain;
    ASSERT_TRUE(ScrambleData(scrambled.data(), scrambled.size()));
    TempFolder t;
    PutArchive(t, "MDT.dat", {{"m.mdt", scrambled}});
    u8* data = nullptr;
    u32 size = 0;
    // LoadFile hands back the stored bytes; the caller must descramble them itself, as the next
    // line does.
    ASSERT_EQ(LoadFile("MDT\\m.mdt", &data, &size), 1);
    EXPECT_EQ(DescrambleData(data, size), 1u);
    EXPECT_EQ(std::vector<u8>(data, data + size), plain);
    MemFree(data);
}

TEST(PlainFiles, WriteReadAndExist)
{
    TempFolder t;
    t.MakeFolder("save");
    EXPECT_EQ(WriteWholeFile("save\\out.bin", "0123456789", 10), 10u);
    EXPECT_EQ(ReadBytes(t.Linux("save/out.bin")), Bytes("0123456789"));
    // The path resolves without regard to case onto the existing save/out.bin, and the old ten
    // bytes are replaced by three rather than overlaid.
    EXPECT_EQ(WriteWholeFile("SAVE\\OUT.BIN", "abc", 3), 3u);  // replaces the same file, shorter
    EXPECT_EQ(ReadBytes(t.Linux("save/out.bin")), Bytes("abc"));
    // Writing fails with 0 when the folder is missing, and also when the target is a folder.
    EXPECT_EQ(WriteWholeFile("missing\\out.bin", "abc", 3), 0u);
    EXPECT_EQ(WriteWholeFile("save", "abc", 3), 0u);  // a folder is not replaced
    EXPECT_EQ(FileExists("missing"), 0u);
    size_t files = 0;
    // Only one regular file may remain, so a write must leave no extra file behind in the folder.
    for (const auto& e : std::filesystem::directory_iterator(t.path + "/save"))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);  // no temporary file left behind

    char buffer[16] = {};
    EXPECT_EQ(ReadFileUpTo("save\\out.bin", buffer, sizeof buffer), 3u);
    EXPECT_STREQ(buffer, "abc");
    std::memset(buffer, 0, sizeof buffer);
    // A count of 2 caps the read at two bytes; the zero after them comes from the memset, not from
    // ReadFileUpTo.
    EXPECT_EQ(ReadFileUpTo("save\\out.bin", buffer, 2), 2u);
    EXPECT_STREQ(buffer, "ab");
    t.Put("empty", "");
    EXPECT_EQ(ReadFileUpTo("empty", buffer, 16), 0u);
    EXPECT_EQ(ReadFileUpTo("nothing", buffer, 16), 0u);
    EXPECT_EQ(ReadFileUpTo("save", buffer, 16), 0u);

    // FileExists returns 0 for nothing, 1 for a file and 2 for a folder, resolving the path
    // without regard to case.
    EXPECT_EQ(FileExists("nothing"), 0u);
    EXPECT_EQ(FileExists("Save\\Out.bin"), 1u);
    EXPECT_EQ(FileExists("SAVE"), 2u);
}

TEST(PlainFiles, SizesAndOffsetsBeyondFourGigabytes)
{
    TempFolder t;
    const u64 MiB = 1u << 20;
    const u64 offsets[] = {0, MiB, MiB + 1, 3ull << 30, (4ull << 30) + 5};
    std::string big = t.Linux("big.bin");
    // Marks are written at far offsets only, so the file reaches past 4 GiB while taking little
    // disk space.
    int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0644);  // sparse: only the marks take room
    ASSERT_GE(fd, 0);
    for (u8 i = 0; i < std::size(offsets); ++i) {
        u8 mark = 0xA0 + i;
        ASSERT_EQ(pwrite(fd, &mark, 1, static_cast<off_t>(offsets[i])), 1);
    }
    close(fd);
    // The size is the last mark's offset plus one: 4 GiB + 5 + 1.
    EXPECT_EQ(GetFileSize64("big.bin"), (4ull << 30) + 6);
    for (u8 i = 0; i < std::size(offsets); ++i) {
        u8 mark[2] = {};
        EXPECT_EQ(ReadFileAt("big.bin", mark, offsets[i], 1), 1u);
        EXPECT_EQ(mark[0], 0xA0 + i) << offsets[i];
    }
    u8 tail[8];
    // Only offsets 4 GiB + 4 and 4 GiB + 5 exist, so 8 asked gives 2.
    EXPECT_EQ(ReadFileAt("big.bin", tail, (4ull << 30) + 4, 8), 2u);  // short at the end
    // An offset of ~0 must not wrap around to the start of the file; it reads nothing.
    EXPECT_EQ(ReadFileAt("big.bin", tail, ~0ull, 8), 0u);
    EXPECT_EQ(GetFileSize64("nothing"), 0u);
    EXPECT_EQ(ReadFileAt("nothing", tail, 0, 8), 0u);
}

TEST(GameDirectory, MovesIntoGameUnlessAlreadyThere)
{
    struct Case {
        const char* start;  // below the temporary folder
        const char* current;
    } cases[] = {
        {"x", "x/Game"}, {"x/Game", "x/Game"}, {"x/gAME", "x/gAME"}, {"x/Gamedata", "x/Gamedata"},
        {"y", "y"},  // no Game folder to enter
    };
    for (const Case& c : cases) {
        TempFolder t;
        t.MakeFolder("x/Game");
        t.MakeFolder("x/gAME");
        t.MakeFolder("x/Gamedata");
        t.MakeFolder("y");
        // The start path is relative to the TempFolder, which is the current directory at that
        // point.
        ASSERT_TRUE(plat::SetCurrentDirectory(c.start));
        SetGameDirectory();
        EXPECT_EQ(plat::ResolvePath("."), t.Linux(c.current)) << c.start;
    }
    // Even when no move happened, the recorded game directory names a Game folder below the start:
    // the last case leaves ".../y/Game".
    EXPECT_STREQ(g_GameDirectory + std::strlen(g_GameDirectory) - 7, "/y/Game");
}

}  // namespace
