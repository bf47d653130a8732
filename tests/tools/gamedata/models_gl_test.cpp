// The dancer on the day stage, drawn by the scene drawing and the toon shading on the real GL
// backend from her first camera, as the benchmark's first frames show her: her face is
// where the camera aims, lit in skin colour, and the sky is behind her. Saves the picture as
// gamedata_dancer.png in the build folder.
#include <cmath>

#include "core/frame_clock.h"
#include "core/graphics.h"
#include "core/object.h"
#include "platform/fx/effect.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "render/effects.h"
#include "render/frame_ops.h"
#include "render/render_targets.h"
#include "render/transforms.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/ik.h"
#include "scene/light.h"
#include "scene/model.h"
#include "scene/model_load.h"
#include "scene/spring_bones.h"
#include "shading/draw_lists.h"
#include "shading/shading_params.h"
#include "tests/platform/gfx/gl_fixture.h"
#include "tests/shading/source_effect.h"
#include "tests/tools/gamedata/builds.h"
#include "tools/gamedata/timeline.h"

namespace {

using namespace gamedata_test;
namespace timeline = gamedata::timeline;

constexpr u32 WIDTH = 320, HEIGHT = 240;

class DancerGlTest : public plat::GlTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Built().status[0], 0);
        Open(WIDTH, HEIGHT, 0);
        ASSERT_NE(device, nullptr);
        g_Device = device;
        CreateObjectRegistry();
        CreateFixedFrames();
        ClearLightTable();
        g_ToonEffect = LoadSourceEffect(device, "EF01.ef");
        ASSERT_NE(g_ToonEffect, nullptr);
        g_WhiteTexture = MakeTexture(4, 4, D3DFMT_A8R8G8B8, std::vector<u32>(16, 0xFFFFFFFF));
        g_LightLevel = 1.0f;
    }
    void TearDown() override
    {
        ResetDrawLists(nullptr);
        FreeDrawLists();
        ClearCameraList();
        if (stage && dancer)
            AddChildFrame(g_SceneRoot, stage->rootFrame);
        if (stage)
            ReleaseModel(stage);
        if (dancer)
            ReleaseModel(dancer);
        g_LightSetIndex = 0;
        ReleaseFixedFrames();
        DestroyObjectRegistry();
        plat::SafeRelease(g_ToonEffect);
        plat::SafeRelease(g_WhiteTexture);
        g_Device = nullptr;
        Close();
    }

    // The scene at motion time t seen from camera n, saved under the name: the last second
    // before it played frame by frame, so that hair and skirt have swung.
    plat::Pixels DrawAt(float t, int n, const char* name, D3DXMATRIX* viewProjection)
    {
        ClearCameraList();
        BuildCameraList(dancer);
        SetModelMotion(dancer, 0);
        const float second = timeline::kUnitsPerSecond, dt = 1.0f / 30;
        UpdateModel(dancer, std::max(0.0f, t - second) / second);
        UpdateFrameWorld(g_SceneRoot);
        ResetBoneDynamics(dancer->rootFrame);
        while (dancer->time < t - 0.01f) {
            g_FrameDelta = dt;
            UpdateModel(dancer, std::min(dt, (t - dancer->time) / second));
            UpdateFrameWorld(g_SceneRoot);
            SolveIkSubtree(g_SceneRoot);
            UpdateBoneDynamics(g_SceneRoot, 1, 1);
        }
        g_FrameDelta = 0;
        FrameObject* camera = g_CameraList.cameras[n];
        EXPECT_NE(camera, nullptr);
        SetFrameWorldMatrix(g_CameraFrame, &camera->world);
        if (g_CameraList.followFrames[n])
            SetFramePosition(g_CameraFrame, g_SceneRoot,
                             GetFramePosition(g_CameraList.followFrames[n], g_SceneRoot) +
                                 g_CameraList.followOffsets[n]);
        AimFrameAt(g_CameraFrame, g_CameraList.aimFrames[n]);
        UpdateFrameWorld(g_SceneRoot);
        UpdateViewFromCamera();
        D3DXMATRIX view, projection;
        GetCachedTransform(D3DTS_VIEW, &view);
        D3DXMatrixPerspectiveFovLH(&projection, camera->fieldOfView, f32(WIDTH) / HEIGHT, 1.0f, 1000.0f);
        SetCachedTransform(D3DTS_PROJECTION, &projection);
        D3DXMatrixMultiply(viewProjection, &view, &projection);

        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF00FF, 1.0f, 0);
        BeginSceneOnce();
        device->SetRenderState(D3DRS_ZENABLE, 1);
        DrawScene(g_SceneRoot, 1);
        ResetDrawLists(g_SceneRoot);
        EndSceneOnce();
        plat::Pixels pixels = ReadBackBuffer();
        plat::SavePng(pixels, name);
        return pixels;
    }

    ModelObject* stage = nullptr;
    ModelObject* dancer = nullptr;
};

TEST_F(DancerGlTest, FirstCameraSeesHerFaceInSkinColourBeforeTheSky)
{
    ModelShading shading;  // the self-shadow light and bias the model files carry
    InGameFolder([&] {
        LoadModelFile("MDT\\bg\\bg_01.MDT", &stage, &shading);
        LoadModelFile("MDT\\Demo\\Demo.MDT", &dancer, &shading);
    });
    ApplyModelShading(shading);
    ASSERT_TRUE(stage && dancer);
    g_LightSetIndex = 0;
    AddChildFrame(dancer->rootFrame, stage->rootFrame);

    // Halfway through the greeting's wave, on camera 2 (the face).
    D3DXMATRIX viewProjection;
    plat::Pixels pixels = DrawAt(timeline::kMusicStart - 30, 2, "gamedata_dancer", &viewProjection);
    auto at = [&](D3DXVECTOR3 p) {
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &p, &viewProjection);
        u32 x = u32((clip.x * 0.5f + 0.5f) * WIDTH), y = u32((0.5f - clip.y * 0.5f) * HEIGHT);
        return pixels.at(std::min(x, WIDTH - 1), std::min(y, HEIGHT - 1)) & 0xFFFFFF;
    };
    FrameObject* face = nullptr;
    FindFrameByName(dancer->rootFrame, "Face_ema", &face);
    ASSERT_NE(face, nullptr);
    // The cheek below the eyes: skin, warm and bright.
    D3DXVECTOR3 cheek = GetFramePosition(face, g_SceneRoot) + D3DXVECTOR3{-3, -3, -1};
    u32 skin = at(cheek);
    u32 r = skin >> 16, g = (skin >> 8) & 0xFF, b = skin & 0xFF;
    EXPECT_GT(r, 120u) << std::hex << skin;
    EXPECT_GE(r, g) << std::hex << skin;
    EXPECT_GE(g, b) << std::hex << skin;
    // Nothing is left of the clear colour: the sky dome closes the view.
    int cleared = 0;
    for (u32 c : pixels.argb)
        cleared += (c & 0xFFFFFF) == 0xFF00FF;
    EXPECT_EQ(cleared, 0);

    // Wider views for the eye: the steps, the chorus from the side, the jumps from below.
    D3DXMATRIX unused;
    DrawAt(timeline::BeatToMotionTime(30), 1, "gamedata_dancer_steps", &unused);
    DrawAt(timeline::BeatToMotionTime(57), 3, "gamedata_dancer_chorus", &unused);
    DrawAt(timeline::BeatToMotionTime(79.2f), 6, "gamedata_dancer_spin", &unused);
    DrawAt(timeline::BeatToMotionTime(90.25f), 4, "gamedata_dancer_jump", &unused);
}

}  // namespace
