// The dancer on the story's stage is lit in her own colours, as in the benchmark. The story
// loads her and the stage as two models side by side under the scene root, so she sees only
// the start-up light (black) and the lights inside her own model; the stage's lights reach
// the stage alone. Drawn by the adventure frame on the GL backend over build/Game with the
// story's light placement; saves story_light_*.png.
#include <algorithm>
#include <string>
#include <vector>

#include "app/setup_dialog.h"
#include "bench/demo_scene.h"
#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/graphics.h"
#include "core/settings.h"
#include "render/frame_ops.h"
#include "scenario/adventure_frame.h"
#include "scenario/scenario_state.h"
#include "scenario/staging_statements.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/light.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "scene/mesh_list.h"
#include "scene/model.h"
#include "scene/model_load.h"
#include "shading/draw_lists.h"
#include "shading/mesh_effect.h"
#include "shading/shading_params.h"
#include "tests/pictures/pictures_fixture.h"

namespace {

u32 Brightest(u32 argb) { return std::max({(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF}); }

// The brightest channel (0..255) of each material diffuse colour under a frame.
void MaterialLevels(FrameObject* frame, std::vector<u32>& out)
{
    if (!frame)
        return;
    if (const MeshListObject* list = frame->meshList)
        for (i32 i = 0; i < list->itemCount; ++i)
            if (const MeshObject* mesh = list->items[i]; mesh && mesh->material) {
                const D3DCOLORVALUE& c = mesh->material->d3dMaterial.Diffuse;
                out.push_back(static_cast<u32>(std::clamp(std::max({c.r, c.g, c.b}), 0.0f, 1.0f) * 255.0f));
            }
    for (i32 i = 0; i < GetChildCount(frame); ++i)
        MaterialLevels(GetChildFrame(frame, i), out);
}

u32 Median(std::vector<u32> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

class StoryLightPictureTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (stateMade_)
            ReleaseScenarioState(state_);
        ClearCameraList();
        graphics_.Close();
    }

    // Story2's staging: [SCENE=MDT\bg\bg_01.MDT][OBJ1=MDT\Demo\Demo.MDT] with its
    // [LIGHTPOS=-160,300,-260][LIGHTROT=30,40], the setup dialog's default effects.
    void Open()
    {
        ResetSettings(0);
        SystemBlock& s = g_SystemBlock;
        s.selfShadow = 0;
        s.hdrOn = s.softFilterOn = s.depthOfFieldOn = s.backHighlightOn = 1;
        g_SelfShadowOn = 0;
        g_HdrOn = g_SoftFilterOn = g_DepthOfFieldOn = 1;
        g_OutlineOn = g_SecondTextureOn = 1;
        ASSERT_TRUE(graphics_.Open(800, 600, 0)) << "no GL device, or no build/Game";
        ASSERT_EQ(InitScenarioState(state_), 1);
        stateMade_ = true;
        LoadStage(state_, "MDT\\bg\\bg_01.MDT");
        LoadObjectModel(state_, 1, "MDT\\Demo\\Demo.MDT");
        ASSERT_NE(state_.objects[0], nullptr) << "the stage";
        ASSERT_NE(state_.objects[1], nullptr) << "the dancer";
        g_GameState.sceneCameraMode = 0;
        g_GameState.lightPos[0] = -160;
        g_GameState.lightPos[1] = 300;
        g_GameState.lightPos[2] = -260;
        g_GameState.lightRot[0] = 30;
        g_GameState.lightRot[1] = 40;
        MoveCamera(state_, 0, 110, -260);
    }

    plat::Pixels Draw(const std::string& name)
    {
        return pictures::DrawStagedFrames(state_, graphics_, "story_light_" + name);
    }

    pictures::ProgramGraphics graphics_;
    ScenarioState state_{};
    bool stateMade_ = false;
};

TEST_F(StoryLightPictureTest, TheDancerShowsHerColoursNotABlackSilhouette)
{
    Open();
    FrameObject* dancer = state_.objects[1]->rootFrame;
    dancer->hidden = 1;
    const plat::Pixels empty = Draw("a_stage");
    dancer->hidden = 0;
    const plat::Pixels shown = Draw("b_dancer");

    // Her region: where the picture differs clearly from the empty stage.
    const std::vector<u8> d = pictures::Difference(shown, empty);
    std::vector<u32> levels;
    size_t dark = 0;
    for (size_t i = 0; i < d.size(); ++i)
        if (d[i] > 48) {
            levels.push_back(Brightest(shown.argb[i]));
            dark += levels.back() < 40;
        }
    const double share = static_cast<double>(levels.size()) / d.size();
    ASSERT_GT(share, 0.01) << "the dancer covers a part of the picture";

    // Lit, she looks about as bright as her materials (the outlines and the shade band
    // darken a part of her); a silhouette sits near 0.
    std::vector<u32> own;
    MaterialLevels(dancer, own);
    ASSERT_FALSE(own.empty());
    const u32 seen = Median(levels), hers = Median(own);
    const double darkShare = static_cast<double>(dark) / levels.size();
    EXPECT_GT(seen, hers * 0.4) << "her region's median brightest channel " << seen << " against her colours' " << hers;
    EXPECT_LT(darkShare, 0.3) << "near-black share of her region";
    RecordProperty("dancer_share", std::to_string(share));
    RecordProperty("dancer_median", std::to_string(seen));
    RecordProperty("material_median", std::to_string(hers));
    RecordProperty("dark_share", std::to_string(darkShare));
}

// The benchmark loads the stage first and hangs it under her, so her own lights take the
// higher slots: for each light set of the day stage the shading still takes the stage's
// key and fill light, as before she carried lights of her own.
TEST_F(StoryLightPictureTest, TheBenchmarkStillLightsHerWithTheStagesLights)
{
    ResetSettings(0);
    ASSERT_TRUE(graphics_.Open(320, 240, 0)) << "no GL device, or no build/Game";
    const f32 level = g_LightLevel;
    g_LightLevel = 1.0f;
    for (i32 set : {0, 1}) {
        g_LightSetIndex = set;
        ModelObject *stage = nullptr, *dancer = nullptr;
        ASSERT_EQ(LoadModelFile("MDT\\bg\\bg_01.MDT", &stage), 1);
        ASSERT_EQ(LoadModelFile("MDT\\Demo\\Demo.MDT", &dancer), 1);
        HangStageUnderDancer(stage, dancer);
        std::vector<D3DCOLORVALUE> stageLights;  // in file order, which is slot order
        for (i32 i = 0; i < GetChildCount(stage->rootFrame); ++i)
            if (const LightObject* l = GetChildFrame(stage->rootFrame, i)->light;
                l && l->lightSet == static_cast<u32>(set))
                stageLights.push_back(l->d3dLight.Diffuse);
        ASSERT_EQ(stageLights.size(), 2u) << "set " << set;

        // The scene drawing's light step for her top-level subtree.
        g_LightExcludeMask = 0xFFFFFFFE;
        g_LightColor = 0;
        PlaceLights(dancer->rootFrame);
        MeshObject mesh{};
        mesh.lightExcludeMask = g_LightExcludeMask;
        D3DXVECTOR4 direction[SHADING_LIGHTS], diffuse[SHADING_LIGHTS];
        BuildShadingLights(&mesh, direction, diffuse);
        for (int j = 0; j < 2; ++j) {
            EXPECT_FLOAT_EQ(diffuse[j].x, stageLights[j].r) << "set " << set << " light " << j;
            EXPECT_FLOAT_EQ(diffuse[j].y, stageLights[j].g) << "set " << set << " light " << j;
            EXPECT_FLOAT_EQ(diffuse[j].z, stageLights[j].b) << "set " << set << " light " << j;
        }
        EXPECT_EQ(g_LightColor, 0u) << "no point light";

        ReturnStageToScene(stage);
        ReleaseSlot(stage);
        ReleaseSlot(dancer);
    }
    g_LightSetIndex = 0;
    g_LightLevel = level;
}

}  // namespace
