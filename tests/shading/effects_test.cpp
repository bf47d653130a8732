// The glow's and the soft filter's sample tables, the RANGE light sweep, and what each
// screen effect does when a piece it needs is missing (recording device).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>

#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/graphics.h"
#include "core/settings.h"
#include "platform/fx/effect.h"
#include "platform/gfx/recording/recording_device.h"
#include "platform/win/fake/fake_backends.h"
#include "render/effects.h"
#include "render/frame_ops.h"
#include "render/render_targets.h"
#include "shading/glow.h"
#include "shading/screen_filters.h"
#include "shading/shading_params.h"
#include "shading/soft_filter.h"
#include "tests/platform/gfx/recording_fixture.h"
#include "tests/shading/source_effect.h"

namespace {

// The offsets come back in texture units for a 53 x 40 texture, so multiplying by 53 and 40 turns
// them into texel steps. Each tap's weight is then checked against its band of squared texel
// distance: the centre under 0.5, then near 1, 2 and 4, and none further than radius 2.
TEST(GlowSamples, GaussianTapsAreNormalisedAndSpacedByTexels)
{
    D3DXVECTOR2 offsets[13];
    D3DXVECTOR4 weights[13];
    GetSampleOffsetsGaussBlur5x5(53, 40, offsets, weights);
    f32 sum = 0;
    for (int i = 0; i < 13; ++i) {
        const f32 x = offsets[i].x * 53, y = offsets[i].y * 40;
        const f32 r2 = x * x + y * y;
        const f32 expected = r2 < 0.5f ? 0.18386f : r2 < 1.5f ? 0.11152f : r2 < 2.5f ? 0.06764f : 0.02488f;
        EXPECT_NEAR(weights[i].x, expected, 1e-5f) << x << " " << y;
        // The weight is checked in x and in w; the sum below uses x only.
        EXPECT_EQ(weights[i].w, weights[i].x);
        EXPECT_LE(r2, 4.001f);
        sum += weights[i].x;
    }
    // Across all 13 taps the x weights must add to one, within 1e-5.
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
}

TEST(SoftFilterSamples, WeightsFallOffAndTwiceTheirSumIsOne)
{
    f32 w[8];
    // The eight weights must fall steadily from 0.07134 to 0.04911, and their sum, taken once,
    // must be one half.
    ComputeSoftFilterWeights(w);
    const f32 expected[8] = {0.07134f, 0.07039f, 0.06854f, 0.06585f, 0.06243f, 0.05841f, 0.05392f, 0.04911f};
    f32 sum = 0;
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(w[i], expected[i], 1e-5f) << i;
        // Each weight is counted twice, so the eight together must total one.
        sum += 2 * w[i];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
}

// RANGE sweeps the light level by the frame time; the other filters need no device here.
struct RangeCase {
    // Used as the suffix of the generated test name.
    const char* name;
    f32 from, to, speed;
    int frames;  // of half a second each
    // Whether SCREEN_FILTER_RANGE is set in the game state's filter mask.
    bool bitSet;
    // The phase and light level expected after the frames have run.
    f32 phase, light;
};

class RangeSweepTest : public ::testing::TestWithParam<RangeCase> {
protected:
    void SetUp() override
    {
        // Only the game state is saved; the light level and frame delta are put back to fixed
        // values in TearDown.
        saved_ = g_GameState;
        g_FastForward = 0;
    }
    void TearDown() override
    {
        g_GameState = saved_;
        g_LightLevel = 1.0f;
        g_FrameDelta = 0;
    }
    GameState saved_{};
};

TEST_P(RangeSweepTest, LightLevelFollowsThePhase)
{
    const RangeCase& c = GetParam();
    // A zeroed game state, so that only the RANGE mask bit and the four range fields can steer
    // ApplyScreenFilters.
    g_GameState = {};
    g_GameState.screenFilterMask = c.bitSet ? SCREEN_FILTER_RANGE : 0;
    g_GameState.rangeLightFrom = c.from;
    g_GameState.rangeLightTo = c.to;
    g_GameState.rangeLightSpeed = c.speed;
    g_GameState.rangeLightPhase = 0.5f;
    // Starts away from both ends of the sweep, so the bit-clear case can show that the level is
    // left alone.
    g_LightLevel = 0.7f;
    g_FrameDelta = 0.5;
    for (int i = 0; i < c.frames; ++i)
        ApplyScreenFilters();
    EXPECT_FLOAT_EQ(g_GameState.rangeLightPhase, c.phase);
    EXPECT_FLOAT_EQ(g_LightLevel, c.light);
}

// Traced for halfway_on: one frame of 0.5 s at speed 0.5 moves the phase from 0.5 to 0.75. The
// light is then 1.0 + (0.2 - 1.0) × 0.75 = 0.4. After six frames the phase would be 2.0 but holds
// at 1, giving 0.2. With a negative speed it holds at 0, giving 1.0. With the bit clear the phase
// goes to 0 and 0.7 stays.
INSTANTIATE_TEST_SUITE_P(
    Sweeps, RangeSweepTest,
    ::testing::Values(RangeCase{"halfway_on", 1.0f, 0.2f, 0.5f, 1, true, 0.75f, 0.4f},
                      RangeCase{"reaches_the_end_and_holds", 1.0f, 0.2f, 0.5f, 6, true, 1.0f, 0.2f},
                      RangeCase{"negative_speed_holds_the_start", 1.0f, 0.2f, -0.5f, 6, true, 0.0f, 1.0f},
                      RangeCase{"bit_clear_resets_the_phase_only", 1.0f, 0.2f, 0.5f, 1, false, 0.0f, 0.7f}),
    [](const auto& info) { return std::string(info.param.name); });

// Every target and effect present on a recording device; each case takes one piece away.
class MissingPieceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSettings_ = g_SystemBlock;
        // The device takes its size from width_ and height_, so a test can change them between
        // TearDown and SetUp. It also fills g_D3D and g_PresentParams, which TearDown releases.
        g_Device = plat::CreateRecordingDevice(width_, height_, &g_D3D, &g_PresentParams);
        ASSERT_NE(g_Device, nullptr);
        g_SystemBlock.hdrOn = g_SystemBlock.softFilterOn = g_SystemBlock.depthOfFieldOn = 1;
        g_PostEffect = LoadSourceEffect(g_Device, "EF04.ef");
        g_FilterEffect = LoadSourceEffect(g_Device, "EF05.ef");
        ASSERT_NE(g_PostEffect, nullptr);
        ASSERT_NE(g_FilterEffect, nullptr);
        CreateRenderTargets();
        g_HdrOn = 1;
        // Non-zero, so that in the gamma case setting the level to 0 is the only thing taken away.
        g_GameState.gammaFilterLevel = 50;
    }
    void TearDown() override
    {
        EndSceneOnce();
        ReleaseRenderTargets();
        plat::SafeRelease(g_PostEffect);
        plat::SafeRelease(g_FilterEffect);
        plat::SafeRelease(g_Device);
        plat::SafeRelease(g_D3D);
        g_HdrOn = 0;
        // The game state is not saved in SetUp; it is zeroed here instead.
        g_GameState = {};
        g_SystemBlock = savedSettings_;
    }
    SystemBlock savedSettings_{};
    // The default back-buffer size; StarWeightsAndStepsForA53By40Bloom switches to 1024 x 768.
    u32 width_ = 64, height_ = 48;
};

