/*
 * These tests parse in-memory caption files through ParseSongCaptions. Parse copies each entry
 * into a plain Caption and frees the list, so cases compare ordinary vectors. The cases pin down
 * the time:text format, stable sorting by time, when a line is dropped, the 60-byte text cut and
 * the 20,480-byte read limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/song_captions.h"

namespace {

struct Caption {
    i32 time;
    std::string text;
    // Defaulted equality lets EXPECT_EQ compare whole caption vectors.
    bool operator==(const Caption&) const = default;
};

std::vector<Caption> Parse(const std::string& file)
{
    // Texts are copied into std::string before FreeSongCaptions, so nothing read from the list
    // outlives it.
    SongCaptions list = ParseSongCaptions(reinterpret_cast<const u8*>(file.data()), static_cast<u32>(file.size()));
    std::vector<Caption> out;
    for (i32 i = 0; i < list.count; ++i)
        out.push_back({list.entries[i].time, list.entries[i].text});
    // Every parse, empty or not, is freed once here.
    FreeSongCaptions(list);
    return out;
}

}  // namespace

TEST(SongCaptions, LinesOfTimeColonTextSortedByTime)
{
    struct Case {
        const char* name;
        std::string file;
        std::vector<Caption> want;
    };
    const std::string sjis = "\x82\xa0\x82\xa2";  // two double-byte characters
    const Case cases[] = {
        {"sorted", "300:b\r\n100:" + sjis + "\r\n", {{100, sjis}, {300, "b"}}},
        {"equal times keep file order", "5:first\r\n5:second\r\n1:x\r\n", {{1, "x"}, {5, "first"}, {5, "second"}}},
        {"last line without a line end", "1:a\r\n2:b", {{1, "a"}}},
        {"noise before the time and an empty text", "  t=0042 :\r\n", {{42, ""}}},
        {"colon search crosses lines", "7\r\n:text\r\n", {{7, "text"}}},
        {"no colon at all", "12\r\n", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.file), c.want) << c.name;
}

TEST(SongCaptions, TextCutAtSixtyBytes)
{
    // An 80-byte text: only its first 60 bytes are expected to survive.
    const std::string text(80, 'A');
    const auto got = Parse("9:" + text + "\r\n");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, text.substr(0, 60));
}

TEST(SongCaptions, LfOnlyFileGrowsPastTheCrLfCount)
{
    std::string file;
    // The times run downward from 1000 to 901 with bare LF line ends. All 100 lines must still be
    // read, and they come out sorted ascending.
    for (int i = 0; i < 100; ++i)
        file += std::to_string(1000 - i) + ":line\n";
    const auto got = Parse(file);
    ASSERT_EQ(got.size(), 100u);
    EXPECT_EQ(got.front().time, 901);
    EXPECT_EQ(got.back().time, 1000);
}

TEST(SongCaptions, OnlyTheFirst20480BytesCount)
{
    // 30,000 bytes of 20-byte lines: 1024 lines fill the first 20,480 bytes exactly.
    std::string file;
    // Each line is 5 digits + colon + 12 padded bytes + CRLF = 20 bytes, and 1024 × 20 = 20,480.
    for (int i = 0; file.size() < 30000; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%05d:%-12s\r\n", i, "text");
        file += line;
    }
    auto got = Parse(file);
    ASSERT_EQ(got.size(), 1024u);
    EXPECT_EQ(got.back().time, 1023);

    // A text running into the limit is cut there and is the last entry.
    file.insert(0, 8, ' ');
    got = Parse(file);
    ASSERT_EQ(got.size(), 1024u);
    EXPECT_EQ(got.back().time, 1023);
    EXPECT_EQ(got.back().text, "text  ");  // six of its twelve bytes lie within the limit
}
