// The view camera placed each adventure frame: the script's camera position, then camera 1.
#include <gtest/gtest.h>

#include "scenario/camera_place.h"
#include "tests/platform/math/math_expect.h"
#include "tests/scene/camera_fixture.h"

namespace {

// Follow offsets are taken at motion time 0, and the motion is put back afterwards.
TEST_F(Cameras, FollowOffsetsComeFromMotionTimeZero)
{
    FrameObject* dancer = Make(model.rootFrame, "Dancer");
    // This id is what the camera's followFrameId refers to.
    dancer->id = 3;
    // At motion time 5 the dancer stands at x 20, as checked below.
    Animate(dancer, {0, 0, 0}, {40, 0, 0});
    FrameObject* camera = Camera("Cam_Follow");
    camera->followFrameId = 3;
    // At motion time 0 the dancer is at the origin, so this position is the whole follow offset,
    // (0, 10, -5).
    SetFramePosition(camera, g_SceneRoot, 0.0f, 10.0f, -5.0f);
    model.motionSet->time = 5.0f;
    ApplyAnimationSetAt(model.motionSet, 5.0f);
    UpdateFrameWorld(g_SceneRoot);

    // The list is built with the motion rewound to time 0, then the time and the dancer's pose at
    // time 5 are restored.
    BuildCameraList(&model);
    ExpectVectorNear(g_CameraList.followOffsets[1], {0.0f, 10.0f, -5.0f});
    ExpectVectorNear(g_CameraList.followOffsets[2], {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(model.motionSet->time, 5.0f);
    ExpectVectorNear(GetFramePosition(dancer, g_SceneRoot), {20.0f, 0.0f, 0.0f});

    // Wherever the followed frame goes, the camera stays 10 above (and 5 behind) it.
    for (f32 t : {2.0f, 10.0f}) {
        ApplyAnimationSetAt(model.motionSet, t);
        UpdateFrameWorld(g_SceneRoot);
        // At both motion times the camera frame ends at the dancer's position plus the offset, and
        // camera 1 stays current.
        ApplySceneCamera(nullptr, g_SceneRoot);
        ExpectVectorNear(GetFramePosition(g_CameraFrame, g_SceneRoot),
                         GetFramePosition(dancer, g_SceneRoot) + D3DXVECTOR3{0.0f, 10.0f, -5.0f}, 1e-4f);
        EXPECT_EQ(g_CameraList.current, 1);
    }
}

TEST_F(Cameras, WithoutCamerasOnlyTheScriptCameraIsPlaced)
{
    BuildCameraList(&model);
    SetScriptCamera({3.0f, 4.0f, 5.0f});
    FrameObject* reference = Make(nullptr, "SceneCam");
    SetFramePosition(reference, g_SceneRoot, 100.0f, 0.0f, 0.0f);
    // With no cameras, the script camera (3, 4, 5) is added to the reference frame's (100, 0, 0),
    // giving (103, 4, 5). The axes are +z forward and +y up, and the field of view is not set.
    ApplySceneCamera(nullptr, reference);
    ExpectVectorNear(GetFramePosition(g_CameraFrame, g_SceneRoot), {103.0f, 4.0f, 5.0f});
    D3DXVECTOR3 direction, up;
    GetFrameAxes(g_CameraFrame, g_SceneRoot, &direction, &up);
    ExpectVectorNear(direction, {0.0f, 0.0f, 1.0f});
    ExpectVectorNear(up, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(g_FieldOfView, 0.0f);  // not touched
    EXPECT_EQ(g_CameraList.current, 1);
}

TEST_F(Cameras, CameraOneGivesItsPoseAndFieldOfView)
{
    FrameObject* camera = Camera("Cam_A");
    SetFramePosition(camera, g_SceneRoot, 1.0f, 2.0f, 3.0f);
    SetFrameOrientation(camera, g_SceneRoot, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    BuildCameraList(&model);

    struct Case {
        f32 fov, expected;
    } cases[] = {{0.7f, 0.7f}, {0.0f, 0.25f}, {-1.0f, 0.25f}, {std::numeric_limits<f32>::quiet_NaN(), 0.25f}};
    for (const Case& c : cases) {
        camera->fieldOfView = c.fov;
        ApplySceneCamera(nullptr, g_SceneRoot);
        EXPECT_EQ(g_FieldOfView, c.expected);
    }
    // The camera frame's world matrix copies the camera's own.
    ExpectMatrixNear(g_CameraFrame->world, camera->world);
}

TEST_F(Cameras, AnAimingCameraTurnsTheCameraFrameToItsTarget)
{
    FrameObject* target = Make(model.rootFrame, "Target");
    target->id = 5;
    // The camera is at (50, 0, 0) and aims at (0, 0, 50), so the view direction is (-50, 0, 50)
    // normalised, about (-0.7071, 0, 0.7071).
    SetFramePosition(target, g_SceneRoot, 0.0f, 0.0f, 50.0f);
    FrameObject* camera = Camera("Cam_A");
    camera->aimFrameId = 5;
    SetFramePosition(camera, g_SceneRoot, 50.0f, 0.0f, 0.0f);
    BuildCameraList(&model);
    ApplySceneCamera(nullptr, g_SceneRoot);

    ExpectVectorNear(GetFramePosition(g_CameraFrame, g_SceneRoot), {50.0f, 0.0f, 0.0f}, 1e-4f);
    // The view looks along the camera frame's z axis, the third row of its world.
    D3DXVECTOR3 z{g_CameraFrame->world._31, g_CameraFrame->world._32, g_CameraFrame->world._33};
    const f32 r = 0.70710678f;
    ExpectVectorNear(z, {-r, 0.0f, r}, 1e-4f);
    // The turned matrix must hold no NaN or infinite entries.
    EXPECT_TRUE(IsFiniteMatrix(g_CameraFrame->world));
}

}  // namespace