// The lambda holds the global pointer by reference, not its value. It therefore releases whatever
// object the pointer holds when the case runs, after SetUp has made a new one, not the object
// present when the table was built.
template <class T>
std::function<void()> Drop(T*& object)
{
    return [&object] { plat::SafeRelease(object); };
}

// remove takes one piece away, run calls the effect and returns its result, and result is the
// value run must return.
struct MissingCase {
    const char* name;
    std::function<void()> remove;
    std::function<int()> run;
    int result;
};

TEST_F(MissingPieceTest, EffectDrawsNothingAndSaysSo)
{
    // RenderHdrPostProcess returns nothing, so it is wrapped to return 0 like the other runs.
    const auto glow = [] {
        RenderHdrPostProcess();
        return 0;
    };
    // Both soft filter cases expect -1; every other case expects 0. In every case the recorder
    // must gain no draw.
    const MissingCase cases[] = {
        {"glow switched off", [] { g_HdrOn = 0; }, [] { return CaptureHdrScene(0); }, 0},
        {"capture without the bright image's target", Drop(g_ScreenWorkSurface2), [] { return CaptureHdrScene(0); }, 0},
        {"glow without the frame copy", Drop(g_HdrSourceSurface), glow, 0},
        {"soft filter without the sharp copy", Drop(g_ScreenWorkTexture2),
         [] { return ApplySoftFilter(0, 0, 64, 48, SOFT_FILTER_BLEND); }, -1},
        {"soft filter without the post effect", Drop(g_PostEffect),
         [] { return ApplySoftFilter(0, 0, 64, 48, SOFT_FILTER_BLEND); }, -1},
        {"depth of field without the mask", Drop(g_DofMaskSurface), [] { return RenderDepthOfField(1); }, 0},
        {"depth of field without the sharp copy", Drop(g_DofSharpTexture), [] { return RenderDepthOfField(1); }, 0},
        {"filter without the filter effect", Drop(g_FilterEffect),
         [] { return DrawScreenFilter(0xFFFFFFFF, FILTER_TYPE_OPPOSITE); }, 0},
        {"filter without the frame copy", Drop(g_FilterSourceTexture),
         [] { return DrawScreenFilter(0xFFFFFFFF, FILTER_TYPE_OPPOSITE); }, 0},
        {"gamma at level 0", [] { g_GameState.gammaFilterLevel = 0; },
         [] { return DrawScreenFilter(0xFFFFFFFF, FILTER_TYPE_GAMMA); }, 0},
        {"blur without the frame copy", Drop(g_FilterSourceTexture), [] { return DrawScreenBlur(); }, 0},
        {"bright veil at level 0", [] { g_GameState.brightOverlayLevel = 0; },
         [] { return DrawScreenColorOverlay(0xFFFFFFFF, OVERLAY_TYPE_BRIGHT); }, 0},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture has already run SetUp, so TearDown comes first. This rebuilds every target
        // and effect, so no piece removed by an earlier case is still missing.
        TearDown();
        SetUp();
        c.remove();
        plat::Recorder* recorder = plat::GetRecorder(g_Device);
        // The draw count is taken just before the run, so any draw made by setup does not count
        // against the case.
        const size_t before = recorder->draws().size();
        EXPECT_EQ(c.run(), c.result);
        EXPECT_EQ(recorder->draws().size(), before) << "nothing drawn";
    }
}

