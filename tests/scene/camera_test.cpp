#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/scene/device_fixture.h"
#include "tests/platform/math/math_expect.h"
#include "platform/math/vector.h"
#include "scene/animation.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/model.h"

namespace {

struct Cameras : SceneDeviceTest {
    void SetUp() override
    {
        SceneDeviceTest::SetUp();
        model.rootFrame = Make(nullptr, "Stage");
        g_FieldOfView = 0.0f;
    }
    void TearDown() override
    {
        ClearCameraList();
        ReleaseObject(model.motionSet);
        SceneDeviceTest::TearDown();  // the root frame goes with the scene root
    }

    FrameObject* Camera(const char* name, FrameObject* parent = nullptr)
    {
        FrameObject* frame = Make(parent ? parent : model.rootFrame, name);
        frame->flags |= FRAME_FLAG_CAMERA;
        return frame;
    }

    std::vector<std::string> CameraNames()
    {
        std::vector<std::string> names;
        for (i32 i = 1; i < CAMERA_ENTRIES && g_CameraList.cameras[i]; ++i)
            names.push_back(g_CameraList.cameras[i]->header.name);
        return names;
    }

    static void SetScriptCamera(D3DXVECTOR3 p)
    {
        g_GameState.cameraPos[0] = p.x;
        g_GameState.cameraPos[1] = p.y;
        g_GameState.cameraPos[2] = p.z;
    }

    // A track on frame with position keys at times 0 and 10.
    void Animate(FrameObject* frame, D3DXVECTOR3 at0, D3DXVECTOR3 at10)
    {
        if (!model.motionSet)
            CreateAnimationSet(&model.motionSet, 0);
        AnimTrackObject* track;
        CreateAnimationTrack(&track, 0);
        for (auto [t, p] : {std::pair{0.0f, at0}, std::pair{10.0f, at10}}) {
            AnimKey key = ANIM_KEY_UNUSED;
            key.time = t;
            key.hasPosition = 1;
            key.position = p;
            AddTrackKey(track, key);
        }
        BindTrackToFrame(track, frame);
        AddTrackToSet(model.motionSet, track);
        ReleaseObject(track);
    }

    ModelObject model{};
};

// The key starts at the first "_" and compares over the earlier key's length up to its
// next "_"; equal keys keep their tree order.
TEST_F(Cameras, BuildSortsByTheNameKey)
{
    struct Case {
        std::vector<const char*> tree;
        std::vector<const char*> sorted;
    } cases[] = {
        {{"Cam_B", "Cam_A", "Cam_C"}, {"Cam_A", "Cam_B", "Cam_C"}},
        {{"cam_3", "cam_12"}, {"cam_12", "cam_3"}},
        {{"x_2_far", "y_1", "z_2_near"}, {"y_1", "x_2_far", "z_2_near"}},
        {{"Front", "Back", "Side"}, {"Back", "Front", "Side"}},
        {{"b_A", "a_A", "B_A"}, {"b_A", "a_A", "B_A"}},
        {{"Top_a", "Top_B"}, {"Top_B", "Top_a"}},  // bytes with case
        {{"_", "_9", "a_"}, {"_", "a_", "_9"}},
    };
    for (const Case& c : cases) {
        ClearCameraList();
        for (const char* name : c.tree)
            Camera(name);
        BuildCameraList(&model);
        std::vector<std::string> expected(c.sorted.begin(), c.sorted.end());
        EXPECT_EQ(CameraNames(), expected) << c.tree[0];
        EXPECT_EQ(g_CameraList.current, 0);
        EXPECT_EQ(g_CameraList.cameras[0], nullptr);
        while (GetChildCount(model.rootFrame) > 0)
            ReleaseObject(GetChildFrame(model.rootFrame, 0));
    }
}

TEST_F(Cameras, AtMostElevenAreTakenInTreeOrder)
{
    FrameObject* rig = Make(model.rootFrame, "Rig");
    for (int i = 0; i < 13; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "c_%02d", i);
        Camera(name, i % 2 ? rig : nullptr);  // depth first: the rig's cameras come first
    }
    BuildCameraList(&model);
    std::vector<std::string> names = CameraNames();
    ASSERT_EQ(names.size(), 11u);
    // The rig (odd numbers, 6 of them) is visited before the root's later children.
    EXPECT_EQ(names.front(), "c_00");
    EXPECT_EQ(names.back(), "c_11");
    EXPECT_EQ(std::count(names.begin(), names.end(), "c_12"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "c_10"), 0);
}

TEST_F(Cameras, ANullModelOnlyEmptiesTheEntries)
{
    Camera("Cam_A");
    BuildCameraList(&model);
    g_CameraList.previous = 3;
    g_CameraList.manualOffset = {1, 2, 3};
    BuildCameraList(nullptr);
    EXPECT_EQ(g_CameraList.cameras[1], nullptr);
    EXPECT_EQ(g_CameraList.current, 0);
    EXPECT_EQ(g_CameraList.previous, 3);
    ClearCameraList();
    EXPECT_EQ(g_CameraList.previous, 0);
    EXPECT_EQ(g_CameraList.manualOffset.x, 0.0f);
}

TEST_F(Cameras, AimAndFollowFramesAreFoundByNumber)
{
    FrameObject* target = Make(model.rootFrame, "Target");
    target->id = 7;
    FrameObject* camera = Camera("Cam_A");
    camera->aimFrameId = 7;
    camera->followFrameId = 99;  // no such frame
    FrameObject* other = Camera("Cam_B");
    other->followFrameId = 7;
    other->aimFrameId = 0;  // no frame, although frames made at run time carry number 0
    BuildCameraList(&model);
    EXPECT_EQ(g_CameraList.aimFrames[1], target);
    EXPECT_EQ(g_CameraList.followFrames[1], nullptr);
    EXPECT_EQ(g_CameraList.aimFrames[2], nullptr);
    EXPECT_EQ(g_CameraList.followFrames[2], target);
}

// Follow offsets are taken at motion time 0, and the motion is put back afterwards.
TEST_F(Cameras, FollowOffsetsComeFromMotionTimeZero)
{
    FrameObject* dancer = Make(model.rootFrame, "Dancer");
    dancer->id = 3;
    Animate(dancer, {0, 0, 0}, {40, 0, 0});
    FrameObject* camera = Camera("Cam_Follow");
    camera->followFrameId = 3;
    SetFramePosition(camera, g_SceneRoot, 0.0f, 10.0f, -5.0f);
    model.motionSet->time = 5.0f;
    ApplyAnimationSetAt(model.motionSet, 5.0f);
    UpdateFrameWorld(g_SceneRoot);

    BuildCameraList(&model);
    ExpectVectorNear(g_CameraList.followOffsets[1], {0.0f, 10.0f, -5.0f});
    ExpectVectorNear(g_CameraList.followOffsets[2], {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(model.motionSet->time, 5.0f);
    ExpectVectorNear(GetFramePosition(dancer, g_SceneRoot), {20.0f, 0.0f, 0.0f});

    // Wherever the followed frame goes, the camera stays 10 above (and 5 behind) it.
    for (f32 t : {2.0f, 10.0f}) {
        ApplyAnimationSetAt(model.motionSet, t);
        UpdateFrameWorld(g_SceneRoot);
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
    ExpectMatrixNear(g_CameraFrame->world, camera->world);
}

TEST_F(Cameras, AnAimingCameraTurnsTheCameraFrameToItsTarget)
{
    FrameObject* target = Make(model.rootFrame, "Target");
    target->id = 5;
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
    EXPECT_TRUE(IsFiniteMatrix(g_CameraFrame->world));
}

}  // namespace
