// The back highlight and the self shadow drawn by the scene drawing on the real GL backend
// (llvmpipe): the highlight band along the silhouette, a box's shadow on a wall, and a
// mesh drawn over the finished frame. Each test saves what it drew as PNG in the build
// folder.
#include "core/settings.h"
#include "render/sprite.h"
#include "tests/scene/model_texture.h"
#include "tests/shading/scene_gl_fixture.h"
#include "tests/shading/shadow_map_targets.h"

namespace {

class ShadingGlTest : public SceneGlTest {
protected:
    void SetUp() override
    {
        SceneGlTest::SetUp();
        g_ToonHighlightEffect = LoadSourceEffect(device, "EF02.ef");
        ASSERT_NE(g_ToonHighlightEffect, nullptr);
        g_ShadowEffect = LoadSourceEffect(device, "EF03.ef");
        ASSERT_NE(g_ShadowEffect, nullptr);
        g_DefaultStage2Texture = MakeTexture(4, 4, D3DFMT_X8R8G8B8, std::vector<u32>(16, 0xFF8080FF));
    }
    void TearDown() override
    {
        ReleaseShadowMapTargets();
        plat::SafeRelease(g_ScreenWorkTexture1);
        plat::SafeRelease(g_DefaultStage2Texture);
        plat::SafeRelease(g_ShadowEffect);
        plat::SafeRelease(g_ToonHighlightEffect);
        g_SystemBlock.backHighlightOn = 0;
        g_SelfShadowOn = 0;
        g_ShadowLightNear = 1.0f;
        g_ShadowLightFar = 400.0f;
        SceneGlTest::TearDown();
    }
};

TEST_F(ShadingGlTest, BackHighlightBrightensTheSilhouetteInTheLightsSpecularColour)
{
    sun->d3dLight.Specular = {0.6f, 0.6f, 0.0f, 1.0f};
    MeshObject* ball = AddSphere({0, 0, 0}, 1.5f, {1, 1, 1, 1}, 0);
    ball->material->d3dMaterial.Specular = {1, 1, 1, 1};
    ball->material->d3dMaterial.Power = 1.0f;  // the widest band
    // On the sphere: near the right edge (the shaded side, turned away from the eye) and
    // facing the camera.
    const D3DXVECTOR3 shadedEdge(1.3f, 0, -0.75f), centre(0, 0, -1.5f);

    const plat::Pixels plain = DrawFrame("highlight_off");
    g_SystemBlock.backHighlightOn = 1;
    const plat::Pixels lit = DrawFrame("highlight_on");

    const u32 before = At(plain, shadedEdge), after = At(lit, shadedEdge);
    EXPECT_NEAR(static_cast<int>(Red(before)), 102, 3) << "the darkest band";
    EXPECT_NEAR(static_cast<int>(Red(after)), 102 + 153, 3) << "plus the specular 0.6";
    EXPECT_NEAR(static_cast<int>(Green(after)), 102 + 153, 3);
    EXPECT_EQ(Blue(after), Blue(before)) << "the specular has no blue";
    EXPECT_EQ(At(lit, centre), At(plain, centre)) << "no highlight where the surface faces the eye";

    // A black highlight map takes it away again.
    SpriteObject* sprite = MakeModelTexture("black.png", 0);
    sprite->texture = MakeTexture(4, 4, D3DFMT_X8R8G8B8, std::vector<u32>(16, 0xFF000000));
    SetMeshTexture(ball, 3, sprite);
    ReleaseObject(sprite);
    EXPECT_EQ(At(DrawFrame("highlight_masked"), shadedEdge), before);
}

TEST_F(ShadingGlTest, BoxShadowDarkensTheWallBehindIt)
{
    ASSERT_TRUE(MakeShadowMapTargets(device, 256, 256));
    g_SelfShadowOn = 1;
    sun->shadowValue = 1;
    g_ShadowLightNear = 1.0f;
    g_ShadowLightFar = 40.0f;
    // The light 20 units away towards the upper left and front, aimed at the origin.
    D3DXVECTOR3 direction(0.2f, -0.2f, 1.0f);
    D3DXVec3Normalize(&direction, &direction);
    AimSun(direction * -20.0f, direction);
    AddShape(MakeBox({0, 0, 2}, {4, 4, 0.05f}), {1, 1, 1, 1}, MESH_FLAG_SHADOW);  // the wall
    AddShape(MakeBox({0, 0, 0}, {0.5f, 0.5f, 0.5f}), {1, 1, 1, 1}, MESH_FLAG_SHADOW);

    const plat::Pixels pixels = DrawFrame("self_shadow");
    // The box's shadow falls about half a unit right of and below it.
    const u32 shadowed = At(pixels, {0.8f, -0.8f, 1.95f});
    const u32 open = At(pixels, {-1.5f, 1.5f, 1.95f});
    EXPECT_GE(Red(open), 250u);
    EXPECT_NEAR(static_cast<int>(Red(shadowed)), 102, 3) << "the darkest band in shadow";
    EXPECT_GE(Red(At(pixels, {1.8f, -1.8f, 1.95f})), 250u) << "past the shadow the wall is lit again";
    EXPECT_GE(Red(At(pixels, {0, 0, -0.5f})), 250u) << "the box's face towards the light is lit";
    EXPECT_EQ(g_SelfShadowOn, 1);

    g_SelfShadowOn = 0;
    EXPECT_GE(Red(At(DrawFrame("self_shadow_off"), {0.8f, -0.8f, 1.95f})), 250u);
}

TEST_F(ShadingGlTest, AfterPostMeshShowsTheFinishedFrameThroughIt)
{
    ASSERT_EQ(device->CreateTexture(WIDTH, HEIGHT, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &g_ScreenWorkTexture1),
              S_OK);
    // Red above, blue below, behind a grey after-post ball.
    AddShape(MakeBox({0, 2, 3}, {4, 2, 0.05f}), {1, 0, 0, 1}, MESH_FLAG_UNLIT);
    AddShape(MakeBox({0, -2, 3}, {4, 2, 0.05f}), {0, 0, 1, 1}, MESH_FLAG_UNLIT);
    AddSphere({0, 0, 0}, 1.5f, {0.5f, 0.5f, 0.5f, 1}, MESH_FLAG_AFTER_POST);

    const plat::Pixels without = DrawFrame("after_post_off");
    EXPECT_EQ(At(without, {0, 0.7f, -1.3f}), 0xFF0000u) << "not drawn before the post-processing";
    const plat::Pixels with = DrawFrame("after_post", true);
    const u32 upper = At(with, {0, 0.7f, -1.3f}), lower = At(with, {0, -0.7f, -1.3f});
    EXPECT_NEAR(static_cast<int>(Red(upper)), 128, 3);
    EXPECT_EQ(Blue(upper), 0u);
    EXPECT_NEAR(static_cast<int>(Blue(lower)), 128, 3);
    EXPECT_EQ(Red(lower), 0u);
    EXPECT_EQ(At(with, {2.5f, 1.0f, 2.9f}), 0xFF0000u) << "untouched outside the ball";
}

}  // namespace
