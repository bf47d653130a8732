// Toon-shaded meshes drawn by the scene drawing on the real GL backend (llvmpipe): the
// ramp's lit and shadowed sides, the outline ring, skinning and transparency. Each test
// saves what it drew as PNG in the build folder.
#include <cmath>

#include "mesh_hanging.h"
#include "platform/fx/effect.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "render/effects.h"
#include "render/frame_ops.h"
#include "render/render_targets.h"
#include "render/transforms.h"
#include "scene/draw_lists.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/light.h"
#include "scene/material.h"
#include "scene/mesh_list.h"
#include "scene/render_interface.h"
#include "render/sprite.h"
#include "scene/model_texture.h"
#include "shading/shading_params.h"
#include "source_effect.h"
#include "sphere_mesh.h"
#include "tests/gfx/gl_fixture.h"

namespace {

// FOV is in radians and feeds both the projection and g_FieldOfView, so Project maps points with
// the same angle that the drawing uses.
constexpr u32 WIDTH = 160, HEIGHT = 120;
constexpr f32 FOV = 0.5f;

// SetUp opens the device and publishes it as g_Device, then builds the registry, the fixed frames,
// the effect, the light and the frames. TearDown releases them in roughly the reverse order and
// clears g_Device before Close.
class ToonGlTest : public plat::GlTest {
protected:
    void SetUp() override
    {
        Open(WIDTH, HEIGHT, 0);
        ASSERT_NE(device, nullptr);
        g_Device = device;
        CreateObjectRegistry();
        CreateFixedFrames();
        ClearLightTable();
        g_ToonEffect = LoadSourceEffect(device, "EF01.ef");
        ASSERT_NE(g_ToonEffect, nullptr);
        g_WhiteTexture = MakeTexture(4, 4, D3DFMT_A8R8G8B8, std::vector<u32>(16, 0xFFFFFFFF));
        // The tests run without outlines unless they turn them on; TearDown sets the flag back to
        // 1.
        g_OutlineOn = 0;
        g_LightLevel = 1.0f;
        g_FieldOfView = FOV;

        // Camera 10 units in front of the origin, looking along +z.
        SetFramePosition(g_CameraFrame, g_SceneRoot, 0, 0, -10);
        // The eye matches the camera frame placed above, so the view matrix and the frame agree.
        const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
        D3DXMATRIX view, projection;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        // The aspect is 160 / 120 = 4/3, and the depth range is 1 to 100. The sphere at the origin
        // lies 10 units from the eye, well inside that range.
        D3DXMatrixPerspectiveFovLH(&projection, FOV, static_cast<f32>(WIDTH) / HEIGHT, 1.0f, 100.0f);
        SetCachedTransform(D3DTS_VIEW, &view);
        SetCachedTransform(D3DTS_PROJECTION, &projection);
        // D3DX row vectors: view times projection takes a world point to clip space in one
        // multiply, and Project uses it.
        D3DXMatrixMultiply(&viewProjection, &view, &projection);

        // A white directional light travelling along +x: the left side (-x) is lit.
        LightObject* light = nullptr;
        ASSERT_EQ(CreateLight(&light), 1);
        D3DLIGHT9 data{};
        data.Type = D3DLIGHT_DIRECTIONAL;
        data.Diffuse = {1, 1, 1, 1};
        data.Direction = {1, 0, 0};
        SetLightData(light, &data);
        sun = light;

        model = MakeFrame(nullptr);
        // bone is a child of model, so turning bone's local matrix moves only the vertices bound
        // to it, about model's origin.
        bone = MakeFrame(model);
    }
    void TearDown() override
    {
        ResetDrawLists(nullptr);
        FreeDrawLists();
        ReleaseObject(sun);
        ReleaseFixedFrames();
        DestroyObjectRegistry();
        plat::SafeRelease(g_ToonEffect);
        plat::SafeRelease(g_WhiteTexture);
        g_OutlineOn = 1;
        g_Device = nullptr;
        Close();
    }

    static FrameObject* MakeFrame(FrameObject* parent)
    {
        FrameObject* frame = nullptr;
        CreateFrame(parent, &frame);
        return frame;
    }

