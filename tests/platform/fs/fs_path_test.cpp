#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/fs/fs.h"
#include "tests/core/temp_folder.h"

namespace {

struct MapCase {
    const char* engine;    // engine path, Shift-JIS
    const char* expected;  // Linux path below the folder
};

TEST(FsPaths, MapsSeparatorsNamesAndCase)
{
    TempFolder t;
    t.Put("CHIP/p00.MDT", "x");
    t.Put("dir/ソ.txt", "x");
    t.Put("表/a.txt", "x");
    t.Put("Mixed/日本語/Ab.tga", "x");
    t.Put("two/a.txt", "lower");
    t.Put("two/A.TXT", "upper");
    const MapCase cases[] = {
        {"CHIP\\p00.MDT", "CHIP/p00.MDT"},
        {"chip\\P00.mdt", "CHIP/p00.MDT"},    // every component matched without case
        {"CHIP/p00.MDT", "CHIP/p00.MDT"},     // "/" separates as well
        {"dir\\\x83\x5c.txt", "dir/ソ.txt"},  // 0x5C as a trail byte is part of the name
        {"\x95\x5c\\a.txt", "表/a.txt"},      // ... also in a folder name
        {"mixed\\\x93\xfa\x96\x7b\x8c\xea\\aB.TGA", "Mixed/日本語/Ab.tga"},
        {"two\\a.txt", "two/a.txt"},  // an exact name wins over a case match
        {"two\\A.TXT", "two/A.TXT"},
        {"two\\A.txt", "two/A.TXT"},  // of several matches the smallest by bytes
        {".\\CHIP\\..\\chip\\.\\p00.mdt", "CHIP/p00.MDT"},
        {"New\\\x83\x5c\\File.TXT", "New/ソ/File.TXT"},  // missing: converted, kept as written
    };
    for (const MapCase& c : cases)
        EXPECT_EQ(plat::ResolvePath(c.engine), t.Linux(c.expected)) << c.expected;
    EXPECT_EQ(plat::ResolvePath(""), "");
}

TEST(FsPaths, AbsolutePathsPassThrough)
{
    TempFolder t;
    t.Put("日本/é.txt", "x");  // UTF-8 names, one of them without a CP932 form
    std::string absolute = t.Linux("日本/é.txt");
    EXPECT_EQ(plat::ResolvePath(absolute.c_str()), absolute);
    EXPECT_EQ(plat::GetFileKind(absolute.c_str()), plat::FILE_KIND_FILE);
    EXPECT_EQ(plat::ResolvePath("/"), "/");
    EXPECT_EQ(plat::ResolvePath("\\..\\"), "/");
}

TEST(FsPaths, CurrentFolderIsTheLayersOwn)
{
    TempFolder t;
    t.Put("日本/é/a.txt", "x");
    char before[4096];
    ASSERT_TRUE(getcwd(before, sizeof before));

    ASSERT_TRUE(plat::SetCurrentDirectory("\x93\xfa\x96\x7b"));
    // The engine form is CP932 where it can be, raw UTF-8 where not; both map back.
    std::string engine = plat::GetCurrentDirectory();
    EXPECT_EQ(engine.substr(engine.size() - 5), "/\x93\xfa\x96\x7b");
    ASSERT_TRUE(plat::SetCurrentDirectory("\xC3\xA9"));
    engine = plat::GetCurrentDirectory();
    EXPECT_EQ(engine.substr(engine.size() - 7), "\x93\xfa\x96\x7b/\xC3\xA9");
    EXPECT_EQ(plat::ResolvePath((engine + "\\A.TXT").c_str()), t.Linux("日本/é/a.txt"));
    EXPECT_EQ(plat::GetFileKind("a.txt"), plat::FILE_KIND_FILE);

    // Only existing folders become current.
    EXPECT_FALSE(plat::SetCurrentDirectory("a.txt"));
    EXPECT_FALSE(plat::SetCurrentDirectory("missing"));
    EXPECT_FALSE(plat::SetCurrentDirectory(""));
    EXPECT_EQ(plat::GetCurrentDirectory(), engine);

    char after[4096];
    ASSERT_TRUE(getcwd(after, sizeof after));
    EXPECT_STREQ(before, after);  // the process's own folder never moves
}

}  // namespace
