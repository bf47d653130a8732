// The toon draw's parameters, textures, passes and end-of-draw reset on the recording device.
#include <array>

#include "core/graphics.h"
#include "platform/math/matrix.h"
#include "render/render_targets.h"
#include "render/sprite.h"
#include "render/transforms.h"
#include "scene/frame_pose.h"
#include "scene/light.h"
#include "shading/toon.h"
#include "tests/scene/model_texture.h"
#include "tests/shading/draw_fixture.h"

namespace {

// Fixture holding one model with one mesh made ready for drawing, readers for the toon effect's
// parameters as the last draw left them, and a list of lights that TearDown releases.
struct ToonTest : DrawTest {
    void SetUp() override
    {
        DrawTest::SetUp();
        model = Make();
        mesh = AddMesh(model, 0);
        ReadyForDraw(mesh);
    }
    // Reads entry index of a vector parameter array of the toon effect as four floats.
    std::array<f32, 4> Vector(const char* name, u32 index = 0) { return DrawTest::Vector(g_ToonEffect, name, index); }
    f32 Float(const char* name) { return Vector(name)[0]; }
    i32 Int(const char* name)
    {
        // -99 is a start value no case expects, so a read that leaves v untouched fails the
        // comparison.
        i32 v = -99;
        g_ToonEffect->GetValue(name, &v, 4);
        return v;
    }
    // Creates a light of the given type, diffuse colour and direction, expects CreateLight to
    // return 1, and keeps the light for release in TearDown.
    LightObject* AddLight(u32 type, f32 r, f32 g, f32 b, D3DXVECTOR3 direction = {0, 0, 1})
    {
        LightObject* light = nullptr;
        EXPECT_EQ(CreateLight(&light), 1);
        D3DLIGHT9 data{};
        data.Type = type;
        data.Diffuse = {r, g, b, 1};
        data.Direction = direction;
        SetLightData(light, &data);
        lights.push_back(light);
        return light;
    }
    void TearDown() override
    {
        for (LightObject* light : lights)
            ReleaseObject(light);
        DrawTest::TearDown();
    }
    FrameObject* model = nullptr;
    MeshObject* mesh = nullptr;
    std::vector<LightObject*> lights;
};

using V = std::array<f32, 4>;

TEST_F(ToonTest, LightArraysTakeTheFirstTwoLitDirectionalLightsTheMeshDoesNotExclude)
{
    std::vector<LightObject*> bySlot;
    // Ten point lights fill the slots; the calls below turn some of them directional.
    for (int i = 0; i < 10; ++i)
        bySlot.push_back(AddLight(D3DLIGHT_POINT, 1, 1, 1));
    auto make = [&](int slot, u32 type, f32 r, f32 g, f32 b, D3DXVECTOR3 d) {
        D3DLIGHT9 data{};
        data.Type = type;
        data.Diffuse = {r, g, b, 1};
        data.Direction = d;
        SetLightData(bySlot[slot], &data);
    };
    make(0, D3DLIGHT_DIRECTIONAL, 0, 0, 0, {1, 0, 0});  // black: passed over
    make(2, D3DLIGHT_DIRECTIONAL, 1, 1, 1, {0, 1, 0});  // excluded
    make(4, D3DLIGHT_DIRECTIONAL, 0.5f, 0.25f, 1, {0, 0, 1});
    make(9, D3DLIGHT_DIRECTIONAL, 1, 0, 0, {0, -1, 0});
    // 12 % 10 is slot 2 again, so this overwrites the excluded light with red along -y, and the
    // mask on bit 2 still keeps it out.
    make(12 % 10, D3DLIGHT_DIRECTIONAL, 1, 0, 0, {0, -1, 0});
    make(7, D3DLIGHT_DIRECTIONAL, 0, 1, 0, {1, 0, 0});  // after slot 4 and 7: unused
    mesh->lightExcludeMask = 1u << 2;
    // The camera turned 0.5 to the right and tipped 0.3 down: it looks along its own z axis,
    // the third row of its matrix (not the third column, which a yaw mirrors).
    D3DXMATRIX yaw, pitch;
    D3DXMatrixRotationY(&yaw, 0.5f);
    D3DXMatrixRotationX(&pitch, 0.3f);
    // Pitch times yaw, so the camera's forward axis is the matrix's third row, which view copies.
    const D3DXMATRIX turn = pitch * yaw;
    SetFrameWorldMatrix(g_CameraFrame, &turn);
    const V view{turn._31, turn._32, turn._33, 0};
    const auto expectView = [&](const char* what) {
        const V got = Vector("LightDirection", 3);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], view[i], 1e-5f) << what << " " << i;
    };
    // The light colours and the ambient below are scaled by this level.
    g_LightLevel = 0.5f;
    DrawMeshToon(mesh, 0, 0x00FF8000);

    // Directions arrive negated: slot 4's (0,0,1) becomes (0,0,-1), and its colour (0.5,0.25,1) is
    // halved to (0.25,0.125,0.5); slot 7 follows as the second light.
    EXPECT_EQ(Vector("LightDirection", 0), (V{0, 0, -1, 0}));
    EXPECT_EQ(Vector("LightDiffuse", 0), (V{0.25f, 0.125f, 0.5f, 0}));
    EXPECT_EQ(Vector("LightDirection", 1), (V{-1, 0, 0, 0}));
    EXPECT_EQ(Vector("LightDiffuse", 1), (V{0, 0.5f, 0, 0}));
    // Past the two lights taken, entry 2 holds (0,0,1) with no colour.
    EXPECT_EQ(Vector("LightDirection", 2), (V{0, 0, 1, 0}));
    EXPECT_EQ(Vector("LightDiffuse", 2), (V{0, 0, 0, 0}));
    // From the colour 0x00FF8000: red 0xFF is 1 and green 0x80 is 128/255, about 0.502; times the
    // level 0.5 they give 0.5 and about 0.2510, and blue is 0.
    const V ambient = Vector("MaterialAmbient");
    EXPECT_FLOAT_EQ(ambient[0], 0.5f);
    EXPECT_NEAR(ambient[1], 0.2510f, 1e-4);
    EXPECT_EQ(ambient[2], 0.0f);
    expectView("lit");

    // An unlit mesh gets full white ambient and no light colours, while entry 3 still carries the
    // view direction.
    mesh->flags = MESH_FLAG_UNLIT;
    DrawMeshToon(mesh, 0, 0x00FF8000);
    EXPECT_EQ(Vector("MaterialAmbient"), (V{1, 1, 1, 1}));
    EXPECT_EQ(Vector("LightDiffuse", 0), (V{0, 0, 0, 0}));
    expectView("unlit");
}