    // A sphere on frame `model`, its upper half on bone 1 (the frame `bone`).
    MeshObject* AddSphere(D3DXVECTOR3 centre, f32 radius, D3DCOLORVALUE diffuse, u32 flags, bool upperOnBone = false)
    {
        // Rings 0 to 7 of the 16 go on palette entry 1 when upperOnBone is set; every other ring,
        // and every ring otherwise, goes on entry 0.
        const SphereData s = MakeSphere(centre, radius, 16, 24, [&](int ring) { return upperOnBone && ring < 8 ? 1u : 0u; });
        MeshObject* mesh = nullptr;
        // EXPECT rather than ASSERT, so a failed creation still lets the helper finish and return.
        EXPECT_EQ(CreateMesh(&mesh, MESH_FVF, s.vertices.data(), static_cast<u32>(s.vertices.size()), s.indices.data(),
                             static_cast<u32>(s.indices.size())),
                  S_OK);
        GiveMaterial(mesh, diffuse);
        mesh->flags = flags;
        if (upperOnBone) {
            const u32 id = 1;
            D3DXMATRIX offset;
            D3DXMatrixIdentity(&offset);
            // One bone with id 1 and an identity offset, bound below to the frame bone, which
            // BoneRotationMovesTheSkinnedVertices later turns.
            SetMeshBones(mesh, 1, &id, &offset);
            mesh->boneFrames[0] = bone;
        }
        HangMesh(model, mesh);
        return mesh;
    }

    plat::Pixels DrawFrame(const char* name)
    {
        // World matrices are refreshed first, so a change made since the last draw, such as the
        // bone's turn, reaches this frame.
        UpdateFrameWorld(g_SceneRoot);
        // Opaque black, which At reads as 0 once alpha is masked, so 0 means background.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        BeginSceneOnce();
        device->SetRenderState(D3DRS_ZENABLE, 1);
        DrawScene(g_SceneRoot, 1);
        // The draw lists are emptied after each frame, so a second DrawFrame in the same test
        // starts from nothing.
        ResetDrawLists(g_SceneRoot);
        EndSceneOnce();
        plat::Pixels pixels = ReadBackBuffer();
        plat::SavePng(pixels, std::string("drawing_") + name);
        return pixels;
    }

    // The pixel a world point lands on.
    void Project(D3DXVECTOR3 p, u32* x, u32* y)
    {
        D3DXVECTOR3 clip;
        // TransformCoord divides by w, giving x and y in -1..1. The y is flipped because pixel
        // rows run downwards. For example, (-1, 0, -1) lies 9 units from the eye: x = 2.94 x -1 /
        // 9 = -0.33, which gives pixel column (0.5 - 0.163) x 160 = 53 in row 60.
        D3DXVec3TransformCoord(&clip, &p, &viewProjection);
        *x = static_cast<u32>((clip.x * 0.5f + 0.5f) * WIDTH);
        *y = static_cast<u32>((0.5f - clip.y * 0.5f) * HEIGHT);
    }
    u32 At(const plat::Pixels& pixels, D3DXVECTOR3 p)
    {
        u32 x, y;
        Project(p, &x, &y);
        // Alpha is dropped, so tests compare 0xRRGGBB only.
        return pixels.at(x, y) & 0xFFFFFF;
    }

