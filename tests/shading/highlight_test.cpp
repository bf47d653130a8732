// The back-highlight draw on the recording device: its passes and textures by material,
// the highlight colour, the draw over the finished frame and the fall-back to the toon draw.
#include "core/settings.h"
#include "shading/highlight.h"
#include "tests/shading/draw_fixture.h"

namespace {

using V = std::array<f32, 4>;

// Adds to DrawTest the highlight effect and a default stage-2 texture, with the back highlight and
// second texture switched on and the glow off.
struct HighlightTest : DrawTest {
    void SetUp() override
    {
        DrawTest::SetUp();
        g_ToonHighlightEffect = LoadSourceEffect(g_Device, "EF02.ef");
        ASSERT_NE(g_ToonHighlightEffect, nullptr);
        // This 32 x 32 texture is expected on stage 2 whenever the mesh has no slot-3 texture.
        ASSERT_EQ(g_Device->CreateTexture(32, 32, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &g_DefaultStage2Texture),
                  S_OK);
        // The seven pass programs of Technique0, which DrawnPasses uses to turn recorded draws
        // into pass indices.
        passes = PassPrograms(g_ToonHighlightEffect, "Technique0", 7);
        mesh = AddMesh(Make(), 0);
        g_SystemBlock.backHighlightOn = 1;
        g_SecondTextureOn = 1;
        g_HdrOn = 0;
    }
    void TearDown() override
    {
        g_SystemBlock.backHighlightOn = 0;
        plat::SafeRelease(g_ToonHighlightEffect);
        plat::SafeRelease(g_DefaultStage2Texture);
        DrawTest::TearDown();
    }
    void Draw(int mode)
    {
        ReadyForDraw(mesh);
        // The log is cleared after ReadyForDraw, so it holds only the draws made by
        // DrawMeshToonHighlight.
        recorder->ClearLog();
        DrawMeshToonHighlight(mesh, mode, 0);
    }
    V Specular() { return Vector(g_ToonHighlightEffect, "MaterialSpecular"); }

