/*
 * Checks the layout-to-screen conversions at fixed back-buffer sizes. Each parameter row writes
 * its width and height into g_PresentParams, then compares the integer and float x forms, the y
 * form, ScaleY600 and ScaleX1280 with precomputed answers. The fixture saves and restores
 * g_PresentParams because the conversions read that global.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/graphics.h"
#include "render/layout.h"

namespace {

// One row holds the back-buffer size plus an input and its expected result for each conversion.
struct LayoutCase {
    u32 width, height;
    u32 x;  // LayoutToScreenX
    i32 screenX;
    f32 xf;  // LayoutToScreenXf
    f32 screenXf;
    f32 y;  // LayoutToScreenY
    f32 screenY;
    i32 y600;  // ScaleY600
    i32 scaledY600;
};

// Lets gtest name a failing row by its size instead of dumping its raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.width << " x " << c.height; }

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override { saved_ = g_PresentParams; }
    void TearDown() override { g_PresentParams = saved_; }
    D3DPRESENT_PARAMETERS saved_{};
};

TEST_P(LayoutTest, ConvertsToBackBufferPixels)
{
    const LayoutCase& c = GetParam();
    g_PresentParams.BackBufferWidth = c.width;
    g_PresentParams.BackBufferHeight = c.height;
    EXPECT_EQ(LayoutToScreenX(c.x), c.screenX);
    // Expected floats such as 938.453 are written to three places, so this check uses a tolerance
    // rather than exact equality.
    EXPECT_NEAR(LayoutToScreenXf(c.xf), c.screenXf, 0.005f);
    EXPECT_FLOAT_EQ(LayoutToScreenY(c.y), c.screenY);
    EXPECT_EQ(ScaleY600(c.y600), c.scaledY600);
    // ScaleX1280 maps 1280 to the full back-buffer width in every row, for example 1280 becomes
    // 1024 at 1024 x 640.
    EXPECT_FLOAT_EQ(ScaleX1280(1280.0f), static_cast<f32>(c.width));
}

// Worked row: at 1024 x 640 the scale is 640/600, so x 800 becomes 853.33, plus the 85.12 shift
// gives 938.453, and the integer form gives 853 + 85 = 938. At 640 x 480 a one-unit x or y600
// gives 0.8, which truncates to 0.
INSTANTIATE_TEST_SUITE_P(Sizes, LayoutTest,
                         ::testing::Values(
                             // 800 x 600: the identity.
                             LayoutCase{800, 600, 800, 800, 800.0f, 800.0f, 600.0f, 600.0f, 600, 600},
                             LayoutCase{800, 600, 1, 1, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1},
                             // 1024 x 768: height / 600 on both axes; the integer forms truncate.
                             LayoutCase{1024, 768, 800, 1024, 400.0f, 512.0f, 600.0f, 768.0f, 600, 768},
                             LayoutCase{1024, 768, 1, 1, 1.0f, 1.28f, 1.0f, 1.28f, 1, 1},
                             LayoutCase{1024, 768, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, -1, -1},  // towards zero
                             // 1024 x 640 is wide: x shifts right by 85.12 (85 in the integer form).
                             LayoutCase{1024, 640, 800, 938, 800.0f, 938.453f, 600.0f, 640.0f, 600, 640},
                             LayoutCase{1024, 640, 0, 85, 0.0f, 85.12f, 0.0f, 0.0f, 0, 0},
                             // Ratio 0.75: no shift.
                             LayoutCase{1280, 960, 800, 1280, 0.0f, 0.0f, 600.0f, 960.0f, 300, 480},
                             LayoutCase{640, 480, 1, 0, 800.0f, 640.0f, 600.0f, 480.0f, 1, 0}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             // Sizes repeat across rows, so the row index keeps each test name
                             // unique, for example "1024x768_2".
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_" +
                                    std::to_string(info.index);
                         });

TEST(LayoutWrap, NegativeLayoutXIsNotANegativePixel)
{
    const D3DPRESENT_PARAMETERS saved = g_PresentParams;
    g_PresentParams.BackBufferWidth = 800;
    g_PresentParams.BackBufferHeight = 600;
    // (600 x 0xFFFFFFF6) mod 2^32 / 600, unsigned all the way.
    EXPECT_EQ(LayoutToScreenX(static_cast<u32>(-10)), static_cast<i32>((600u * 0xFFFFFFF6u) / 600u));
    // The wrapped product divided by 600 lands far past the screen but stays positive, rather than
    // becoming -10 scaled.
    EXPECT_GT(LayoutToScreenX(static_cast<u32>(-10)), 0);
    g_PresentParams = saved;
}

}  // namespace