TEST_F(MissingPieceTest, GlowChainSkipsWithoutAnyOfItsTargets)
{
    // The down-scale, bloom and star targets: the glow source is made, nothing is added.
    plat::Texture** textures[] = {&g_HdrDownScaleTexture, &g_HdrBloomTexture, &g_StarTextures[5]};
    for (plat::Texture** texture : textures) {
        TearDown();
        SetUp();
        // The texture is released through the pointer to the global, so the global itself loses
        // its texture for RenderHdrPostProcess.
        plat::SafeRelease(*texture);
        plat::Recorder* recorder = plat::GetRecorder(g_Device);
        const size_t before = recorder->draws().size();
        RenderHdrPostProcess();
        // Removing any one of the three leaves exactly one draw, the glow source.
        EXPECT_EQ(recorder->draws().size(), before + 1) << "only the glow source";
    }
    TearDown();
    SetUp();
    plat::Recorder* recorder = plat::GetRecorder(g_Device);
    const size_t before = recorder->draws().size();
    // With every target present, the full chain adds 1 + 1 + 1 + 16 + 1 + 1 + 1 = 22 draws.
    RenderHdrPostProcess();
    // Source, down-scale, Gaussian, 16 streak steps, merge, composite, sum.
    EXPECT_EQ(recorder->draws().size(), before + 22);
}

