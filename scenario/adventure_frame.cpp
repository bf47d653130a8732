/*
 * Draws one frame of the adventure scene: either a wall with black bars, or the full pass. The
 * full pass first advances the light, cue tracks, models, frame world, animation layers, camera,
 * quake, IK and bone dynamics, in that order. It then draws the scene, weather, picture and chips
 * with depth writes off, runs HDR and the screen filters, and draws the late meshes. The fade
 * overlay, black bars and menu finish the frame. The colour sprite serves the wall, the fade and
 * every bar by having its colour changed before each draw.
 */
#include "scenario/adventure_frame.h"

#include <algorithm>

#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/graphics.h"
#include "platform/win/win_types.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "render/sprite.h"
#include "scenario/camera_place.h"
#include "scenario/chip.h"
#include "scenario/cue_tracks.h"
#include "scenario/scenario_state.h"
#include "scenario/weather.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/ik.h"
#include "scene/light.h"
#include "scene/model.h"
#include "scene/spring_bones.h"
#include "shading/draw_lists.h"
#include "shading/glow.h"
#include "shading/screen_filters.h"
#include "shading/shading_params.h"
#include "shading/soft_filter.h"

namespace {

void SetRenderState(u32 state, u32 value) { g_Device->SetRenderState(state, value); }

void DrawWall(ScenarioState& state)
{
    SpriteObject* colour = state.colorSprite;
    const f32 h = static_cast<f32>(g_PresentParams.BackBufferHeight);
    BeginSceneOnce();
    colour->color = state.wallColor;
    // The wall reaches 10 pixels left of X(0) and to X(810). The top bar ends at Y(50), and the
    // bottom bar starts 100 layout rows above the back buffer's bottom.
    DrawSprite(colour, X(0) - 10.0f, Y(0), X(810), h);
    // The colour sprite is left black after this; only its RGB is used, since alpha comes from its
    // opacity.
    colour->color = 0xFF000000;
    DrawSprite(colour, X(0), -1.0f, X(800), Y(50));
    DrawSprite(colour, X(0), h - Y(100), X(800), h + 1.0f);
    EndSceneOnce();
}

void PlaceLight(ScenarioState& state)
{
    FrameObject* light = state.lightFrame;
    if (!light)
        return;
    const f32* pos = g_GameState.lightPos;
    SetFramePosition(light, g_SceneRoot, pos[0], pos[1], pos[2]);
    SetFrameOrientation(light, g_SceneRoot, D3DXVECTOR3{0, 0, 1}, D3DXVECTOR3{0, 1, 0});
    // The light faces +z, then turns by lightRot[0] degrees about its own y axis and lightRot[1]
    // degrees about its own x axis, in that order.
    RotateFrame(light, D3DXVECTOR3{0, 1, 0}, g_GameState.lightRot[0] * DEGREES_TO_RADIANS, ROTATE_IN_FRAME);
    RotateFrame(light, D3DXVECTOR3{1, 0, 0}, g_GameState.lightRot[1] * DEGREES_TO_RADIANS, ROTATE_IN_FRAME);
    if (light->light)
        SetLightExcluded(light->light, g_GameState.sceneCameraMode == 1 ? 1 : 0);
}

void PlaceCamera(ScenarioState& state)
{
    FrameObject* sceneCamera = state.sceneCameraFrame;
    // In mode 1 with a scene camera frame, that frame's world matrix is copied onto the camera
    // frame. Otherwise the scene root is applied.
    if (g_GameState.sceneCameraMode == 1 && sceneCamera) {
        const D3DXMATRIX world = GetFrameWorldMatrix(sceneCamera);
        SetFrameWorldMatrix(g_CameraFrame, &world);
        ApplySceneCamera(&state, sceneCamera);
    } else {
        ApplySceneCamera(&state, g_SceneRoot);
    }
}

void UpdateModelDynamics(ScenarioState& state)
{
    for (ModelObject* model : state.objects) {
        if (!model || !model->rootFrame)
            continue;
        // The current motion is clamped, so an index out of range uses the first or last table
        // entry.
        const MotionEntry& motion = model->motions[std::clamp(model->currentMotion, 0, MOTION_TABLE_SIZE - 1)];
        UpdateBoneDynamics(model->rootFrame, motion.dynamicsOn, motion.collisionsOn);
    }
}

void DrawChips(ScenarioState& state)
{
    BeginSceneOnce();
    SetRenderState(D3DRS_ALPHABLENDENABLE, plat::TRUE);
    SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (int i = 0; i < CHIP_SLOTS; ++i) {
        ChipAnimationObject* chip = state.chips[i];
        if (!chip)
            continue;
        // Chip positions are in layout coordinates, converted by X and Y. Each chip is advanced by
        // the frame delta before it is drawn, and alpha blending is left on afterwards.
        SetChipScreenPos(chip, X(g_GameState.chipPos[i][0]), Y(g_GameState.chipPos[i][1]));
        AdvanceChipAnimation(chip, GetFrameDelta());
        DrawChipAnimation(chip);
    }
    EndSceneOnce();
}

}  // namespace

