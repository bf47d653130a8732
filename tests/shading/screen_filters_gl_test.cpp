// The script's screen filters on the GL backend: each filter's effect on a known colour,
// through the order ApplyScreenFilters serves the GameState's filter bits in.
#include <cstdlib>

#include "core/game_state.h"
#include "shading/screen_filters.h"
#include "tests/shading/effects_gl_fixture.h"

namespace {

constexpr D3DCOLOR SOURCE = 0xFF406080;  // red 64, green 96, blue 128

struct FilterCase {
    const char* name;
    u32 mask;
    // These are copied into the game state's brightFilterLevel, brightOverlayLevel and
    // gammaFilterLevel. A case sets only the ones its mask turns on.
    i32 brightFilter, brightOverlay, gamma;
    u32 colour;
    // The case colour and mode go into colorFilterColor and colorFilterMode; the cases use modes
    // 0, 1 and 2.
    i32 colourMode;
    bool stripes;  // one-pixel black and white columns instead of the source colour
    // This is the expected colour at each checked spot, allowed to be 3 off per channel. For
    // example, colour_added expects red 64 + 128 = 192 with green and blue unchanged, and
    // colour_veil expects 64 + (255 - 64) / 2 ≈ 160, 96 / 2 = 48 and 128 / 2 = 64.
    int red, green, blue;
};

// Expected colours worked out from the blend of each pass over (64, 96, 128).
const FilterCase CASES[] = {
    {"chroma", SCREEN_FILTER_CHROMA, 0, 0, 0, 0, 0, false, 86, 77, 53},
    {"opposite", SCREEN_FILTER_OPPOSITE, 0, 0, 0, 0, 0, false, 191, 159, 127},
    {"bright_up", SCREEN_FILTER_BRIGHT, 100, 0, 0, 0, 0, false, 123, 174, 225},
    {"bright_down", SCREEN_FILTER_BRIGHT, -40, 0, 0, 0, 0, false, 47, 71, 95},
    {"bright_veil", SCREEN_FILTER_BRIGHT, 0, 50, 0, 0, 0, false, 112, 136, 160},
    {"bright_beyond_range", SCREEN_FILTER_BRIGHT, 150, 0, 0, 0, 0, false, 123, 174, 225},
    {"gamma_up", SCREEN_FILTER_GAMMA, 0, 0, 50, 0, 0, false, 128, 160, 192},
    {"gamma_down", SCREEN_FILTER_GAMMA, 0, 0, -50, 0, 0, false, 64, 96, 128},
    {"gamma_zero", SCREEN_FILTER_GAMMA, 0, 0, 0, 0, 0, false, 64, 96, 128},
    {"colour_effect", SCREEN_FILTER_COLOR, 0, 0, 0, 0x80FF0000, 2, false, 160, 48, 64},
    {"colour_veil", SCREEN_FILTER_COLOR, 0, 0, 0, 0x80FF0000, 0, false, 160, 48, 64},
    {"colour_added", SCREEN_FILTER_COLOR, 0, 0, 0, 0x80FF0000, 1, false, 192, 96, 128},
    {"blur", SCREEN_FILTER_BLUR, 0, 0, 0, 0, 0, true, 128, 128, 128},
    {"range_only", SCREEN_FILTER_RANGE, 0, 0, 0, 0, 0, false, 64, 96, 128},
};

class ScreenFilterGlTest : public EffectsGlTest, public ::testing::WithParamInterface<FilterCase> {
protected:
    void SetUp() override
    {
        EffectsGlTest::SetUp();
        saved_ = g_GameState;
        // g_LightLevel is kept beside the game state and put back in TearDown, so a filter run
        // cannot carry its light level into later tests.
        savedLight_ = g_LightLevel;
    }
    void TearDown() override
    {
        g_GameState = saved_;
        g_LightLevel = savedLight_;
        EffectsGlTest::TearDown();
    }

private:
    GameState saved_{};
    f32 savedLight_ = 1.0f;
};

TEST_P(ScreenFilterGlTest, FilterTurnsTheKnownColourIntoTheExpectedOne)
{
    const FilterCase& c = GetParam();
    // For the blur case every even column is turned white over black. Blurring 50 percent each way
    // should average the stripes to the mid grey of 128 that the case expects.
    if (c.stripes) {
        Fill(0xFF000000);
        for (i32 x = 0; x < static_cast<i32>(W); x += 2)
            Fill(0xFFFFFFFF, x, 0, x + 1, H);
    } else {
        Fill(SOURCE);
    }
    g_GameState.screenFilterMask = c.mask;
    g_GameState.brightFilterLevel = c.brightFilter;
    g_GameState.brightOverlayLevel = c.brightOverlay;
    g_GameState.gammaFilterLevel = c.gamma;
    g_GameState.colorFilterColor = c.colour;
    g_GameState.colorFilterMode = c.colourMode;
    // The blur percentages are set for every case, but only the blur case turns the blur bit on in
    // its mask.
    g_GameState.blurPercentX = 50;
    g_GameState.blurPercentY = 50;
    ApplyScreenFilters();
    // ApplyScreenFilters must close any scene it opens before it returns.
    EXPECT_EQ(g_InScene, 0) << "no scene left open";
    const plat::Pixels p = Save(c.name);
    // The centre and two spots 3 pixels in from opposite corners are checked, so a pass that does
    // not cover the whole screen fails.
    for (auto [x, y] : {std::pair{W / 2, H / 2}, {3u, 3u}, {W - 3, H - 3}}) {
        const u32 got = p.at(x, y);
        EXPECT_NEAR(Red(got), c.red, 3) << x << " " << y;
        EXPECT_NEAR(Green(got), c.green, 3) << x << " " << y;
        EXPECT_NEAR(Blue(got), c.blue, 3) << x << " " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, ScreenFilterGlTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
