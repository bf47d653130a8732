// Every screen effect that reads the frame back, over a multisampled back buffer at each
// level the setup offers: the picture is the one the plain back buffer gives, not the
// effect's working image over black.
#include <string>

#include "core/game_state.h"
#include "shading/glow.h"
#include "shading/screen_filters.h"
#include "shading/soft_filter.h"
#include "tests/shading/effects_gl_fixture.h"

namespace {

// A 40 by 40 pixel square near the middle of the 320 by 240 picture. Draw fills it white, and Glow
// clears the same rectangle white into its captured scene.
constexpr i32 LEFT = 140, TOP = 100, RIGHT = 180, BOTTOM = 140;  // a bright square on 320 x 240

struct EffectCase {
    const char* name;
    // Draw calls this after it has filled the picture and set linear sampling on stage 0, and
    // before EndSceneOnce and the read-back.
    void (*draw)();  // over the picture below
};

class MultisampleEffectGlTest : public EffectsGlTest,
                                public ::testing::WithParamInterface<std::tuple<EffectCase, u32>> {
protected:
    void SetUp() override
    {
        EffectsGlTest::SetUp();
        // The screen filter cases write g_GameState. This copy is put back in TearDown so a later
        // test starts with the state it had before.
        saved_ = g_GameState;
    }
    void TearDown() override
    {
        g_GameState = saved_;
        EffectsGlTest::TearDown();
    }

    // Dark grey with a white square and a black-and-white edge, then the effect.
    plat::Pixels Draw(const std::string& name)
    {
        Fill(0xFF202020);
        Fill(0xFFFFFFFF, LEFT, TOP, RIGHT, BOTTOM);
        Fill(0xFF000000, 0, 180, W / 2, H);
        Fill(0xFFFFFFFF, W / 2, 180, W, H);
        // Both runs use the same linear filtering, so the plain and the multisampled picture
        // differ only in the back buffer they were drawn on.
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        std::get<0>(GetParam()).draw();
        EndSceneOnce();
        return Save(name.c_str());
    }

private:
    GameState saved_{};
};

TEST_P(MultisampleEffectGlTest, PictureMatchesThePlainBackBuffers)
{
    // Each parameter pairs one effect from EFFECTS with a sample count of 2 or 4.
    const auto& [effect, samples] = GetParam();
    // The plain run comes first on the fixture's opened device. Reopen(samples) then opens it
    // again with that sample count for the second run, and both pictures are saved under names
    // that carry the count.
    const plat::Pixels plain = Draw(std::string("msaa0_") + effect.name);
    Reopen(samples);
    const plat::Pixels multisampled = Draw("msaa" + std::to_string(samples) + "_" + effect.name);
    // The two spots lie away from the square and the black-and-white edge: (10, 10) is on the dark
    // grey, and (20, 220) is in the black left half. A picture built from the effect's working
    // image over black would differ from the plain one here.
    EXPECT_NEAR(Red(multisampled.at(10, 10)), Red(plain.at(10, 10)), 2) << "the background";
    EXPECT_NEAR(Red(multisampled.at(20, 220)), Red(plain.at(20, 220)), 2) << "the black half";
    const PictureDifference d = Compare(plain, multisampled);
    // Over the whole picture the two may differ by less than 1 on average and by at most 24 at any
    // pixel.
    EXPECT_LT(d.mean, 1.0);
    EXPECT_LE(d.largest, 24);
}

void Glow()
{
    BeginSceneOnce();
    // The square is cleared white and the capture is closed with CaptureHdrScene(1) only when
    // CaptureHdrScene(0) returns 1. RenderHdrPostProcess runs either way.
    if (CaptureHdrScene(0) == 1) {
        const D3DRECT square{LEFT, TOP, RIGHT, BOTTOM};
        g_Device->Clear(1, &square, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        CaptureHdrScene(1);
    }
    RenderHdrPostProcess();
}

void SoftFilter(int mode)
{
    BeginSceneOnce();
    // The soft filter covers the whole 320 by 240 picture and must return 0.
    EXPECT_EQ(ApplySoftFilter(0, 0, 320, 240, mode), 0);
}

void ScreenFilters(u32 mask)
{
    // The mask picks which filters run. The values below are fixed for both filter cases: a
    // half-alpha red colour filter in mode 0, a bright level of 40 and a 50 percent blur each way.
    g_GameState.screenFilterMask = mask;
    g_GameState.colorFilterColor = 0x80FF0000;
    g_GameState.colorFilterMode = 0;
    g_GameState.brightFilterLevel = 40;
    g_GameState.blurPercentX = 50;
    g_GameState.blurPercentY = 50;
    ApplyScreenFilters();
}

const EffectCase EFFECTS[] = {
    {"glow", Glow},
    {"soft_filter", [] { SoftFilter(SOFT_FILTER_BLEND); }},
    {"soft_blur", [] { SoftFilter(SOFT_FILTER_BLUR); }},
    {"filter_blur_colour", [] { ScreenFilters(SCREEN_FILTER_BLUR | SCREEN_FILTER_COLOR); }},
    {"filter_chroma_bright", [] { ScreenFilters(SCREEN_FILTER_CHROMA | SCREEN_FILTER_BRIGHT); }},
};

// Five effects at two sample counts give ten tests, named for example glow_x2 and glow_x4.
INSTANTIATE_TEST_SUITE_P(Effects, MultisampleEffectGlTest,
                         ::testing::Combine(::testing::ValuesIn(EFFECTS), ::testing::Values(2u, 4u)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_x" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