    D3DXMATRIX viewProjection;
    LightObject* sun = nullptr;
    FrameObject* model = nullptr;
    FrameObject* bone = nullptr;
};

u32 Red(u32 c) { return (c >> 16) & 0xFF; }
u32 Green(u32 c) { return (c >> 8) & 0xFF; }
u32 Blue(u32 c) { return c & 0xFF; }

TEST_F(ToonGlTest, RampLightsTheSideFacingTheLightAndShadesTheOther)
{
    AddSphere({0, 0, 0}, 1.5f, {1, 1, 1, 1}, 0);
    const plat::Pixels pixels = DrawFrame("ramp");
    // The point on the -x side faces the light, which travels along +x; the point on the +x side
    // faces away.
    const u32 lit = At(pixels, {-1.0f, 0, -1.0f});
    const u32 shaded = At(pixels, {1.0f, 0, -1.0f});
    EXPECT_GE(Red(lit), 250u);
    // 0.4 x 255 = 102.
    EXPECT_NEAR(static_cast<int>(Red(shaded)), 102, 3) << "the darkest band: 0.4";
    // Red equals blue because the shaded band stays grey: white light on a white material.
    EXPECT_EQ(Red(shaded), Blue(shaded));
    EXPECT_EQ(At(pixels, {2.5f, 2.0f, 0}), 0u) << "background";
}

TEST_F(ToonGlTest, OutlineRingOfTheLineColourAroundTheSilhouette)
{
    g_OutlineOn = 1;
    MeshObject* ball = AddSphere({0, 0, 0}, 1.5f, {1, 1, 1, 1}, MESH_FLAG_OUTLINE_BIAS);
    // It is stored with red in the low byte, while the read-back pixel has red in the high byte,
    // hence the 0xFF0000 expected below.
    ball->lineColour = 0x0000FF;  // red
    // At 10 units, radius 1.5 spans about 35 pixels from the centre and 1.6 about 38, so the
    // checked points lie about 3 pixels beyond the silhouette.
    ball->lineWidth = 8.0f;
    const plat::Pixels pixels = DrawFrame("outline");
    // Just outside the silhouette on all four sides: the line colour.
    for (D3DXVECTOR3 p : {D3DXVECTOR3(1.6f, 0, 0), D3DXVECTOR3(-1.6f, 0, 0), D3DXVECTOR3(0, 1.6f, 0),
                          D3DXVECTOR3(0, -1.6f, 0)})
        EXPECT_EQ(At(pixels, p), 0xFF0000u) << p.x << " " << p.y;
    EXPECT_GE(Red(At(pixels, {-1.0f, 0, -1.0f})), 250u);
    // High green shows that the pixel is the white body, not the red ring.
    EXPECT_GE(Green(At(pixels, {-1.0f, 0, -1.0f})), 250u) << "the body covers the outline inside";
    EXPECT_EQ(At(pixels, {2.5f, 0, 0}), 0u);

    g_OutlineOn = 0;
    // The mesh still carries the outline flag, but with the global off no ring is drawn.
    EXPECT_EQ(At(DrawFrame("outline_off"), {1.6f, 0, 0}), 0u);
}

TEST_F(ToonGlTest, BoneRotationMovesTheSkinnedVertices)
{
    // A ball whose upper half hangs on the bone at the origin.
    AddSphere({0, 0.9f, 0}, 0.6f, {1, 1, 1, 1}, MESH_FLAG_UNLIT, true);
    // At rest the ball spans y 0.3 to 1.5, so (0, 1.3) is covered and (-1.3, 0) is empty.
    const plat::Pixels before = DrawFrame("bone_rest");
    EXPECT_NE(At(before, {0, 1.3f, 0}), 0u);
    EXPECT_EQ(At(before, {-1.3f, 0, 0}), 0u);

    D3DXMATRIX turn;
    // A quarter turn about z maps (0, 1.3) to (-1.3, 0).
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
    // The blue ball's two passes leave 0.5 x 0.5 of the white behind it: 255 x 0.25 = 64 red,
    // while blue stays full.
    EXPECT_NEAR(static_cast<int>(Red(overWhite)), 64, 3);
    EXPECT_GE(Blue(overWhite), 250u);
    const u32 overBlack = At(pixels, {1.5f, 0, -3});
    EXPECT_EQ(Red(overBlack), 0u);
    // About 50 pixels right of centre, this point is inside the blue ball's disc but outside the
    // farther white ball's, which is about 29 pixels across in radius. Over black: 127.5, then
    // 127.5 + 0.5 x 127.5 = 191.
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
    // A 0x80 grey second texture halves the white body: about 128 red at the front pole.
    slotTexture(1, 0xFF808080);
    g_SecondTextureOn = 1;
    EXPECT_NEAR(static_cast<int>(Red(At(DrawFrame("second_texture"), {0, 0, -1.5f}))), 128, 2);

    slotTexture(2, 0xFFFFFFFF);
    // Only component 2 is set, and only blue rises; red keeps the 128 that the second texture
    // left.
    ball->overlayColour[2] = 0.5f;
    const u32 c = At(DrawFrame("overlay"), {0, 0, -1.5f});
    EXPECT_NEAR(static_cast<int>(Red(c)), 128, 2);
    EXPECT_GE(Blue(c), 254u) << "0.5 + 0.5";
}

}  // namespace
