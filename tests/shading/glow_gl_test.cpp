// The glow on the GL backend: a bright square blooms past its edge and throws star
// streaks along the diagonals; the glow adds nothing while it is switched off.
#include <algorithm>
#include <array>

#include "shading/glow.h"
#include "tests/shading/effects_gl_fixture.h"

namespace {

constexpr i32 LEFT = 140, TOP = 100, RIGHT = 180, BOTTOM = 140;  // the bright square

class GlowGlTest : public EffectsGlTest {
protected:
    // The scene (a white square on dark grey), the bright pass (the square alone), the glow.
    plat::Pixels DrawGlow(const char* name)
    {
        Fill(0xFF101010);
        Fill(0xFFFFFFFF, LEFT, TOP, RIGHT, BOTTOM);
        BeginSceneOnce();
        if (CaptureHdrScene(0) == 1) {
            Fill(0xFFFFFFFF, LEFT, TOP, RIGHT, BOTTOM);
            CaptureHdrScene(1);
        }
        RenderHdrPostProcess();
        EndSceneOnce();
        return Save(name);
    }
};

TEST_F(GlowGlTest, BrightSquareBloomsPastItsEdgeAndThrowsDiagonalStreaks)
{
    const plat::Pixels p = DrawGlow("glow");
    EXPECT_EQ(p.at(160, 120) & 0xFFFFFF, 0xFFFFFFu) << "the square itself";
    // Past each edge the glow lifts the background, less the further out.
    for (auto [x, y, dx, dy] :
         {std::array{RIGHT, 120, 1, 0}, {LEFT - 1, 120, -1, 0}, {160, BOTTOM, 0, 1}, {160, TOP - 1, 0, -1}}) {
        const int near = Red(p.at(x + 6 * dx, y + 6 * dy)), mid = Red(p.at(x + 30 * dx, y + 30 * dy));
        EXPECT_GE(near, 0x30) << x << " " << y;
        EXPECT_GT(near, mid) << x << " " << y;
        EXPECT_GT(mid, 0x10) << x << " " << y;
    }
    // 80 pixels out from a corner along the diagonal is brighter than 80 pixels out from
    // an edge along the axis, although the square lies further away: the star.
    const int d = 57;  // 80 / sqrt 2
    const std::pair<int, int> diagonal[] = {
        {RIGHT + d, BOTTOM + d}, {LEFT - 1 - d, BOTTOM + d}, {RIGHT + d, TOP - 1 - d}, {LEFT - 1 - d, TOP - 1 - d}};
    const std::pair<int, int> axis[] = {{RIGHT + 80, 120}, {LEFT - 81, 120}, {160, BOTTOM + 80}, {160, TOP - 81}};
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(Red(p.at(diagonal[i].first, diagonal[i].second)), Red(p.at(axis[i].first, axis[i].second)) + 12)
            << "streak " << i;
}

// The frame becomes the frame as drawn plus the composed glow (left in work texture 1),
// each channel saturated, to the last bit: whether the glow is added onto a single-sample
// frame or a multisampled one is composed from its copy.
TEST_F(GlowGlTest, FrameBecomesTheDrawnFramePlusTheComposedGlowSaturated)
{
    constexpr D3DCOLOR BACKGROUND = 0xFF101010, WARM = 0xFFE08020;  // WARM's red saturates
    for (u32 sampleCount : {0u, 4u}) {
        SCOPED_TRACE(sampleCount);
        Reopen(sampleCount);
        Fill(BACKGROUND);
        Fill(WARM, 200, 60, 300, 200);
        Fill(0xFFFFFFFF, LEFT, TOP, RIGHT, BOTTOM);
        const plat::Pixels drawn = ReadBackBuffer();
        BeginSceneOnce();
        ASSERT_EQ(CaptureHdrScene(0), 1);
        Fill(0xFFFFFFFF, LEFT, TOP, RIGHT, BOTTOM);
        CaptureHdrScene(1);
        RenderHdrPostProcess();
        EndSceneOnce();
        const plat::Pixels frame = ReadBackBuffer(), glow = Read(g_ScreenWorkSurface1);
        ASSERT_EQ(frame.argb.size(), drawn.argb.size());
        ASSERT_EQ(glow.argb.size(), drawn.argb.size());
        int wrong = 0, saturated = 0;
        for (size_t i = 0; i < frame.argb.size(); ++i)
            for (int shift : {0, 8, 16}) {
                const u32 sum = ((drawn.argb[i] >> shift) & 0xFF) + ((glow.argb[i] >> shift) & 0xFF);
                saturated += sum > 0xFF;
                wrong += ((frame.argb[i] >> shift) & 0xFF) != std::min(sum, 0xFFu);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(saturated, 1000) << "the warm block's red runs over";
        EXPECT_GT(Red(glow.at(RIGHT + 6, 120)), 0x20) << "the glow reaches past the square";
    }
}

TEST_F(GlowGlTest, SwitchedOffTheFrameStaysAsDrawn)
{
    g_HdrOn = 0;
    const plat::Pixels p = DrawGlow("glow_off");
    EXPECT_EQ(Red(p.at(RIGHT + 6, 120)), 0x10);
    EXPECT_EQ(Red(p.at(RIGHT + 21, BOTTOM + 21)), 0x10);
    EXPECT_EQ(p.at(160, 120) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
