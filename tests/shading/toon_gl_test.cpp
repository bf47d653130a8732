// Toon-shaded meshes drawn by the scene drawing on the real GL backend (llvmpipe): the
// ramp's lit and shadowed sides, the outline ring, skinning and transparency. Each test
// saves what it drew as PNG in the build folder.
#include "render/sprite.h"
#include "tests/scene/model_texture.h"
#include "tests/shading/scene_gl_fixture.h"

namespace {

using ToonGlTest = SceneGlTest;

TEST_F(ToonGlTest, RampLightsTheSideFacingTheLightAndShadesTheOther)
{
    AddSphere({0, 0, 0}, 1.5f, {1, 1, 1, 1}, 0);
    const plat::Pixels pixels = DrawFrame("ramp");
    const u32 lit = At(pixels, {-1.0f, 0, -1.0f});
    const u32 shaded = At(pixels, {1.0f, 0, -1.0f});
    EXPECT_GE(Red(lit), 250u);
    EXPECT_NEAR(static_cast<int>(Red(shaded)), 102, 3) << "the darkest band: 0.4";
    EXPECT_EQ(Red(shaded), Blue(shaded));
    EXPECT_EQ(At(pixels, {2.5f, 2.0f, 0}), 0u) << "background";
}

// The sun on a frame inside the model, turned a quarter round: its z axis, and so the
// light, runs along +x. Seen by a camera turned 45 degrees to the right, the side of the
// ball that faces -x, towards the light, is lit and the side facing away is shaded.
TEST_F(ToonGlTest, ATurnedLightFrameLightsTheSideItFacesSeenByATurnedCamera)
{
    AddSphere({0, 0, 0}, 1.5f, {1, 1, 1, 1}, 0);
    FrameObject* lamp = MakeFrame(model);
    D3DXMATRIX quarter;
    D3DXMatrixRotationY(&quarter, 3.14159265f / 2.0f);
    SetFrameLocalMatrix(lamp, &quarter);
    AddRefObject(sun);
    ClearFrameLight(g_LightFrame);
    SetFrameLight(lamp, sun);
    ReleaseObject(sun);

    const D3DXVECTOR3 eye(-7.071f, 0, -7.071f), at(0, 0, 0), up(0, 1, 0);
    const D3DXMATRIX camera = Facing(eye, at - eye);
    SetFrameWorldMatrix(g_CameraFrame, &camera);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, FOV, static_cast<f32>(WIDTH) / HEIGHT, 1.0f, 100.0f);
    SetCachedTransform(D3DTS_VIEW, &view);
    D3DXMatrixMultiply(&viewProjection, &view, &projection);

    const plat::Pixels pixels = DrawFrame("turned_light");
    const u32 towards = At(pixels, {-1.5f, 0, 0});     // faces -x and the camera
    const u32 away = At(pixels, {0.75f, 0, -1.299f});  // faces +x and the camera
    EXPECT_GE(Red(towards), 250u);
    EXPECT_NEAR(static_cast<int>(Red(away)), 102, 3) << "the darkest band: 0.4";
}

TEST_F(ToonGlTest, OutlineRingOfTheLineColourAroundTheSilhouette)
{
    g_OutlineOn = 1;
    MeshObject* ball = AddSphere({0, 0, 0}, 1.5f, {1, 1, 1, 1}, MESH_FLAG_OUTLINE_BIAS);
    ball->lineColour = 0x0000FF;  // red
    ball->lineWidth = 8.0f;
    const plat::Pixels pixels = DrawFrame("outline");
    // Just outside the silhouette on all four sides: the line colour.
    for (D3DXVECTOR3 p :
         {D3DXVECTOR3(1.6f, 0, 0), D3DXVECTOR3(-1.6f, 0, 0), D3DXVECTOR3(0, 1.6f, 0), D3DXVECTOR3(0, -1.6f, 0)})
        EXPECT_EQ(At(pixels, p), 0xFF0000u) << p.x << " " << p.y;
    EXPECT_GE(Red(At(pixels, {-1.0f, 0, -1.0f})), 250u);
    EXPECT_GE(Green(At(pixels, {-1.0f, 0, -1.0f})), 250u) << "the body covers the outline inside";
    EXPECT_EQ(At(pixels, {2.5f, 0, 0}), 0u);

    g_OutlineOn = 0;
    EXPECT_EQ(At(DrawFrame("outline_off"), {1.6f, 0, 0}), 0u);
}

