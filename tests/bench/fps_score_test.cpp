#include <gtest/gtest.h>

#include <cstring>

#include "bench/fps_counter.h"

TEST(FpsCounter, ReportsEverySecondOfWallTime)
{
    FpsCounter counter{};
    EXPECT_EQ(AdvanceFpsCounter(counter, 5000), 1);  // the program's first frame reports at once
    EXPECT_STREQ(g_FpsText, "1");
    for (u32 t = 5010; t < 6000; t += 10)
        EXPECT_EQ(AdvanceFpsCounter(counter, t), -1);
    EXPECT_EQ(AdvanceFpsCounter(counter, 6000), 100);
    EXPECT_STREQ(g_FpsText, "100");
    EXPECT_EQ(AdvanceFpsCounter(counter, 6999), -1);
    EXPECT_EQ(AdvanceFpsCounter(counter, 7000), 2);
}

TEST(FpsCounter, AWaitIsNeverLeftOut)
{
    FpsCounter counter{};
    AdvanceFpsCounter(counter, 1000);
    AdvanceFpsCounter(counter, 1500);
    // Ten seconds of loading or of a prompt: the next frame reports the two frames since the
    // last report, over the whole wait.
    EXPECT_EQ(AdvanceFpsCounter(counter, 11500), 2);
    EXPECT_STREQ(g_FpsText, "2");
}

TEST(FpsCounter, ClockWrapsAround)
{
    FpsCounter counter{};
    EXPECT_EQ(AdvanceFpsCounter(counter, 0xFFFFFF00u), 1);
    EXPECT_EQ(AdvanceFpsCounter(counter, 0xFFFFFFF0u), -1);
    EXPECT_EQ(AdvanceFpsCounter(counter, 0x00000200u), -1);
    EXPECT_EQ(AdvanceFpsCounter(counter, 0x000002E8u), 3);  // exactly 1000 ms after the last report
}

TEST(FpsScore, EachReportFoldsIn)
{
    f32 score = 1.0f;
    for (i32 count : {60, 60, 30})
        score = FoldScore(score, count);
    EXPECT_FLOAT_EQ(score, ((((1.0f + 60) / 2 + 60) / 2) + 30) / 2);
}

TEST(FpsReadout, DigitCellsAndPlaces)
{
    struct Case {
        i32 digit;
        CellRect cell;
    };
    for (const Case& c : {Case{0, {0, 0, 51, 51}}, Case{4, {204, 0, 255, 51}}, Case{5, {0, 51, 51, 102}},
                          Case{9, {204, 51, 255, 102}}}) {
        const CellRect r = FpsDigitCell(c.digit);
        EXPECT_EQ(r.left, c.cell.left) << c.digit;
        EXPECT_EQ(r.top, c.cell.top) << c.digit;
        EXPECT_EQ(r.right, c.cell.right) << c.digit;
        EXPECT_EQ(r.bottom, c.cell.bottom) << c.digit;
    }
    // A count of 120: three cells 45 pixels apart, right of the 102-pixel label.
    const i32 lefts[3] = {102, 147, 192};
    for (i32 k = 0; k < 3; ++k) {
        const CellRect r = FpsReadoutDigitRect(k);
        EXPECT_EQ(r.left, lefts[k]);
        EXPECT_EQ(r.right - r.left, 51);
        EXPECT_EQ(r.top, 71);
        EXPECT_EQ(r.bottom, 122);
    }
}
