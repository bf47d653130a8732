// The benchmark frame as a person sees it: the dancer on her stage from build/Game, drawn on
// the GL backend through the benchmark's own frame steps (camera, scene update, scene passes,
// weather, day-light overlay, post effects) at fixed motion times, for a pairwise matrix of
// the setup dialog's choices and for its defaults. Each case draws three pictures of one
// frame: the empty stage (the dancer's meshes hidden), the frame without effects and the
// frame with the case's effects, and checks that none is black or flat, that the dancer
// stands out from the empty stage, that the effects change the picture within bounds and
// across its whole width, and that what the frame draws after them (the FPS readout) shows.
// The PNGs stay in the build folder (bench_*.png) with a contact sheet, contact_bench.png.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

#include "app/setup_dialog.h"
#include "bench/bench_draw.h"
#include "bench/bench_timeline.h"
#include "bench/demo_camera.h"
#include "bench/demo_scene.h"
#include "bench/fps_counter.h"
#include "core/frame_clock.h"
#include "core/graphics.h"
#include "core/settings.h"
#include "platform/gfx/d3d_constants.h"
#include "render/device_states.h"
#include "render/frame_ops.h"
#include "render/sprite.h"
#include "scenario/scenario_state.h"
#include "scenario/weather.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/light.h"
#include "scene/mesh.h"
#include "scene/mesh_list.h"
#include "scene/model.h"
#include "scene/model_load.h"
#include "shading/draw_lists.h"
#include "shading/glow.h"
#include "shading/shading_params.h"
#include "tests/pictures/pictures_fixture.h"