TEST_F(ToonGlTest, BoneRotationMovesTheSkinnedVertices)
{
    // A ball whose upper half hangs on the bone at the origin.
    AddSphere({0, 0.9f, 0}, 0.6f, {1, 1, 1, 1}, MESH_FLAG_UNLIT, true);
    const plat::Pixels before = DrawFrame("bone_rest");
    EXPECT_NE(At(before, {0, 1.3f, 0}), 0u);
    EXPECT_EQ(At(before, {-1.3f, 0, 0}), 0u);

    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, 3.14159265f / 2.0f);  // +y turns to -x
    SetFrameLocalMatrix(bone, &turn);
    const plat::Pixels after = DrawFrame("bone_turned");
    EXPECT_EQ(At(after, {0, 1.3f, 0}), 0u) << "the upper half has left";
    EXPECT_NE(At(after, {-1.3f, 0, 0}), 0u) << "and arrived on the left";
    EXPECT_NE(At(after, {0, 0.5f, 0}), 0u) << "the lower half stays";
}

TEST_F(ToonGlTest, TransparentMeshBlendsOverWhatIsBehindIt)
{
    AddSphere({0, 0, 2}, 1.5f, {1, 1, 1, 1}, MESH_FLAG_UNLIT);
    AddSphere({0.8f, 0, -2}, 1.0f, {0, 0, 1, 0.5f}, MESH_FLAG_UNLIT);
    const plat::Pixels pixels = DrawFrame("transparency");
    // Each side of a transparent mesh is drawn twice (without, then with depth write), so
    // alpha 0.5 covers 1 - 0.5 x 0.5 of what lies behind.
    const u32 overWhite = At(pixels, {0.3f, 0, -3});
    EXPECT_NEAR(static_cast<int>(Red(overWhite)), 64, 3);
    EXPECT_GE(Blue(overWhite), 250u);
    const u32 overBlack = At(pixels, {1.5f, 0, -3});
    EXPECT_EQ(Red(overBlack), 0u);
    EXPECT_NEAR(static_cast<int>(Blue(overBlack)), 191, 3);
}

TEST_F(ToonGlTest, SecondTextureModulatesTheBodyAndTheOverlayAddsItsColour)
{
    MeshObject* ball = AddSphere({0, 0, 0}, 1.5f, {1, 1, 1, 1}, MESH_FLAG_UNLIT);
    auto slotTexture = [&](u32 slot, u32 argb) {
        SpriteObject* sprite = MakeModelTexture(slot == 1 ? "second.png" : "overlay.png", 0);
        sprite->texture = MakeTexture(4, 4, D3DFMT_A8R8G8B8, std::vector<u32>(16, argb));
        SetMeshTexture(ball, slot, sprite);
        ReleaseObject(sprite);
    };
    slotTexture(1, 0xFF808080);
    g_SecondTextureOn = 1;
    EXPECT_NEAR(static_cast<int>(Red(At(DrawFrame("second_texture"), {0, 0, -1.5f}))), 128, 2);

    slotTexture(2, 0xFFFFFFFF);
    ball->overlayColour[2] = 0.5f;
    const u32 c = At(DrawFrame("overlay"), {0, 0, -1.5f});
    EXPECT_NEAR(static_cast<int>(Red(c)), 128, 2);
    EXPECT_GE(Blue(c), 254u) << "0.5 + 0.5";
}

}  // namespace