// The power keys: Z adds 0.01, X takes it away, the clamp to [-1.2, 5] runs pressed or not,
// and the glow source is sent power + 0.21. The keys are read once per captured frame.
TEST_F(MissingPieceTest, GlowPowerKeysStepClampAndActOncePerCapture)
{
    plat::fake::FakeWindowSystem* keys = plat::fake::InstallFakeBackends().system;
    struct Case {
        const char* name;
        f32 power;
        std::set<int> held;
        f32 after;
    };
    const Case cases[] = {
        {"Z", 0.8f, {'Z'}, 0.81f},
        {"X", 0.8f, {'X'}, 0.79f},
        {"both", 0.8f, {'Z', 'X'}, 0.8f},
        {"none", 0.8f, {}, 0.8f},
        {"Z at the top", 4.995f, {'Z'}, 5.0f},
        {"X at the bottom", -1.195f, {'X'}, -1.2f},
        {"too high from a script, no key", 9.0f, {}, 5.0f},
        {"too low, no key", -3.0f, {}, -1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_HdrPower = c.power;
        // The fake window system reports these keys as held. With both Z and X held, the two steps
        // cancel: 0.8 + 0.01 - 0.01 = 0.8.
        keys->keysDown = c.held;
        // The capture must succeed and leave the keys unread; only the following
        // RenderHdrPostProcess reads them.
        ASSERT_EQ(CaptureHdrScene(0), 1);
        EXPECT_EQ(g_HdrKeysPolled, 0);
        RenderHdrPostProcess();
        EXPECT_EQ(g_HdrKeysPolled, 1);
        // At the top, 4.995 + 0.01 = 5.005 is clamped to 5.0. A script value of 9.0 with no key
        // held is also clamped to 5.0.
        EXPECT_FLOAT_EQ(g_HdrPower, c.after);
        f32 sent = 0;
        ASSERT_EQ(g_PostEffect->GetValue("power", &sent, sizeof sent), S_OK);
        // For Z from 0.8, the effect receives 0.81 + 0.21 = 1.02.
        EXPECT_FLOAT_EQ(sent, c.after + 0.21f);
    }

    // Without a new capture the keys stay unread, however many frames pass.
    g_HdrPower = 1.0f;
    keys->keysDown = {'Z'};
    CaptureHdrScene(0);
    for (int frame = 0; frame < 3; ++frame)
        RenderHdrPostProcess();
    // Three renders after a single capture step the power only once, from 1.0 to 1.01.
    EXPECT_FLOAT_EQ(g_HdrPower, 1.01f);
    CaptureHdrScene(0);
    RenderHdrPostProcess();
    EXPECT_FLOAT_EQ(g_HdrPower, 1.02f);
    // Cleared so that no key stays held in the fake window system after this test.
    keys->keysDown.clear();
}

// A 1024 x 768 back buffer gives a 53 x 40 bloom target: the star's scale starts at
// 214.41665 / 93 and each pass of a line multiplies it by 3 and the weights by (p + 1) / 2.
TEST_F(MissingPieceTest, StarWeightsAndStepsForA53By40Bloom)
{
    // TearDown and SetUp run again so the recording device is rebuilt at 1024 x 768.
    TearDown();
    width_ = 1024;
    height_ = 768;
    SetUp();
    D3DSURFACE_DESC bloom{};
    g_HdrBloomSurface->GetDesc(&bloom);
    ASSERT_EQ(bloom.Width, 53u);
    ASSERT_EQ(bloom.Height, 40u);

    plat::Recorder* recorder = plat::GetRecorder(g_Device);
    // The scene is begun before the streak draws are counted.
    BeginSceneOnce();
    const size_t first = recorder->draws().size();
    RenderStarStreaks();
    ASSERT_EQ(recorder->draws().size(), first + 17) << "four lines of four passes, then the merge";
    const plat::EffectParameter* weights = g_PostEffect->FindParameter("g_avSampleWeights");
    const plat::EffectParameter* offsets = g_PostEffect->FindParameter("g_avSampleOffsets");
    ASSERT_NE(weights, nullptr);
    ASSERT_NE(offsets, nullptr);
    // Reads one float from a draw's recorded constants: the parameter's offset, plus element ×
    // stride, plus 4 bytes per component.
    auto at = [](const plat::RecordedDraw& draw, const plat::EffectParameter* p, u32 element, u32 component) {
        f32 v;
        std::memcpy(&v, draw.constants.data() + p->offset + element * p->stride + component * 4, 4);
        return v;
    };
    // Per pass, the three taps' weight (times the colour 0.55 in r, g and b, 0 in alpha).
    const f32 expected[4][3] = {
        {0.275f, 0.2703025f, 0.2656853f},
        {0.55f, 0.5222938f, 0.4959833f},
        {0.825f, 0.7064973f, 0.6050163f},
        {1.1f, 0.6908160f, 0.4338426f},
    };
    // One step is 0.3 texel along a unit diagonal, in texture units: 0.3 × 0.70711 / 53 ≈
    // 0.0040025 across and 0.3 × 0.70711 / 40 ≈ 0.0053033 down.
    const f32 stepX = 0.3f * std::sqrt(0.5f) / 53, stepY = 0.3f * std::sqrt(0.5f) / 40;
    // One sign pair per line, one for each of the four diagonal directions.
    const f32 signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    for (int line = 0; line < 4; ++line)
        for (int pass = 0; pass < 4; ++pass) {
            SCOPED_TRACE(testing::Message() << "line " << line << " pass " << pass);
            // The draws come line by line, four passes each. The seventeenth draw, the merge, is
            // not checked.
            const plat::RecordedDraw& draw = recorder->draws()[first + 4 * line + pass];
            for (u32 tap = 0; tap < 3; ++tap) {
                for (u32 k = 0; k < 3; ++k)
                    EXPECT_NEAR(at(draw, weights, tap, k), expected[pass][tap], 2e-6f);
                EXPECT_EQ(at(draw, weights, tap, 3), 0.0f);
                const f32 reach = static_cast<f32>(tap) * std::pow(3.0f, static_cast<f32>(pass));
                EXPECT_NEAR(at(draw, offsets, tap, 0), signs[line][0] * stepX * reach, 1e-6f);
                EXPECT_NEAR(at(draw, offsets, tap, 1), signs[line][1] * stepY * reach, 1e-6f);
            }
        }
}

}  // namespace