    std::vector<const plat::Program*> passes;
    MeshObject* mesh = nullptr;
};

// With no slot textures the mesh draws pass 4. A second texture gives pass 5 and a slot-3 map
// gives pass 0; with both and an overlay it gives pass 1. An overlay adds a second draw, pass 6,
// or pass 2 when a map is present.
TEST_F(HighlightTest, PassesAndTexturesFollowTheMaterialsSlots)
{
    struct Case {
        bool second, overlay, map;
        std::vector<int> passes;
    };
    const Case cases[] = {
        {false, false, false, {4}}, {true, false, false, {5}},  {false, true, false, {4, 6}},
        {false, false, true, {0}},  {true, true, true, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "second " << c.second << " overlay " << c.overlay << " map " << c.map);
        // A fresh mesh per case, so slot textures from an earlier case do not carry over.
        mesh = AddMesh(Make(), 0);
        plat::Texture* second = c.second ? GiveSlotTexture(mesh, 1, "second.png") : nullptr;
        plat::Texture* overlay = c.overlay ? GiveSlotTexture(mesh, 2, "overlay.png") : nullptr;
        plat::Texture* map = c.map ? GiveSlotTexture(mesh, 3, "map.png") : g_DefaultStage2Texture;
        Draw(0);
        ASSERT_EQ(DrawnPasses(passes), c.passes);
        const auto& draws = recorder->draws();
        EXPECT_EQ(draws[0].textures[0], g_WhiteTexture);
        EXPECT_EQ(draws[0].textures[1], second);
        EXPECT_EQ(draws[0].textures[2], map);
        if (c.overlay) {
            EXPECT_EQ(draws[1].textures[0], nullptr);
            EXPECT_EQ(draws[1].textures[1], overlay);
            EXPECT_EQ(draws[1].textures[2], map);
            // The overlay pass is added with source blend ONE and does not write depth.
            EXPECT_EQ(draws[1].renderStates[D3DRS_SRCBLEND], D3DBLEND_ONE);
            EXPECT_EQ(draws[1].renderStates[D3DRS_ZWRITEENABLE], 0u);
        }
        ExpectStagesEmpty(3);
    }
}

TEST_F(HighlightTest, HighlightColourFromTheFirstFramedSpecularLight)
{
    mesh->material->d3dMaterial.Specular = {1.0f, 0.5f, 1.0f, 1.0f};
    mesh->material->d3dMaterial.Power = 10.0f;
    // Slot 0 has no specular, slot 1 no owner frame; slots 2 and 3 both qualify.
    AddFramedLight(nullptr, {1, 1, 1, 1}, {0, 0, 0, 1});
    LightObject* unframed = MakeDirectionalLight({0, 0, 0, 1}, {1, 1, 1, 1});
    AddFramedLight(nullptr, {0, 0, 0, 1}, {0.8f, 0.4f, 0.2f, 1});
    AddFramedLight(nullptr, {0, 0, 0, 1}, {1, 1, 1, 1});
    g_LightLevel = 0.5f;

    struct Case {
        u32 backHighlightOn, meshFlags, lightExcludeMask;
        f32 power;
        V specular;
    };
    // Only a setting of 1 lights the highlight: 0 and 2 give a zero colour, as does an unlit mesh.
    // A power of 0 gives a zero colour with w = 0.001.
    const Case cases[] = {
        {1, 0, 0, 10.0f, {0.4f, 0.1f, 0.1f, 10.0f}},
        {1, 0, 1u << 2, 10.0f, {0.5f, 0.25f, 0.5f, 10.0f}},  // slot 2 excluded: slot 3
        {0, 0, 0, 10.0f, {0, 0, 0, 10.0f}},
        {2, 0, 0, 10.0f, {0, 0, 0, 10.0f}},
        {1, MESH_FLAG_UNLIT, 0, 10.0f, {0, 0, 0, 10.0f}},
        {1, 0, 0, 0.0f, {0, 0, 0, 0.001f}},
    };
    for (const Case& c : cases) {
        g_SystemBlock.backHighlightOn = c.backHighlightOn;
        mesh->flags = c.meshFlags;
        mesh->lightExcludeMask = c.lightExcludeMask;
        mesh->material->d3dMaterial.Power = c.power;
        Draw(0);
        const V s = Specular();
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(s[i], c.specular[i]) << "case " << (&c - cases) << " component " << i;
    }
    ReleaseObject(unframed);
}

TEST_F(HighlightTest, AfterPostMeshDrawnWithThePointSampledFrameCopy)
{
    mesh->flags = MESH_FLAG_AFTER_POST;
    Draw(2);
    // In mode 2, an after-post mesh without g_ScreenWorkTexture1 draws nothing.
    EXPECT_TRUE(recorder->draws().empty()) << "no frame copy: nothing to show";

    ASSERT_EQ(g_Device->CreateTexture(64, 48, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                      &g_ScreenWorkTexture1),
              S_OK);
    Draw(2);
    // With the copy present, a single pass-3 draw samples it on stage 0, point-filtered and
    // clamped on both axes.
    ASSERT_EQ(DrawnPasses(passes), std::vector<int>{3});
    const plat::RecordedDraw& d = recorder->draws()[0];
    EXPECT_EQ(d.textures[0], g_ScreenWorkTexture1);
    EXPECT_EQ(d.samplerStates[0][D3DSAMP_MINFILTER], D3DTEXF_POINT);
    EXPECT_EQ(d.samplerStates[0][D3DSAMP_MAGFILTER], D3DTEXF_POINT);
    EXPECT_EQ(d.samplerStates[0][D3DSAMP_ADDRESSU], D3DTADDRESS_CLAMP);
    EXPECT_EQ(d.samplerStates[0][D3DSAMP_ADDRESSV], D3DTADDRESS_CLAMP);

    mesh->flags = 0;
    Draw(2);
    EXPECT_EQ(DrawnPasses(passes), std::vector<int>{4}) << "without the flag: the body";
}

TEST_F(HighlightTest, WithoutItsEffectTheToonDrawTakesOver)
{
    plat::SafeRelease(g_ToonHighlightEffect);
    // Without the highlight effect, both modes fall back to pass 0 of the toon effect's four
    // passes.
    const auto toonPasses = PassPrograms(g_ToonEffect, "Technique0", 4);
    for (int mode : {0, 2}) {
        mesh->flags = mode == 2 ? MESH_FLAG_AFTER_POST : 0;
        Draw(mode);
        EXPECT_EQ(DrawnPasses(toonPasses), std::vector<int>{0}) << mode;
    }
}

TEST_F(HighlightTest, ScenePassesChooseItForASlot3TextureOrTheSetting)
{
    // The fixture's mesh is flagged, and each case's model is set hidden after its run. Each case
    // expects exactly one pass in the log.
    mesh->flags = MESH_FLAG_HIDDEN;
    const auto toonPasses = PassPrograms(g_ToonEffect, "Technique0", 4);
    struct Case {
        u32 setting;
        bool map;
        int highlightPass;  // -1: the toon draw
    };
    // A setting of 1 gives highlight pass 4, a slot-3 map with the setting off gives highlight
    // pass 0, and neither gives toon pass 0.
    for (const Case c : {Case{1, false, 4}, Case{0, true, 0}, Case{0, false, -1}}) {
        FrameObject* model = Make();
        MeshObject* m = AddMesh(model, 0);
        if (c.map)
            GiveSlotTexture(m, 3, "map.png");
        g_SystemBlock.backHighlightOn = c.setting;
        recorder->ClearLog();
        DrawScene(g_SceneRoot, 1);
        // The scene's draw lists are reset after each DrawScene, before the next case draws.
        ResetDrawLists(g_SceneRoot);
        const std::vector<int> seen = c.highlightPass >= 0 ? DrawnPasses(passes) : DrawnPasses(toonPasses);
        EXPECT_EQ(seen, std::vector<int>{c.highlightPass >= 0 ? c.highlightPass : 0}) << c.setting << c.map;
        model->hidden = 1;
    }
}

}  // namespace
