// The camera tests' scene: a stage model whose frames are made cameras, animated, and the
// script's camera position.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "platform/math/vector.h"
#include "scene/animation.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/model.h"
#include "tests/scene/device_fixture.h"

// Fixture for the camera tests: each test gets a root frame named "Stage" under the scene root,
// with the field of view zeroed. Teardown empties the camera list before releasing the motion set.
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

    // Cameras hang from the given parent or, by default, from the stage root. The camera flag is
    // what marks the frame as a camera.
    FrameObject* Camera(const char* name, FrameObject* parent = nullptr)
    {
        FrameObject* frame = Make(parent ? parent : model.rootFrame, name);
        frame->flags |= FRAME_FLAG_CAMERA;
        return frame;
    }

    // The names start at entry 1, since the tests expect entry 0 to stay null. Reading stops at
    // the first empty entry or at CAMERA_ENTRIES.
    std::vector<std::string> CameraNames()
    {
        std::vector<std::string> names;
        for (i32 i = 1; i < CAMERA_ENTRIES && g_CameraList.cameras[i]; ++i)
            names.push_back(g_CameraList.cameras[i]->header.name);
        return names;
    }

    // The script's camera position is written straight into the game record's three floats.
    static void SetScriptCamera(D3DXVECTOR3 p)
    {
        g_GameState.cameraPos[0] = p.x;
        g_GameState.cameraPos[1] = p.y;
        g_GameState.cameraPos[2] = p.z;
    }

    // A track on frame with position keys at times 0 and 10.
    void Animate(FrameObject* frame, D3DXVECTOR3 at0, D3DXVECTOR3 at10)
    {
        // The set is made on first use, so every animated frame's track lands in the same motion
        // set.
        if (!model.motionSet)
            CreateAnimationSet(&model.motionSet, 0);
        AnimTrackObject* track;
        CreateAnimationTrack(&track, 0);
        for (auto [t, p] : {std::pair{0.0f, at0}, std::pair{10.0f, at10}}) {
            // The key starts from ANIM_KEY_UNUSED, so only its position is marked present.
            AnimKey key = ANIM_KEY_UNUSED;
            key.time = t;
            key.hasPosition = 1;
            key.position = p;
            AddTrackKey(track, key);
        }
        BindTrackToFrame(track, frame);
        AddTrackToSet(model.motionSet, track);
        // The local reference is dropped only after the track has been bound and added to the set.
        ReleaseObject(track);
    }

    ModelObject model{};
};