void DrawAdventureFrame(ScenarioState& state)
{
    // Wall mode returns before any update, so models, camera and dynamics do not advance in that
    // frame.
    if (state.wallOn != 0 && state.colorSprite) {
        DrawWall(state);
        return;
    }
    const f32 dt = GetFrameDelta();
    PlaceLight(state);
    UpdateCueTracks(state);
    for (ModelObject* model : state.objects)
        if (model)
            UpdateModel(model, dt);
    // World matrices are refreshed after the models update and before PlaceCamera reads the scene
    // camera's world matrix.
    UpdateFrameWorld(g_SceneRoot);
    UpdateAnimationLayers(state);
    PlaceCamera(state);
    if (g_GameState.quakeTimer > 0.0f)
        UpdateQuake(state);
    SolveIkSubtree(g_SceneRoot);
    UpdateModelDynamics(state);
    UpdateViewFromCamera();
    // The hold lasts to the end of the function and covers every draw down to the menu.
    FrameDrawingHold hold;
    MaskLetterbox(1);

    BeginSceneOnce();
    DrawScene(g_SceneRoot, 1);
    EndSceneOnce();
    // Depth writes stay off from here until after the screen filters, and are turned back on
    // before the late meshes.
    SetRenderState(D3DRS_ZWRITEENABLE, plat::FALSE);

    if (g_GameState.weatherKind >= 1) {
        BeginSceneOnce();
        DrawWeather(state, g_GameState.weatherKind - 1);
        EndSceneOnce();
    }
    if (state.picture) {
        BeginSceneOnce();
        // The -0.5 shift lines texel centres up with pixel centres for pre-transformed vertices.
        DrawSprite(state.picture, X(0) - 0.5f, Y(50) - 0.5f, X(800) - 0.5f, Y(500) - 0.5f);
        EndSceneOnce();
    }
    DrawChips(state);

    BeginSceneOnce();
    // hdrEnabled is set to 1 on every full frame before the HDR pass.
    g_GameState.hdrEnabled = 1;
    RenderHdrPostProcess();
    EndSceneOnce();
    ApplyScreenFilters();
    if (g_SoftFilterOn == 1)
        ApplySoftFilter(X(0), Y(0), X(800), Y(600), 0);
    SetRenderState(D3DRS_ZWRITEENABLE, plat::TRUE);

    BeginSceneOnce();
    DrawLateMeshes(g_SceneRoot);
    ResetDrawLists(g_SceneRoot);
    EndSceneOnce();
    DrawFadeOverlay(state);
    DrawBmpMenu(state);
}

// Only on == 1 does anything. The top strip and the bottom strip have their depth cleared to 0,
// and their colour is left alone. D3DRECT bottoms are exclusive.
void MaskLetterbox(int on)
{
    if (on != 1)
        return;
    const i32 w = static_cast<i32>(g_PresentParams.BackBufferWidth);
    const i32 h = static_cast<i32>(g_PresentParams.BackBufferHeight);
    const D3DRECT strips[2] = {{0, 0, w, ScaleY600(50) - 1}, {0, h - ScaleY600(100) + 1, w, h}};
    FrameGuard guard(g_FrameMutex);
    g_Device->Clear(2, strips, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
}

void DrawFadeOverlay(ScenarioState& state)
{
    const f32 w = static_cast<f32>(g_PresentParams.BackBufferWidth);
    const f32 h = static_cast<f32>(g_PresentParams.BackBufferHeight);
    // The side bars are drawn when height over width is below 0.65: 1280 x 720 gives 0.5625 and
    // gets bars, while 800 x 600 gives 0.75 and gets none.
    const bool sideBars = h / w < 0.65f;
    BeginSceneOnce();
    if (SpriteObject* colour = state.colorSprite) {
        u32 blending = 0;
        g_Device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
        SetRenderState(D3DRS_ALPHABLENDENABLE, plat::TRUE);
        SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        colour->color = g_GameState.fadeColor;
        // The fade is drawn only when the fade colour's alpha byte is non-zero: 0x80 gives an
        // opacity of about 0.502. The opacity is reset to 1 afterwards.
        if (const u32 a = g_GameState.fadeColor >> 24) {
            colour->alpha = static_cast<f32>(a) / 255.0f;
            DrawSprite(colour, X(0) - 1.0f, Y(0) - 1.0f, X(800) + 1.0f, Y(600) + 1.0f);
            colour->alpha = 1.0f;
        }
        // The bars are drawn opaque. The caller's blend setting is restored after them.
        SetRenderState(D3DRS_ALPHABLENDENABLE, plat::FALSE);
        colour->color = 0xFF000000;
        DrawSprite(colour, X(0) - 1.0f, Y(0) - 1.0f, X(800) + 1.0f, Y(50));
        DrawSprite(colour, X(0) - 1.0f, h - Y(100), X(800) + 1.0f, h + 1.0f);
        if (sideBars) {
            // Side bar width: 1280 times 67.5 over 800 is 108 pixels.
            DrawSprite(colour, X(0) - 1.0f, 0.0f, w * 67.5f / 800.0f, Y(610));
            DrawSprite(colour, w - w * 67.5f / 800.0f, 0.0f, X(800) + 1.0f, Y(610));
        }
        SetRenderState(D3DRS_ALPHABLENDENABLE, blending);
    }
    EndSceneOnce();

    const i32 wi = static_cast<i32>(g_PresentParams.BackBufferWidth);
    const i32 hi = static_cast<i32>(g_PresentParams.BackBufferHeight);
    // The integer width truncates: 1366 gives 115.25, so 115.
    const i32 side = static_cast<i32>(w * 67.5f / 800.0f);
    const D3DRECT strips[4] = {{0, 0, wi, ScaleY600(50) - 1},
                               {0, ScaleY600(500) + 1, wi, ScaleY600(600)},
                               {0, 0, side, hi},
                               {wi - side, 0, wi, hi}};
    FrameGuard guard(g_FrameMutex);
    // Colour and depth are both cleared to 0 in the strips. The side strips are cleared only when
    // sideBars holds.
    g_Device->Clear(sideBars ? 4 : 2, strips, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
}
