// The soft filter and the depth of field on the GL backend: a uniform picture stays as it
// is, an edge softens evenly on both sides wherever it lies (the rectangle given masks
// nothing: the frame drawers' rectangle starts at the pillarbox offset on a wide frame, and
// the strip left of it once stayed sharp), and the depth of field blurs the stage but keeps
// the masked character sharp.
#include <cstdlib>
#include <string>

#include "core/graphics.h"
#include "platform/math/matrix.h"
#include "render/transforms.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/light.h"
#include "shading/draw_lists.h"
#include "shading/soft_filter.h"
#include "tests/shading/effects_gl_fixture.h"
#include "tests/shading/mesh_hanging.h"
#include "tests/shading/sphere_mesh.h"

namespace {

using SoftFilterGlTest = EffectsGlTest;

TEST_F(SoftFilterGlTest, UniformPictureStaysUniform)
{
    Fill(0xFF336699);
    BeginSceneOnce();
    EXPECT_EQ(ApplySoftFilter(0, 0, W, H, SOFT_FILTER_BLEND), 0);
    EndSceneOnce();
    const plat::Pixels p = Save("soft_uniform");
    int worst = 0;
    for (u32 y = 0; y < H; ++y)
        for (u32 x = 0; x < W; ++x) {
            const u32 c = p.at(x, y);
            worst = std::max({worst, std::abs(Red(c) - 0x33), std::abs(Green(c) - 0x66), std::abs(Blue(c) - 0x99)});
        }
    EXPECT_LE(worst, 1);
}

// A black left half and a white right half (of 320 x 240), softened with the rectangle given.
struct EdgeCase {
    const char* name;
    int mode;
    f32 left, width;
    int besideEdge;  // the black pixel beside the edge afterwards
};

class SoftFilterEdgeTest : public EffectsGlTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(SoftFilterEdgeTest, EdgeSoftensEvenlyInsideTheRectangleAndOutsideIt)
{
    const EdgeCase& c = GetParam();
    constexpr u32 EDGE = W / 2;
    Fill(0xFF000000);
    Fill(0xFFFFFFFF, EDGE, 0, W, H);
    // Filtered reads, as the glow leaves the samplers.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    BeginSceneOnce();
    EXPECT_EQ(ApplySoftFilter(c.left, 0, c.width, H, c.mode), 0);
    EndSceneOnce();
    const plat::Pixels p = Save(c.name);
    const u32 y = H / 2;
    EXPECT_EQ(Red(p.at(5, y)), 0);
    EXPECT_EQ(Red(p.at(W - 5, y)), 255);
    EXPECT_NEAR(Red(p.at(EDGE - 1, y)), c.besideEdge, 8);
    // Mirror pixels add up to white: the blur is centred on each pixel, not shifted.
    for (u32 k = 0; k < 20; ++k)
        EXPECT_NEAR(Red(p.at(EDGE - 1 - k, y)) + Red(p.at(EDGE + k, y)), 255, 3) << k;
}

INSTANTIATE_TEST_SUITE_P(Rectangles, SoftFilterEdgeTest,
                         // Blended, a quarter of the blur shows beside the edge; blurred
                         // only, about half of the white.
                         ::testing::Values(EdgeCase{"soft_edge", SOFT_FILTER_BLEND, 0, 320, 32},
                                           EdgeCase{"soft_edge_right_of_rectangle", SOFT_FILTER_BLEND, 0, 120, 32},
                                           EdgeCase{"soft_edge_inside", SOFT_FILTER_BLEND, 80, 160, 32},
                                           EdgeCase{"soft_edge_left_of_rectangle", SOFT_FILTER_BLEND, 200, 320, 32},
                                           EdgeCase{"blur_edge", SOFT_FILTER_BLUR, 0, 320, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

// A red sphere before vertical stripes of black and white, four pixels wide, over a back
// buffer of each multisample level the setup offers.
class DepthOfFieldGlTest : public EffectsGlTest, public ::testing::WithParamInterface<u32> {
protected:
    void SetUp() override
    {
        samples = GetParam();
        EffectsGlTest::SetUp();
        CreateObjectRegistry();
        CreateFixedFrames();
        ClearLightTable();
        g_ToonEffect = LoadSourceEffect(device, "EF01.ef");
        ASSERT_NE(g_ToonEffect, nullptr);
        g_OutlineOn = 0;
        g_LightLevel = 1.0f;
        g_FieldOfView = 0.5f;
        SetFramePosition(g_CameraFrame, g_SceneRoot, 0, 0, -10);
        const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
        D3DXMATRIX view, projection;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, 0.5f, static_cast<f32>(W) / H, 1.0f, 100.0f);
        SetCachedTransform(D3DTS_VIEW, &view);
        SetCachedTransform(D3DTS_PROJECTION, &projection);
        CreateLight(&sun_);
        D3DLIGHT9 data{};
        data.Type = D3DLIGHT_DIRECTIONAL;
        data.Diffuse = {1, 1, 1, 1};
        data.Direction = {1, -1, 1};
        SetLightData(sun_, &data);
        CreateFrame(nullptr, &model_);
    }
    void TearDown() override
    {
        ResetDrawLists(nullptr);
        FreeDrawLists();
        ReleaseObject(sun_);
        ReleaseFixedFrames();
        DestroyObjectRegistry();
        plat::SafeRelease(g_ToonEffect);
        g_OutlineOn = 1;
        EffectsGlTest::TearDown();
    }

    void AddSphere(u32 flags)
    {
        const SphereData s = MakeSphere({0, 0, 0}, 1.5f, 16, 24, [](int) { return 0u; });
        MeshObject* mesh = nullptr;
        ASSERT_EQ(CreateMesh(&mesh, MESH_FVF, s.vertices.data(), static_cast<u32>(s.vertices.size()), s.indices.data(),
                             static_cast<u32>(s.indices.size())),
                  S_OK);
        GiveMaterial(mesh, {1.0f, 0.25f, 0.25f, 1});
        mesh->flags = flags;
        HangMesh(model_, mesh);
    }

    // The frame as the benchmark draws it, before (sharp) and after the depth of field.
    void Draw(const char* name, plat::Pixels* sharp, plat::Pixels* out)
    {
        UpdateFrameWorld(g_SceneRoot);
        Fill(0xFF000000);
        for (i32 x = 0; x < static_cast<i32>(W); x += 8)
            Fill(0xFFFFFFFF, x, 0, x + 4, H);
        BeginSceneOnce();
        device->SetRenderState(D3DRS_ZENABLE, 1);
        DrawScene(g_SceneRoot, 0);
        EndSceneOnce();
        *sharp = ReadBackBuffer();
        BeginSceneOnce();
        EXPECT_EQ(RenderDepthOfField(0), 1);
        EXPECT_EQ(ApplySoftFilter(0, 0, W, H, SOFT_FILTER_BLUR), 0);
        EXPECT_EQ(RenderDepthOfField(1), 1);
        ResetDrawLists(g_SceneRoot);
        *out = Save(name);
    }

    LightObject* sun_ = nullptr;
    FrameObject* model_ = nullptr;
};

// Largest change of any channel over the pixels of one row.
int LargestChange(const plat::Pixels& a, const plat::Pixels& b, u32 y, u32 from, u32 to)
{
    int worst = 0;
    for (u32 x = from; x < to; ++x)
        worst =
            std::max({worst, std::abs(Red(a.at(x, y)) - Red(b.at(x, y))),
                      std::abs(Green(a.at(x, y)) - Green(b.at(x, y))), std::abs(Blue(a.at(x, y)) - Blue(b.at(x, y)))});
    return worst;
}

TEST_P(DepthOfFieldGlTest, BlursTheStageAndKeepsTheMaskedCharacterSharp)
{
    for (bool masked : {true, false}) {
        ResetDrawLists(nullptr);
        if (model_->meshList)
            model_->meshList->items[0]->flags = masked ? MESH_FLAG_DOF_MASK : 0;
        else
            AddSphere(masked ? MESH_FLAG_DOF_MASK : 0);
        plat::Pixels sharp, out;
        const std::string name = std::string(masked ? "dof_masked" : "dof_unmasked") + "_x" + std::to_string(samples);
        Draw(name.c_str(), &sharp, &out);
        const u32 y = H / 2;
        // The sphere's extent on the middle row: red, not grey like the stripes.
        u32 left = 0, right = 0;
        for (u32 x = 0; x < W; ++x)
            if (Red(sharp.at(x, y)) > Blue(sharp.at(x, y)) + 40) {
                left = left ? left : x;
                right = x;
            }
        ASSERT_GT(right, left + 60) << "the sphere is drawn";
        // The stage far from the sphere loses its stripes either way.
        EXPECT_LT(std::abs(Red(out.at(20, y)) - Red(out.at(24, y))), 40);
        EXPECT_LT(std::abs(Red(out.at(20, 20)) - Red(out.at(24, 20))), 40);
        // The sphere right up to its outline: as drawn with the mask, blurred into the
        // stripes without it.
        const int change = LargestChange(sharp, out, y, left, right + 1);
        if (masked)
            EXPECT_LE(change, 1);
        else
            EXPECT_GT(change, 30);
    }
}

// The glow's bright pass draws the bright meshes again over the scene's depth: the bright
// image holds the sphere as the scene shows it at every sample count, not the samples a
// pixel-centre depth happens to pass.
TEST_P(DepthOfFieldGlTest, TheBrightPassSeesTheWholeBrightSphere)
{
    AddSphere(MESH_FLAG_BRIGHT);
    UpdateFrameWorld(g_SceneRoot);
    Fill(0xFF000000);
    BeginSceneOnce();
    device->SetRenderState(D3DRS_ZENABLE, 1);
    DrawScene(g_SceneRoot, 1);
    ResetDrawLists(g_SceneRoot);
    EndSceneOnce();
    const plat::Pixels scene = ReadBackBuffer();
    const plat::Pixels bright = Read(g_ScreenWorkSurface2);
    plat::SavePng(bright, "effects_bright_pass_x" + std::to_string(samples));
    int worst = 0;
    u32 inside = 0;
    for (u32 y = 0; y < H; ++y)
        for (u32 x = 0; x < W; ++x) {
            const int dx = static_cast<int>(x) - static_cast<int>(W / 2),
                      dy = static_cast<int>(y) - static_cast<int>(H / 2);
            if (dx * dx + dy * dy > 40 * 40)
                continue;  // well inside the sphere's outline
            ++inside;
            worst = std::max(worst, std::abs(Red(bright.at(x, y)) - Red(scene.at(x, y))));
        }
    ASSERT_GT(inside, 4000u);
    EXPECT_GT(Red(scene.at(W / 2, H / 2)), 100) << "the sphere is drawn";
    EXPECT_LE(worst, 3) << "the bright image holds the sphere as drawn";
}

INSTANTIATE_TEST_SUITE_P(Samples, DepthOfFieldGlTest, ::testing::Values(0u, 2u, 4u),
                         [](const auto& info) { return "x" + std::to_string(info.param); });

}  // namespace