TEST_F(ToonTest, MeshParameters)
{
    // A low byte of 0xFF comes out as red (1,0,0,1).
    mesh->lineColour = 0x000000FF;
    mesh->zBias = 50.0f;
    mesh->lineWidth = 2.5f;
    mesh->flags = MESH_FLAG_FLIP_NORMALS;
    mesh->material->d3dMaterial.Power = 0.0f;
    ApplyMaterial(mesh->material);
    DrawMeshToon(mesh, 0, 0);
    EXPECT_EQ(Vector("LineColor"), (V{1, 0, 0, 1}));
    // zBias 50 arrives as 0.005, one ten-thousandth of the mesh value.
    EXPECT_FLOAT_EQ(Float("ZBias"), 0.005f);
    EXPECT_EQ(Float("Lines"), 2.5f);
    EXPECT_EQ(Float("RNor"), -1.0f);
    // A power of 0 is sent as 0.001 in w, while 20 below passes through unchanged.
    EXPECT_EQ(Vector("MaterialSpecular"), (V{0, 0, 0, 0.001f}));
    mesh->material->d3dMaterial.Power = 20.0f;
    ApplyMaterial(mesh->material);
    DrawMeshToon(mesh, 0, 0);
    EXPECT_EQ(Vector("MaterialSpecular"), (V{0, 0, 0, 20}));
    EXPECT_EQ(Vector("MaterialDiffuse"), (V{1, 1, 1, 1}));
}

TEST_F(ToonTest, BonePaletteFromTheTransformCacheBoundedAt64)
{
    struct Case {
        u32 bones;
        i32 bornIndex;
    };
    // Each case gives a bone count and the BornIndex expected: 3 for 4 bones, 0 for none, and 62
    // for 70 bones past the palette limit.
    for (const Case c : {Case{4, 3}, Case{0, 0}, Case{70, 62}}) {
        std::vector<u32> ids(c.bones, 0);
        std::vector<D3DXMATRIX> offsets(c.bones);
        // Each bone offset is a translation by i+1 along x, so entries differ in _41 and a
        // misplaced entry shows.
        for (u32 i = 0; i < c.bones; ++i)
            D3DXMatrixTranslation(&offsets[i], static_cast<f32>(i + 1), 0, 0);
        mesh->boneCount = 0;
        ASSERT_EQ(SetMeshBones(mesh, c.bones, ids.data(), offsets.data()), 1);
        SetMeshTransforms(mesh);
        DrawMeshToon(mesh, 0, 0);
        EXPECT_EQ(Int("BornIndex"), c.bornIndex) << c.bones;
        // Entries compared: one more than the bones, capped at 64, so 5 for 4 bones, 1 for none
        // and 64 for 70.
        const u32 sent = c.bones + 1 > 64 ? 64 : c.bones + 1;
        for (u32 i = 0; i < sent; ++i) {
            D3DXMATRIX cached;
            GetCachedTransform(static_cast<int>(D3DTS_WORLD + i), &cached);
            f32 m[16];
            const plat::EffectParameter* p = g_ToonEffect->FindParameter("WMx");
            // Reads the whole WMx array, sized from the parameter's count, then picks out entry i
            // and compares its x translation with the cached transform at D3DTS_WORLD + i.
            std::vector<f32> all(p->count * 16);
            g_ToonEffect->GetValue("WMx", all.data(), static_cast<u32>(all.size() * 4));
            std::copy(all.begin() + i * 16, all.begin() + i * 16 + 16, m);
            EXPECT_EQ(m[12], cached._41) << c.bones << " entry " << i;
        }
    }
}

