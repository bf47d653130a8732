/*
 * Tests the font tool end to end: how two-byte codes map to cell indices, how a 32 x 32 coverage
 * map packs into a 512-byte cell, and what a rendered font holds. InkOf measures a cell through
 * CellPixel, counting pixels of 8 or more on the 0 to 15 scale. RenderedFont renders five codes
 * once, in SetUpTestSuite, into a static vector that all its tests share. The last test runs the
 * built tool as a child process and checks the file it writes, or does not write.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/fontgen/font_file.h"

namespace {

using fontgen::CellOfCode;
using fontgen::CellPixel;

TEST(FontLayout, CellsOfCodes)
{
    struct Case {
        u32 code;
        int cell;
    };
    // Each row pairs a code with its expected cell, for example 0x8140 at cell 0 and 0xFD62 at
    // 15329. The codes just past 0xFD62, or just outside the lead or trail byte ranges, expect -1.
    const Case cases[] = {
        {0x8140, 0},      {0x8260, 0x120}, {0x889F, 0x75F}, {0x9FFC, 0x1EBC}, {0xE040, 0x1EBF},
        {0xFCFC, 0x3B7B}, {0xFD62, 15329}, {0xFD63, -1},    {0x813F, -1},     {0xA040, -1},
        {0xE03F, -1},     {0x0041, -1},    {0xFFFF, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellOfCode(c.code), c.cell) << std::hex << c.code;

    EXPECT_TRUE(fontgen::IsDoubleByteCode(0x8140));
    EXPECT_TRUE(fontgen::IsDoubleByteCode(0xFC4B));
    EXPECT_FALSE(fontgen::IsDoubleByteCode(0x817F));  // 0x7F is never a trail byte
    EXPECT_FALSE(fontgen::IsDoubleByteCode(0xA140));  // a half-width kana byte leads nothing
    EXPECT_FALSE(fontgen::IsDoubleByteCode(0x81FD));

    // AllCellCodes ends at 0xFCFC, although CellOfCode still maps codes up to 0xFD62.
    const std::vector<u32> all = fontgen::AllCellCodes();
    EXPECT_EQ(all.front(), 0x8140u);
    EXPECT_EQ(all.back(), 0xFCFCu);
}

TEST(FontLayout, LeftPixelInTheHighNibble)
{
    // Coverage is row-major, so pixel (x, y) sits at index y * 32 + x. The packed cell is 32 * 32
    // / 2 = 512 bytes, since each byte holds two 4-bit pixels.
    u8 coverage[32 * 32] = {};
    coverage[0] = 255;            // (0, 0)
    coverage[3] = 128;            // (3, 0): 128 of 255 is 8 of 15
    coverage[31 * 32 + 31] = 17;  // (31, 31)
    u8 cell[512];
    fontgen::PackCell(coverage, cell);
    // Pixels 2 and 3 share byte 1, so (3, 0) lands in its low nibble. 255 scales to 15 (0xF0 in
    // byte 0), and 17 of 255 scales to 1 of 15 in the low nibble of the last byte.
    EXPECT_EQ(cell[0], 0xF0);
    EXPECT_EQ(cell[1], 0x08);
    EXPECT_EQ(cell[511], 0x01);
    const std::vector<u8> font(cell, cell + 512);
    EXPECT_EQ(CellPixel(font, 0, 3, 0), 8);
    EXPECT_EQ(CellPixel(font, 0, 31, 31), 1);
}

// Ink (pixels of at least half coverage) of one cell, as a bounding box and counts.
struct Ink {
    // The box starts inverted, so the first inked pixel sets all four edges. A blank cell keeps
    // count 0 and this box.
    int left = 32, top = 32, right = -1, bottom = -1, count = 0;
};

// Scans the half-open window from (x0, y0) to (x1, y1); by default that is the whole cell.
Ink InkOf(const std::vector<u8>& font, int cell, int x0 = 0, int y0 = 0, int x1 = 32, int y1 = 32)
{
    Ink ink;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (CellPixel(font, cell, x, y) >= 8) {
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

struct RenderedFont : ::testing::Test {
    static void SetUpTestSuite()
    {
        std::string error;
        // The options are left at their defaults. 0xA0A0 has no cell, so only four codes can
        // produce ink.
        ASSERT_TRUE(fontgen::RenderFont({}, {0x8260, 0x889F, 0x8140, 0x8190, 0xA0A0}, &font, &error)) << error;
    }
    static std::vector<u8> font;
};
std::vector<u8> RenderedFont::font;

TEST_F(RenderedFont, OnlyTheAskedCellsHaveInk)
{
    ASSERT_EQ(font.size(), fontgen::kFontFileSize);
    for (u32 cell = 0; cell < fontgen::kCellCount; ++cell) {
        // 0x120 and 0x75F are the cells the layout table gives for 0x8260 and 0x889F. 0x50 is the
        // yen sign's cell. Cell 0, 0x8140's cell, must stay blank.
        const bool asked = cell == 0x120 || cell == 0x75F || cell == 0x50;
        if (!asked) {
            ASSERT_EQ(InkOf(font, cell).count, 0) << "cell " << cell;
        }
    }
    EXPECT_EQ(InkOf(font, 0).count, 0);  // the ideographic space
}

TEST_F(RenderedFont, FullWidthLetterA)
{
    // A 24-pixel em square centred in the cell: the letter stands inside it, apex near the
    // middle at the top, two legs apart at the bottom.
    const Ink a = InkOf(font, 0x120);
    ASSERT_GT(a.count, 20);
    EXPECT_GE(a.left, 4);
    EXPECT_LE(a.right, 27);
    EXPECT_GE(a.top, 4);
    EXPECT_LE(a.bottom, 27);
    // A one-row window on the topmost inked row: its centre must lie within 2.5 of column 15.5,
    // and it must be less than 6 pixels wide.
    const Ink apex = InkOf(font, 0x120, 0, a.top, 32, a.top + 1);
    EXPECT_NEAR((apex.left + apex.right) / 2.0, 15.5, 2.5);
    EXPECT_LT(apex.right - apex.left, 6);
    const Ink feet = InkOf(font, 0x120, 0, a.bottom, 32, a.bottom + 1);
    EXPECT_LT(feet.left, 12);
    EXPECT_GT(feet.right, 19);
    // Columns 14 to 17 of the bottom row are empty, so the legs stand apart.
    EXPECT_EQ(InkOf(font, 0x120, 14, a.bottom, 18, a.bottom + 1).count, 0);
}

TEST_F(RenderedFont, KanjiFillsTheEmSquare)
{
    // 亜 reaches into every quarter of the em square and nearly across it.
    const Ink kanji = InkOf(font, 0x75F);
    EXPECT_GE(kanji.left, 3);
    EXPECT_LE(kanji.right, 28);
    EXPECT_GT(kanji.right - kanji.left, 16);
    EXPECT_GT(kanji.bottom - kanji.top, 16);
    // Each 16 x 16 quarter must hold more than 5 inked pixels.
    for (int qy : {0, 16})
        for (int qx : {0, 16})
            EXPECT_GT(InkOf(font, 0x75F, qx, qy, qx + 16, qy + 16).count, 5) << qx << "," << qy;
    // The yen sign (0x8190) exists too; 0xA0A0 has no cell and is passed over.
    EXPECT_GT(InkOf(font, 0x50).count, 10);
}

TEST(FontTool, WritesTheWholeFile)
{
    char dir[] = "/tmp/fontgen_testXXXXXX";
    // mkdtemp fills the Xs in place, so dir then names the folder it created.
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string out = std::string(dir) + "/font.fnb";
    EXPECT_EQ(std::system((std::string(FONTGEN_PATH) + " " + out).c_str()), 0);
    struct stat st {};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(static_cast<size_t>(st.st_size), fontgen::kFontFileSize);

    // With a font path that does not exist, the tool must exit non-zero and write no file. Its
    // error output is thrown away.
    const std::string missing =
        std::string(FONTGEN_PATH) + " --font /nonexistent.ttf " + dir + "/other.fnb 2>/dev/null";
    EXPECT_NE(std::system(missing.c_str()), 0);
    EXPECT_NE(access((std::string(dir) + "/other.fnb").c_str(), F_OK), 0);
    unlink(out.c_str());
    rmdir(dir);
}

}  // namespace
