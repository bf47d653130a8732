/*
 * Places the shared camera frame each adventure frame. ApplySceneCamera puts it at the script's
 * position facing +z with +y up. Then, if the scene has camera 1, it takes that camera's world
 * matrix, field of view, follow offset and aim. UpdateQuake then shakes the placed frame sideways.
 */
#include "scenario/camera_place.h"

#include <algorithm>
#include <cmath>

#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/graphics.h"
#include "platform/math/vector.h"
#include "render/transforms.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"

void ApplySceneCamera(ScenarioState*, FrameObject* reference)
{
    CameraList& c = g_CameraList;
    if (!reference)
        reference = g_SceneRoot;
    const f32* p = g_GameState.cameraPos;
    SetFramePosition(g_CameraFrame, reference, p[0], p[1], p[2]);
    SetFrameOrientation(g_CameraFrame, reference, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
    // Camera 1 is made current even when it is missing.
    c.current = 1;

    FrameObject* camera = c.cameras[1];
    if (!camera)
        return;
    UpdateFrameWorld(g_CameraFrame);
    SetFrameWorldMatrix(g_CameraFrame, &camera->world);
    // A field of view of zero or less falls back to g_DefaultFieldOfView.
    SetFieldOfView(camera->fieldOfView > 0.0f ? camera->fieldOfView : g_DefaultFieldOfView);
    if (FrameObject* follow = c.followFrames[1]) {
        UpdateFrameWorld(g_CameraFrame);
        SetFramePosition(g_CameraFrame, g_SceneRoot, GetFramePosition(follow, g_SceneRoot) + c.followOffsets[1]);
    }
    if (FrameObject* aim = c.aimFrames[1]) {
        UpdateFrameWorld(g_CameraFrame);
        AimFrameAt(g_CameraFrame, aim);
        UpdateFrameWorld(g_CameraFrame);
    }
}

void UpdateQuake(ScenarioState&)
{
    GameState& game = g_GameState;
    const f32 amplitude = std::min(game.quakeTimer, 1.0f);
    // The shake moves the frame 0 to twice the amplitude along its own x and tapers over the last
    // second: timer 0.5 with phase pi gives an offset of 1.0.
    const f32 offset = (1.0f - std::cos(game.quakePhase)) * amplitude;
    SetFramePosition(g_CameraFrame, g_CameraFrame, offset, 0.0f, 0.0f);
    const f32 dt = GetFrameDelta();
    game.quakeTimer -= dt;
    game.quakePhase -= 30.0f * dt;
}