namespace {

enum Effect : int {
    SELF_SHADOW,
    GLOW,
    SOFT_FILTER,
    DEPTH_OF_FIELD,
    BACK_HIGHLIGHT,
    ALL_EFFECTS,
    DEFAULT_EFFECTS
};
const char* const kEffectNames[] = {"shadow", "glow", "soft", "dof", "highlight", "all", "defaults"};
const char* const kWeatherNames[] = {"clear", "rain", "downpour", "snow", "blizzard", "confetti"};
constexpr u32 kSamples[] = {0, 2, 4};
constexpr u32 kSizes[2][2] = {{800, 600}, {1024, 640}};
// Motion times (30 a second) inside the dance, after the music has started; at the first
// a camera with depth of field is shown (the dialog's defaults take it).
constexpr f32 kMotionTimes[] = {700.0f, 420.0f, 1390.0f};

// How much each choice of effects may change the frame: the share of pixels that change by
// more than 8 in a channel, at least; the mean change, at most. Only the stage's lamps are
// bright (glow), in the evening and at night; the soft filter and the depth of field work
// on targets made only with HDR on: each of those two alone leaves the frame as it is, and
// must let it through whole (the glow's capture over a multisampled back buffer once lost
// the whole scene).
struct Bounds {
    double minChanged, maxMean;
};
constexpr Bounds kBounds[] = {
    {0.01, 30.0},   // self shadow: her shadow on the stage and on herself
    {0.0, 12.0},    // glow: the lamps, when lit
    {0.0, 0.5},     // soft filter: no work targets without HDR
    {0.0, 0.5},     // depth of field: no blur without HDR's targets
    {0.0005, 5.0},  // back highlight: a rim along her silhouette
    {0.05, 30.0},   // all
    {0.05, 30.0},   // the dialog's defaults
};

struct Choices {
    int samples;   // index into kSamples
    int effect;    // Effect
    int lightSet;  // lighting + 2 x time of day
    int weather;   // 0 none .. 5 confetti
    int costume;
    int size;  // index into kSizes
};

// Every pair of values of any two choices appears in some row (see the coverage test);
// the last row is the setup dialog's defaults (1024 x 640, x2, HDR, soft filter, depth of
// field, back highlight, back light by day, confetti).
constexpr Choices kMatrix[] = {
    {0, 0, 0, 0, 0, 1},
    {0, 0, 1, 1, 1, 1},
    {2, 0, 2, 2, 1, 0},
    {2, 0, 3, 3, 1, 1},
    {1, 0, 4, 4, 1, 1},
    {2, 0, 5, 5, 1, 0},
    {0, 1, 0, 1, 1, 0},
    {1, 1, 1, 2, 0, 0},
    {0, 1, 2, 3, 1, 0},
    {0, 1, 3, 4, 1, 1},
    {0, 1, 4, 5, 1, 0},
    {2, 1, 5, 0, 1, 1},
    {0, 2, 0, 2, 1, 0},
    {1, 2, 1, 3, 1, 1},
    {2, 2, 2, 4, 1, 0},
    {2, 2, 3, 5, 0, 0},
    {1, 2, 4, 0, 0, 0},
    {1, 2, 5, 1, 0, 0},
    {0, 3, 0, 3, 0, 0},
    {2, 3, 1, 4, 0, 1},
    {2, 3, 2, 5, 1, 1},
    {1, 3, 3, 0, 1, 0},
    {2, 3, 4, 1, 1, 0},
    {1, 3, 5, 2, 1, 0},
    {2, 4, 0, 4, 0, 1},
    {2, 4, 1, 5, 0, 0},
    {0, 4, 2, 0, 0, 1},
    {2, 4, 3, 1, 1, 0},
    {1, 4, 4, 2, 1, 0},
    {0, 4, 5, 3, 0, 0},
    {1, 5, 0, 5, 0, 0},
    {0, 5, 1, 0, 0, 1},
    {1, 5, 2, 1, 1, 1},
    {1, 5, 3, 2, 1, 1},
    {2, 5, 4, 3, 1, 1},
    {0, 5, 5, 4, 0, 0},
    {1, DEFAULT_EFFECTS, 1, 5, 0, 1},
};
constexpr int kPairwiseRows = static_cast<int>(std::size(kMatrix)) - 1;

std::string CaseName(int row)
{
    const Choices& c = kMatrix[row];
    char name[96];
    std::snprintf(name, sizeof name, "%02d_%ux%u_x%u_%s_light%d_%s_costume%d", row, kSizes[c.size][0],
                  kSizes[c.size][1], kSamples[c.samples], kEffectNames[c.effect], c.lightSet, kWeatherNames[c.weather],
                  c.costume);
    return name;
}

// The dialog's effect boxes for the case: all off, or the case's own.
void ChooseEffects(int effect, bool on)
{
    SystemBlock& s = g_SystemBlock;
    const bool all = effect == ALL_EFFECTS;
    const bool defaults = effect == DEFAULT_EFFECTS;
    s.selfShadow = on && (all || effect == SELF_SHADOW);
    s.hdrOn = on && (all || defaults || effect == GLOW);
    s.softFilterOn = on && (all || defaults || effect == SOFT_FILTER);
    s.depthOfFieldOn = on && (all || defaults || effect == DEPTH_OF_FIELD);
    s.backHighlightOn = on && (all || defaults || effect == BACK_HIGHLIGHT);
    g_SelfShadowOn = static_cast<i32>(s.selfShadow);
    g_HdrOn = static_cast<i32>(s.hdrOn);
    g_SoftFilterOn = static_cast<i32>(s.softFilterOn);
    g_DepthOfFieldOn = static_cast<i32>(s.depthOfFieldOn);
}

class BenchmarkPictureTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        const Choices& c = kMatrix[GetParam()];
        ResetSettings(0);
        SystemBlock& s = g_SystemBlock;
        s.lighting = static_cast<u32>(c.lightSet % 2);
        s.timeOfDay = static_cast<u32>(c.lightSet / 2);
        s.weather = static_cast<u32>(c.weather);
        s.costume = static_cast<u32>(c.costume);
        s.loopMode = 0;
        // The targets are made for the case's effects, as the dialog's choice makes them.
        ChooseEffects(c.effect, true);
        g_OutlineOn = g_SecondTextureOn = 1;
        g_UseDefaultStage = 1;
        ASSERT_TRUE(graphics_.Open(kSizes[c.size][0], kSizes[c.size][1], kSamples[c.samples]))
            << "no GL device, or no build/Game (build the game_data target)";
        ASSERT_EQ(InitScenarioState(state_), 1);
        LoadRun();
    }
    void TearDown() override
    {
        if (stage_)
            ReturnStageToScene(stage_);
        ReleaseSlot(stage_);
        ReleaseSlot(dancer_);
        ReleaseSlot(dayLight_);
        ReleaseSlot(digits_);
        ResetCameraList();
        ClearCameraList();
        ReleaseScenarioState(state_);
        g_LightSetIndex = 0;
        g_FrameDelta = 0;
        graphics_.Close();
    }

    // What the run's set-up loads, without sound and screens.
    void LoadRun()
    {
        ClearCameraList();
        StartDemoCameras(cameras_);
        const SystemBlock& s = g_SystemBlock;
        g_LightSetIndex = LightSetIndex(static_cast<i32>(s.lighting), static_cast<i32>(s.timeOfDay));
        if (UsesDayLightOverlay(g_LightSetIndex))
            LoadSprite(&dayLight_, "CHIP\\Light2.tga");
        LoadSprite(&digits_, "CHIP\\FPS.tga");
        ASSERT_NE(digits_, nullptr);
        ModelShading shading;  // the self-shadow light and bias the model files carry
        ASSERT_EQ(LoadModelFile(StageFileName(true, static_cast<i32>(s.timeOfDay)), &stage_, &shading), 1);
        const std::string dancer = std::string("MDT\\Demo\\") + DancerFileName(static_cast<i32>(s.costume));
        ASSERT_EQ(LoadModelFile(dancer.c_str(), &dancer_, &shading), 1);
        ApplyModelShading(shading);
        ASSERT_NE(stage_, nullptr);
        ASSERT_NE(dancer_, nullptr);
        BuildCameraList(dancer_);
        g_HdrPower = HdrPowerForLightSet(g_LightSetIndex);
        HangStageUnderDancer(stage_, dancer_);
        std::srand(17);
        MakeWeatherParticles([] { return std::rand() & 0x7FFF; });
    }

    // Both models to motion time t, the last second frame by frame so that hair and skirt
    // have swung, and the camera the cues chose by then.
    void PlayTo(f32 t)
    {
        const f32 second = 30.0f, dt = 1.0f / 30.0f;
        SetModelMotion(dancer_, 0);
        SetModelMotion(stage_, 0);
        UpdateModel(dancer_, std::max(0.0f, t - second) / second);
        UpdateModel(stage_, std::max(0.0f, t - second) / second);
        UpdateDemoScene(dancer_);
        while (dancer_->time < t - 0.01f) {
            g_FrameDelta = dt;
            const f32 step = std::min(dt, (t - dancer_->time) / second);
            UpdateModel(dancer_, step);
            UpdateModel(stage_, step);
            UpdateDemoScene(dancer_);
        }
        g_FrameDelta = 0;  // the weather stands still between the pictures of one frame
        if (const CameraCue* cue = LastCueInWindow(dancer_->cameraCues, dancer_->cameraCueCount, 0.0f, t))
            cameras_.current = cue->camera;
        PlaceDemoCamera(cameras_);
        UpdateDemoScene(dancer_);
    }

    // Hides or shows every mesh of the dancer, not the stage hung under her.
    void ShowDancer(FrameObject* frame, bool show)
    {
        if (!frame || frame == stage_->rootFrame)
            return;
        if (MeshListObject* list = frame->meshList)
            for (i32 i = 0; i < list->itemCount; ++i)
                if (MeshObject* mesh = list->items[i])
                    mesh->flags = show ? mesh->flags & ~MESH_FLAG_HIDDEN : mesh->flags | MESH_FLAG_HIDDEN;
        for (i32 i = 0; i < GetChildCount(frame); ++i)
            ShowDancer(GetChildFrame(frame, i), show);
    }

    // One benchmark frame as RunFrame draws it between the clear and the captions; with
    // `readout`, also the frame after the FPS label is drawn over it.
    plat::Pixels DrawFrame(const std::string& name, plat::Pixels* readout = nullptr)
    {
        g_DepthOfFieldOn = ApplyCameraChange(cameras_, DemoCameraFlags(cameras_.current)) ? 1 : 0;
        if (!g_SystemBlock.depthOfFieldOn)
            g_DepthOfFieldOn = 0;
        cameras_.crossFade = 0.0f;
        ClearTargets(CLEAR_TARGET | CLEAR_DEPTH | CLEAR_STENCIL);
        BeginSceneOnce();
        DrawDemoScene();
        if (g_SystemBlock.weather >= 1)
            DrawWeather(state_, static_cast<i32>(g_SystemBlock.weather) - 1);
        SetDeviceRenderState(D3DRS_ZENABLE, 0);
        EnableAlphaBlending();
        DrawOverLayout(dayLight_, 0.0f, 0.0f, 800.0f, 600.0f);
        SetDeviceRenderState(D3DRS_ALPHABLENDENABLE, 0);
        RenderDemoPostEffects();
        plat::Pixels pixels = graphics_.Read();
        plat::SavePng(pixels, "bench_" + name);
        if (readout) {
            // As RunFrame goes on, in whatever scene the effects left open.
            EnableAlphaBlending();
            DrawSheetCell(digits_, FPS_LABEL_CELL, FPS_READOUT_LABEL);
            *readout = graphics_.Read();
        }
        EndSceneOnce();
        return pixels;
    }

    pictures::ProgramGraphics graphics_;
    ScenarioState state_{};
    ModelObject* stage_ = nullptr;
    ModelObject* dancer_ = nullptr;
    SpriteObject* dayLight_ = nullptr;
    SpriteObject* digits_ = nullptr;
    DemoCameras cameras_{};
};

