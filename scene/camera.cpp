#include "scene/camera.h"

#include <cstring>
#include <utility>

#include "platform/math/vector.h"
#include "scene/animation.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/model.h"

CameraList g_CameraList;

namespace {

// The sort key starts at the first "_" of the name, or at its start without one.
const char* SortKey(const FrameObject* camera)
{
    const char* name = camera->header.name;
    const char* mark = static_cast<const char*>(std::memchr(name, '_', strnlen(name, sizeof camera->header.name)));
    return mark ? mark : name;
}

// Compares over the earlier key's length up to its next "_"; strncmp stops at the later
// key's end, where memcmp would read past a short name.
bool KeyGreater(const FrameObject* earlier, const FrameObject* later)
{
    const char* a = SortKey(earlier);
    size_t k = a[0] ? 1 + std::strcspn(a + 1, "_") : 0;
    return std::strncmp(a, SortKey(later), k) > 0;
}

void SwapEntries(i32 i, i32 j)
{
    CameraList& c = g_CameraList;
    std::swap(c.cameras[i], c.cameras[j]);
    std::swap(c.aimFrames[i], c.aimFrames[j]);
    std::swap(c.followFrames[i], c.followFrames[j]);
    std::swap(c.followOffsets[i], c.followOffsets[j]);
}

// Bubble sort of entries 1..n-1, from the end toward the front, each round starting at
// the last swap. The comparison is not symmetric, so the order of swaps is kept exactly.
void SortCameras()
{
    i32 n = 1;
    while (n < CAMERA_ENTRIES && g_CameraList.cameras[n])
        ++n;
    i32 low = 1;
    while (low < n - 1) {
        i32 lastSwap = n - 1;
        for (i32 j = n - 1; j > low; --j) {
            if (KeyGreater(g_CameraList.cameras[j - 1], g_CameraList.cameras[j])) {
                SwapEntries(j - 1, j);
                lastSwap = j;
            }
        }
        low = lastSwap;
    }
}

void TakeFollowOffsets()
{
    for (i32 i = 0; i < CAMERA_ENTRIES; ++i) {
        D3DXVECTOR3 offset{0.0f, 0.0f, 0.0f};
        if (FrameObject* follow = g_CameraList.followFrames[i]) {
            FrameObject* camera = g_CameraList.cameras[i] ? g_CameraList.cameras[i] : g_CameraFrame;
            offset = GetFramePosition(camera, g_SceneRoot) - GetFramePosition(follow, g_SceneRoot);
        }
        g_CameraList.followOffsets[i] = offset;
    }
}

// Aim and follow entries always go with the cameras: a stale follow frame would be read
// by the next build.
void ClearCameraEntries()
{
    CameraList& c = g_CameraList;
    std::memset(c.cameras, 0, sizeof c.cameras);
    std::memset(c.aimFrames, 0, sizeof c.aimFrames);
    std::memset(c.followFrames, 0, sizeof c.followFrames);
}

void PoseModelAt(AnimSetObject* motion, f32 t)
{
    if (motion) {
        motion->time = t;
        ApplyAnimationSetAt(motion, t);
    }
    UpdateFrameWorld(g_SceneRoot);
}

}  // namespace

void ClearCameraList()
{
    CameraList& c = g_CameraList;
    ClearCameraEntries();
    c.current = 0;
    c.previous = 0;
    c.manualOffset = {0.0f, 0.0f, 0.0f};
}

void CollectCameraFrames(FrameObject* searchRoot, FrameObject* frame)
{
    CameraList& c = g_CameraList;
    if (c.current >= 1 && c.current <= MAX_CAMERAS && (frame->flags & FRAME_FLAG_CAMERA)) {
        c.cameras[c.current] = frame;
        c.aimFrames[c.current] = FindFrameById(searchRoot, frame->aimFrameId);
        c.followFrames[c.current] = FindFrameById(searchRoot, frame->followFrameId);
        ++c.current;
    }
    for (i32 i = 0; i < frame->childCount; ++i)
        CollectCameraFrames(searchRoot, frame->children[i]);
}

void BuildCameraList(ModelObject* model)
{
    CameraList& c = g_CameraList;
    ClearCameraEntries();
    c.current = 1;
    if (!model) {
        c.current = 0;
        return;
    }
    AnimSetObject* motion = model->motionSet;
    f32 t = motion ? motion->time : 0.0f;
    PoseModelAt(motion, 0.0f);
    if (model->rootFrame)
        CollectCameraFrames(model->rootFrame, model->rootFrame);
    TakeFollowOffsets();
    PoseModelAt(motion, t);
    SortCameras();
    c.current = 0;
}
