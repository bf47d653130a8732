/*
 * Copies the chosen camera number and the manual offset into the global camera list, then poses
 * g_CameraFrame from that camera's world matrix, field of view, follow frame and aim frame. The
 * offset goes on in two steps around the aim, so x and y shift the camera before it turns and z
 * then moves it along its turned axis.
 */
#include "bench/demo_camera.h"

#include <algorithm>

#include "platform/math/vector.h"
#include "render/transforms.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"

void PlaceDemoCamera(DemoCameras& c)
{
    CameraList& list = g_CameraList;
    if (!g_SceneRoot || !g_CameraFrame)
        return;
    UpdateFrameWorld(g_SceneRoot);
    // The list entries are read at c.current, so the clamp keeps that index inside 1..MAX_CAMERAS
    // even for a bad stored value.
    c.current = std::clamp(c.current, 1, MAX_CAMERAS);
    ClampManualOffset(c.offset);
    list.current = c.current;
    list.manualOffset = {c.offset[0], c.offset[1], c.offset[2]};
    FrameObject* camera = list.cameras[c.current];
    if (!camera)
        return;
    SetFrameWorldMatrix(g_CameraFrame, &camera->world);
    SetFieldOfView(camera->fieldOfView > 0.0f ? camera->fieldOfView : g_DefaultFieldOfView);
    if (FrameObject* follow = list.followFrames[c.current])
        SetFramePosition(g_CameraFrame, g_SceneRoot,
                         GetFramePosition(follow, g_SceneRoot) + list.followOffsets[c.current]);
    // A position relative to the frame itself moves it along its own axes.
    SetFramePosition(g_CameraFrame, g_CameraFrame, c.offset[0], c.offset[1], 0.0f);
    if (FrameObject* aim = list.aimFrames[c.current]) {
        // The world matrix is refreshed first so the aim starts from the position just set, the x
        // and y offset included.
        UpdateFrameWorld(g_CameraFrame);
        AimFrameAt(g_CameraFrame, aim);
    }
    SetFramePosition(g_CameraFrame, g_CameraFrame, 0.0f, 0.0f, c.offset[2]);
    UpdateFrameWorld(g_CameraFrame);
}

u32 DemoCameraFlags(i32 camera)
{
    if (camera < 0 || camera >= CAMERA_ENTRIES || !g_CameraList.cameras[camera])
        return 0;
    return g_CameraList.cameras[camera]->flags;
}

void ResetCameraList() { g_CameraList = CameraList{}; }
