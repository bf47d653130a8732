/*
 * Tests GetOpenFileName against the fake toolkit reached through kit(). Each test first sets the
 * result and the UTF-8 path the fake chooser will hand back, then calls through Choose. It then
 * checks two things: the Shift-JIS path written into the caller's buffer, and what the fake
 * recorded in lastChoice (filter name, split patterns, initial directory and title). The second
 * test walks through inputs that must fail, and each one must leave the buffer as an empty string.
 */
#include "platform/win/file_dialog.h"
#include "tests/platform/win/win_fixture.h"

#include <string>

using namespace plat;
using namespace wintest;

namespace {

// "音声ファイル(*.wav;*.ogg)" in Shift-JIS, then its patterns.
const char kMusicFilter[] = "\x89\xb9\x90\xba\x83\x74\x83\x40\x83\x43\x83\x8b(*.wav;*.ogg)\0*.WAV;*.ogg\0";
const char kImageFilter[] = "images\0*.BMP;*.tga;\0";

// The directory and title set here are the values the first test expects to find in
// kit().lastChoice; file and size are the caller's output buffer and its capacity.
bool Choose(const char* filter, char* file, u32 size)
{
    OpenFileName ofn{nullptr, filter, "/data/Game", "title", file, size};
    return GetOpenFileName(&ofn);
}

}  // namespace

TEST_F(WinTest, OpenFileDialogPassesTheFilterAndReturnsAShiftJisPath)
{
    kit().chooseResult = 1;
    // The three UTF-8 bytes of the character become two Shift-JIS bytes, so the expected result at
    // the check below is one byte shorter.
    kit().chosenUtf8 = "/home/u/\xE6\x9B\xB2.ogg";  // 曲
    char file[260];
    ASSERT_TRUE(Choose(kMusicFilter, file, sizeof file));
    EXPECT_STREQ(file, "/home/u/\x8b\xc8.ogg");
    EXPECT_EQ(kit().lastChoice.filterName,
              std::string("\x89\xb9\x90\xba\x83\x74\x83\x40\x83\x43\x83\x8b(*.wav;*.ogg)"));
    ASSERT_EQ(kit().lastChoice.patterns.size(), 2u);
    EXPECT_EQ(kit().lastChoice.patterns[0], "*.WAV");
    EXPECT_EQ(kit().lastChoice.patterns[1], "*.ogg");
    EXPECT_EQ(kit().lastChoice.initialDir, "/data/Game");
    EXPECT_EQ(kit().lastChoice.title, "title");

    ASSERT_TRUE(Choose(kImageFilter, file, sizeof file));
    EXPECT_EQ(kit().lastChoice.patterns.size(), 2u) << "the empty pattern after the last ';' is dropped";
}

TEST_F(WinTest, OpenFileDialogFailsWithAnEmptyPathWhenNothingUsableWasChosen)
{
    struct Case {
        int result;
        std::string path;
        u32 size;
    } cases[] = {
        {0, "/a.ogg", 260},                      // cancelled
        {1, "/home/\xF0\x9F\x8E\xB5.ogg", 260},  // no Shift-JIS form
        {1, std::string(300, 'a'), 260},         // longer than the buffer
        {1, "/abc", 4},                          // no room for the NUL
    };
    for (const Case& c : cases) {
        kit().chooseResult = c.result;
        kit().chosenUtf8 = c.path;
        // Pre-filling with "stale" shows that failure clears the buffer rather than leaving old
        // text. The array is 400 bytes so the 300-character case cannot overrun it, even though
        // the size passed in is only 260.
        char file[400] = "stale";
        EXPECT_FALSE(Choose(kMusicFilter, file, c.size)) << c.path;
        EXPECT_STREQ(file, "");
    }
    // With no output buffer and a size of 0, the call must fail whatever the fake chooser would
    // return.
    OpenFileName none{nullptr, kMusicFilter, nullptr, nullptr, nullptr, 0};
    EXPECT_FALSE(GetOpenFileName(&none));
}