TEST_P(BenchmarkPictureTest, TheDancerShowsOnHerStageAndTheEffectsChangeThePictureWithinBounds)
{
    const int row = GetParam();
    const Choices& c = kMatrix[row];
    const std::string name = CaseName(row);
    PlayTo(kMotionTimes[row % std::size(kMotionTimes)]);

    // The no-effect pictures with the dialog's effect boxes off (the targets stay made).
    ChooseEffects(c.effect, false);
    ShowDancer(dancer_->rootFrame, false);
    const plat::Pixels empty = DrawFrame(name + "_a_stage");
    ShowDancer(dancer_->rootFrame, true);
    const plat::Pixels plain = DrawFrame(name + "_b_plain");
    ChooseEffects(c.effect, true);
    plat::Pixels readout;
    const plat::Pixels effect = DrawFrame(name + "_c_effects", &readout);
    pictures::WriteContactSheet("bench_", "contact_bench.png", 200, 6);

    for (const auto& [what, p] : {std::pair{"stage", &empty}, {"plain", &plain}, {"effects", &effect}}) {
        const pictures::PictureStats s = pictures::Measure(*p);
        EXPECT_GT(s.meanLuma, 25.0) << what << ": not black";
        EXPECT_GT(s.lumaSpread, 10.0) << what << ": not one flat colour";
        EXPECT_GT(s.colours, 24) << what;
    }

    // The dancer: where the plain frame differs clearly from the empty stage.
    const std::vector<u8> dancer = pictures::Difference(plain, empty);
    const std::vector<u8> remains = pictures::Difference(effect, empty);
    size_t area = 0;
    double before = 0, after = 0;
    for (size_t i = 0; i < dancer.size(); ++i)
        if (dancer[i] > 48) {
            ++area;
            before += dancer[i];
            after += remains[i];
        }
    const double share = static_cast<double>(area) / dancer.size();
    EXPECT_GT(share, 0.01) << "the dancer covers a part of the picture";
    EXPECT_LT(share, 0.6) << "and not all of it";
    if (area > 0) {
        EXPECT_GT(after / area, 0.5 * before / area) << "the effects keep her apart from the stage";
    }

    // What the effects change: something, and not everything beyond recognition.
    const std::vector<u8> change = pictures::Difference(effect, plain);
    double mean = 0;
    size_t changed = 0;
    for (u8 d : change) {
        mean += d;
        changed += d > 8;
    }
    mean /= change.size();
    const double changedShare = static_cast<double>(changed) / change.size();
    EXPECT_GE(changedShare, kBounds[c.effect].minChanged) << "the effects change the picture";
    EXPECT_LE(mean, kBounds[c.effect].maxMean) << "within bounds";
    if (c.effect == GLOW && c.lightSet >= 2) {
        EXPECT_GE(changedShare, 0.005) << "the lamps glow in the evening and at night";
    }

    // Across the whole width: where the soft filter blurs the whole frame, the strip left of
    // the 800 x 600 layout's place on a wide frame changes like the band beside it (the blur
    // once left it sharp).
    const u32 width = plain.width, height = plain.height;
    auto meanChange = [&](u32 left, u32 right) {
        double sum = 0;
        for (u32 y = 0; y < height; ++y)
            for (u32 x = left; x < right; ++x)
                sum += change[y * width + x];
        return sum / ((right - left) * height);
    };
    const double strip = meanChange(0, 64), beside = meanChange(width / 8, width / 8 + 64);
    if (c.effect == ALL_EFFECTS || c.effect == DEFAULT_EFFECTS) {
        EXPECT_GE(strip, 0.3 * beside) << "the left edge takes the effects: " << strip << " against " << beside;
    }
    RecordProperty("strip_change", std::to_string(strip));
    RecordProperty("beside_change", std::to_string(beside));

    // What the frame draws after the effects shows: the FPS label changes its place.
    const std::vector<u8> label = pictures::Difference(readout, effect);
    double labelChange = 0;
    const CellRect& r = FPS_READOUT_LABEL;
    for (i32 y = r.top; y < r.bottom; ++y)
        for (i32 x = r.left; x < r.right; ++x)
            labelChange += label[y * width + x];
    labelChange /= (r.right - r.left) * (r.bottom - r.top);
    EXPECT_GT(labelChange, 10.0) << "the FPS label shows over the effects";
    RecordProperty("dancer_share", std::to_string(share));
    RecordProperty("effect_mean_change", std::to_string(mean));
    RecordProperty("effect_changed_share", std::to_string(changedShare));
}

INSTANTIATE_TEST_SUITE_P(Setup, BenchmarkPictureTest, ::testing::Range(0, static_cast<int>(std::size(kMatrix))),
                         [](const auto& info) { return CaseName(info.param); });

// The table above is pairwise: every value of every choice meets every value of every
// other choice in some row.
TEST(BenchmarkPictureMatrix, EveryPairOfChoicesAppears)
{
    const int levels[6] = {3, 6, 6, 6, 2, 2};
    auto value = [](const Choices& c, int k) {
        const int v[6] = {c.samples, c.effect, c.lightSet, c.weather, c.costume, c.size};
        return v[k];
    };
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j) {
            std::set<std::pair<int, int>> seen;
            for (int r = 0; r < kPairwiseRows; ++r)
                seen.insert({value(kMatrix[r], i), value(kMatrix[r], j)});
            EXPECT_EQ(seen.size(), static_cast<size_t>(levels[i] * levels[j])) << i << " with " << j;
        }
}

}  // namespace