TEST_F(ToonTest, OverlayDrawnAdditivelyAfterTheBodyAndEveryDrawEndsClean)
{
    SpriteObject* overlay = MakeModelTexture("overlay.png", 0);
    plat::Texture* texture = nullptr;
    ASSERT_EQ(g_Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
    overlay->texture = texture;
    SetMeshTexture(mesh, 2, overlay);
    ReleaseObject(overlay);
    mesh->overlayColour[0] = 0.25f;
    mesh->zBias = 100.0f;
    recorder->ClearLog();
    DrawMeshToon(mesh, 0, 0);
    const auto& draws = recorder->draws();
    // Two draws: the body without blending, then the overlay added with ONE/ONE blending, no depth
    // write and the overlay texture on stage 0.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].renderStates[D3DRS_ALPHABLENDENABLE], 0u);
    EXPECT_EQ(draws[1].renderStates[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(draws[1].renderStates[D3DRS_SRCBLEND], D3DBLEND_ONE);
    EXPECT_EQ(draws[1].renderStates[D3DRS_DESTBLEND], D3DBLEND_ONE);
    EXPECT_EQ(draws[1].renderStates[D3DRS_ZWRITEENABLE], 0u);
    EXPECT_EQ(draws[1].textures[0], texture);
    // zBias 100 gives 0.01; the value left after the overlay pass is 0.005 lower, and
    // overlayColour red 0.25 reaches MaterialSpecular.
    EXPECT_FLOAT_EQ(Float("ZBias"), 0.01f - 0.005f);
    EXPECT_EQ(Vector("MaterialSpecular")[0], 0.25f);
    // After the draw, blending is off again and the four texture stages checked are empty.
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 0u) << "the overlay puts its states back";
    ExpectStagesEmpty(4);
}

TEST_F(ToonTest, OutlineOnlyWithTheSwitchAndTheMeshFlag)
{
    struct Case {
        i32 outlineOn;
        u32 flags;
        size_t draws;
    };
    // The outline draws only when both the switch and MESH_FLAG_OUTLINE_BIAS are set; either one
    // missing gives no draw.
    for (const Case c : {Case{1, MESH_FLAG_OUTLINE_BIAS, 1}, Case{0, MESH_FLAG_OUTLINE_BIAS, 0}, Case{1, 0, 0}}) {
        g_OutlineOn = c.outlineOn;
        mesh->flags = c.flags;
        // Cull mode set to CCW first, so the outline's switch to CW and the restore afterwards can
        // both be seen.
        g_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        recorder->ClearLog();
        DrawMeshToon(mesh, 1, 0);
        ASSERT_EQ(recorder->draws().size(), c.draws);
        if (c.draws) {
            EXPECT_EQ(recorder->draws()[0].renderStates[D3DRS_CULLMODE], D3DCULL_CW);
        }
        EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_CCW);
    }
}

TEST_F(ToonTest, EffectWithoutTheTechniqueDrawsNothingButStillResets)
{
    // An effect with a ZBias parameter but only a technique named Other, swapped into g_ToonEffect
    // so the draw finds no technique it uses.
    static const char text[] = "parameter float ZBias\n"
                               "technique Other\n"
                               "pass 0\nvertex\n{{\nvoid main() { gl_Position = vec4(inPosition.xyz, 1.0); }\n}}\n"
                               "fragment\n{{\nvoid main() { outColor = vec4(1.0); }\n}}\n";
    plat::Effect* other = nullptr;
    std::string errors;
    ASSERT_EQ(plat::CreateEffect(g_Device, text, sizeof text - 1, &other, &errors), S_OK) << errors;
    std::swap(g_ToonEffect, other);
    plat::Texture* white = nullptr;
    ASSERT_EQ(g_Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white), S_OK);
    // With g_WhiteTexture set, stage 0 must still be empty once the draw returns without drawing.
    g_WhiteTexture = white;
    recorder->ClearLog();
    DrawMeshToon(mesh, 0, 0);
    EXPECT_TRUE(recorder->draws().empty());
    plat::Texture* bound = nullptr;
    g_Device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    plat::SafeRelease(bound);
    g_WhiteTexture = nullptr;
    white->Release();
    // The toon effect goes back into the global before the test's own effect is released, so
    // teardown sees the fixture's effect.
    std::swap(g_ToonEffect, other);
    other->Release();
}

}  // namespace
