/*
 * Builds the 3D part of each benchmark frame on the global scene root: moving the stage's root
 * frame, swapping the stage sprite's texture for a user picture, the per-frame update, the scene
 * draw and the post effects. UpdateDemoScene computes world matrices before inverse kinematics and
 * bone dynamics use them. DrawDemoScene needs g_CameraFrame already posed. RenderDemoPostEffects
 * opens a scene again after the effects so the late meshes can draw with depth test.
 */
#include "bench/demo_scene.h"

#include <algorithm>

#include "core/object.h"
#include "core/settings.h"
#include "platform/gfx/d3d_constants.h"
#include "render/device_states.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "render/sprite.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/ik.h"
#include "scene/model.h"
#include "scene/spring_bones.h"
#include "shading/draw_lists.h"
#include "shading/glow.h"
#include "shading/screen_quad.h"
#include "shading/shading_params.h"
#include "shading/soft_filter.h"

void HangStageUnderDancer(ModelObject* stage, ModelObject* dancer)
{
    if (stage && dancer && stage->rootFrame && dancer->rootFrame)
        AddChildFrame(dancer->rootFrame, stage->rootFrame);
}

void ReturnStageToScene(ModelObject* stage)
{
    if (stage && stage->rootFrame && g_SceneRoot)
        AddChildFrame(g_SceneRoot, stage->rootFrame);
}

void ReplaceStagePicture(const char* picturePath)
{
    // The found sprite is released on every path past this check, so the lookup counts as holding
    // a reference to it.
    auto* stageSprite = static_cast<SpriteObject*>(FindObjectByName("bg04.bmp", OBJ_SPRITE));
    if (!stageSprite)
        return;
    SpriteObject* picture = nullptr;
    // A null or empty path, a failed load or a picture without a texture leaves the stage's
    // texture as it was.
    if (picturePath && picturePath[0] && LoadModelTexture(&picture, picturePath) && picture->texture) {
        if (stageSprite->texture)
            stageSprite->texture->Release();
        // The stage keeps its own reference; the picture sprite goes with the last of its own.
        stageSprite->texture = picture->texture;
        stageSprite->texture->AddRef();
        // The image info and alpha flag follow the texture, so the sprite describes the new
        // picture rather than the old one.
        stageSprite->imageInfo = picture->imageInfo;
        stageSprite->hasAlpha = picture->hasAlpha;
    }
    if (picture)
        ReleaseObject(picture);
    ReleaseObject(stageSprite);
}

void UpdateDemoScene(ModelObject* dancer)
{
    if (!g_SceneRoot || !dancer)
        return;
    UpdateFrameWorld(g_SceneRoot);
    SolveIkSubtree(g_SceneRoot);
    // The clamp turns an out-of-range currentMotion into the first or last table entry, so the
    // read never leaves the table.
    const MotionEntry& motion = dancer->motions[std::clamp(dancer->currentMotion, 0, MOTION_TABLE_SIZE - 1)];
    UpdateBoneDynamics(g_SceneRoot, motion.dynamicsOn, motion.collisionsOn);
}

void DrawDemoScene()
{
    if (!g_SceneRoot || !g_CameraFrame)
        return;
    UpdateViewFromCamera();
    DrawScene(g_SceneRoot, 1);
}

void RenderDemoPostEffects()
{
    RenderHdrPostProcess();
    const f32 x = LayoutToScreenXf(0.0f), y = LayoutToScreenY(0.0f);
    const f32 w = LayoutToScreenXf(800.0f), h = LayoutToScreenY(600.0f);
    if (g_SoftFilterOn)
        ApplySoftFilter(x, y, w, h, 0);
    // Both flags must equal exactly 1; the mode-2 blur sits between the depth-of-field passes
    // before and after it.
    if (g_DepthOfFieldOn == 1 && g_SystemBlock.depthOfFieldOn == 1) {
        RenderDepthOfField(0);
        ApplySoftFilter(x, y, w, h, 2);
        RenderDepthOfField(1);
    }
    // Depth of field ends its scene: what the frame draws after it needs one open.
    BeginSceneOnce();
    SetDeviceRenderState(D3DRS_ZENABLE, 1);
    DrawLateMeshes(g_SceneRoot);
    ResetDrawLists(g_SceneRoot);
}
