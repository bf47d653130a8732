// The staging statements: the camera fields, the ten scenario objects placed, turned and
// keyed, their animation layers, and the stage. Each writes the GameState fields a loaded
// game rebuilds the scene from.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/frame_clock.h"
#include "platform/math/vector.h"
#include "scenario/cue_tracks.h"
#include "scenario/scenario_state.h"
#include "scenario/staging_statements.h"
#include "scenario/statement_parse.h"
#include "scenario/track_keys.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/model.h"
#include "scene/model_load.h"
#include "scene/model_steps.h"
#include "shading/shading_params.h"

namespace {

// LoadSlotModel stands a freshly loaded root here, before any OBJPOS moves it.
constexpr f32 ORIGIN[3] = {0.0f, 0.0f, 0.0f};

GameState& Game() { return g_GameState; }

// The statements below test this before they index state.objects or the per-object GameState
// arrays, so numbers outside 0 to SCENARIO_OBJECTS - 1 do nothing.
bool IsObject(int object) { return object >= 0 && object < SCENARIO_OBJECTS; }

ModelObject* ObjectModel(ScenarioState& state, int object)
{
    return IsObject(object) ? state.objects[object] : nullptr;
}

// The layer's model, when the object has one with that layer.
ModelObject* LayerModel(ScenarioState& state, int object, int layer)
{
    ModelObject* model = ObjectModel(state, object);
    // layerCount limits the layer to those this model has. Layer 4 on a model with 3 layers yields
    // nullptr, and the statement does nothing.
    return model && layer >= 0 && layer < ANIM_LAYERS && layer < model->layerCount ? model : nullptr;
}

// Loads name as written, then with the extension appended; the name that loaded goes to
// loadedName.
template <class Load>
bool LoadWithExtension(const char* name, const char* extension, char (&loadedName)[GAME_NAME_SIZE], Load load)
{
    // snprintf cuts an over-long name to fit, so the path tried may be a shortened name.
    char path[NAME_LIMIT + 8];
    // Example: name "girl" with ".MDT" tries "girl" and then "girl.MDT". loadedName is written
    // only on success, so callers clear it first and it stays empty after a failure.
    for (const char* suffix : {"", extension}) {
        std::snprintf(path, sizeof path, "%s%s", name, suffix);
        if (load(path)) {
            SetGameName(loadedName, path);
            return true;
        }
    }
    return false;
}

// Loads the model as written, then with ".MDT" appended, into the empty slot, and stands it
// at the origin facing +z; the name that loaded is kept for a loaded game.
ModelObject* LoadSlotModel(ScenarioState& state, int object, const char* name)
{
    // This is a reference into state.objects, so LoadModelFile fills the slot in place. The slot
    // must be empty, which callers ensure by releasing it first.
    ModelObject*& slot = state.objects[object];
    if (IsEmptyName(name))
        return nullptr;
    ModelShading shading;
    LoadWithExtension(name, ".MDT", Game().objectModelFile[object], [&slot, &shading](const char* path) {
        LoadModelFile(path, &slot, &shading);
        return slot != nullptr;
    });
    // The shading is applied whether or not either path loaded, but it is skipped when the name is
    // empty.
    ApplyModelShading(shading);
    if (slot)
        PlaceModelRoot(slot, ORIGIN, 0.0f);
    return slot;
}

// The object's root frame is released with its model: no pointer into it may stay.
void ReleaseObjectModel(ScenarioState& state, int object)
{
    // LoadStage puts the stage in slot 0, so only there do the camera list and sceneCameraFrame
    // need clearing first.
    if (object == 0 && state.objects[0]) {
        ClearCameraList();
        state.sceneCameraFrame = nullptr;
    }
    ReleaseSlot(state.objects[object]);
}

// The ten layers' script tables; the layer times only when asked.
void ClearLayers(int object, bool times)
{
    // LoadStage passes false, so slot 0 keeps its layer times; object loads pass true. layerSpeed
    // is never touched here.
    GameState& g = Game();
    for (int l = 0; l < ANIM_LAYERS; ++l) {
        g.layerRange[object][l] = {0.0f, 0.0f};
        g.layerWeight[object][l] = g.layerPrevWeight[object][l] = g.layerBlendTime[object][l] = 0.0f;
        g.layerLoop[object][l] = 0;
        if (times)
            g.layerTime[object][l] = 0.0f;
    }
}

void FindStageCamera(ScenarioState& state, const char* name)
{
    state.sceneCameraFrame = FindModelFrame(state.objects[0], name);
}

// Shadow values and glow power, which a model file may set, around a load that must not.
struct KeptLighting {
    // The values are captured when the object is constructed. It must therefore be declared before
    // the load starts, as LoadObjectModel and LoadObjectMotion do.
    f32 hdr = g_HdrPower;
    f32 shadow[4] = {g_ShadowLightFov, g_ShadowLightNear, g_ShadowLightFar, g_ShadowBias};

    void Restore() const
    {
        g_HdrPower = hdr;
        g_ShadowLightFov = shadow[0];
        g_ShadowLightNear = shadow[1];
        g_ShadowLightFar = shadow[2];
        g_ShadowBias = shadow[3];
        // The GameState copy is written too, so a loaded game sees the restored power.
        Game().hdrPower = hdr;
    }
};

// The steps shared by "OBJ" and "AOBJ" after their load.
void FinishObjectLoad(ScenarioState& state, int object, const KeptLighting& kept)
{
    // This runs after failed loads as well. Only the bone reset is skipped for an empty slot;
    // layers, lighting and the frame clock are reset in every case.
    if (state.objects[object])
        ResetModelBoneDynamics(state.objects[object]);
    ClearLayers(object, true);
    kept.Restore();
    ResetFrameClock();
}

}  // namespace

void SetCameraSpeed(ScenarioState& state, f32 speed) { Game().cameraSpeed = speed; }

void MoveCamera(ScenarioState& state, f32 x, f32 y, f32 z)
{
    GameState& g = Game();
    // Four points run from the old position to the new one: the two ends and the points 10% and
    // 90% along the line. Example: from (0,0,0) to (10,0,0) stores x = 0, 1, 9, 10. cameraPos
    // takes the target at once, and cameraMoveProgress restarts at 0.
    D3DXVECTOR3 from(g.cameraPos[0], g.cameraPos[1], g.cameraPos[2]);
    D3DXVECTOR3 to(x, y, z);
    D3DXVECTOR3 points[4] = {from, {}, {}, to};
    D3DXVec3Lerp(&points[1], &from, &to, 0.1f);
    D3DXVec3Lerp(&points[2], &from, &to, 0.9f);
    for (int i = 0; i < 4; ++i) {
        g.cameraVectors[i][0] = points[i].x;
        g.cameraVectors[i][1] = points[i].y;
        g.cameraVectors[i][2] = points[i].z;
    }
    g.cameraPos[0] = x;
    g.cameraPos[1] = y;
    g.cameraPos[2] = z;
    g.cameraMoveProgress = 0.0f;
}

void TurnCamera(ScenarioState& state, f32 a, f32 b)
{
    GameState& g = Game();
    g.cameraRot[0] = a;
    g.cameraRot[1] = b;
    // The current angles become the previous ones before they are overwritten. Swapping these
    // steps would leave both sets equal.
    std::memcpy(g.cameraPrevAngles, g.cameraAngles, sizeof g.cameraAngles);
    g.cameraAngles[0] = a;
    g.cameraAngles[1] = b;
    g.cameraTurnProgress = 0.0f;
}

void SelectSceneCamera(ScenarioState& state, i32 number)
{
    GameState& g = Game();
    g.sceneCameraNumber = number;
    // The number is stored in every mode, but the frame is looked up only with a stage loaded
    // (mode 1, set by LoadStage). Number 3 looks for "camera3", and number 0 falls back to
    // "camera" when "camera0" is missing.
    if (g.sceneCameraMode != 1)
        return;
    if (state.objects[0]) {
        char name[32];
        std::snprintf(name, sizeof name, "camera%d", number);
        FindStageCamera(state, name);
        if (!state.sceneCameraFrame && number == 0)
            FindStageCamera(state, "camera");
    }
    ResetFrameClock();
}

void PlaceObject(ScenarioState& state, int object, f32 x, f32 y, f32 z)
{
    ModelObject* model = ObjectModel(state, object);
    // The position is recorded only when the model has a root frame and the scene root exists.
    // Otherwise GameState is left as it was.
    if (!model || !model->rootFrame || !g_SceneRoot)
        return;
    FrameObject* root = model->rootFrame;
    SetFramePosition(root, g_SceneRoot, x, y, z);
    GameState& g = Game();
    g.objectPos[object][0] = x;
    g.objectPos[object][1] = y;
    g.objectPos[object][2] = z;
    // The parent's world matrix is copied before the update, so the root's world is rebuilt
    // against the current parent. Bone dynamics are reset last, as after each direct placement,
    // turn or load in this file.
    if (root->parent)
        root->parentWorld = root->parent->world;
    UpdateModel(model, 0.0f);
    UpdateFrameWorld(root);
    ResetModelBoneDynamics(model);
}

void TurnObject(ScenarioState& state, int object, f32 degrees)
{
    ModelObject* model = ObjectModel(state, object);
    if (!model || !model->rootFrame || !g_SceneRoot)
        return;
    TurnModelRoot(model, degrees);
    Game().objectRotY[object] = degrees;
    ResetModelBoneDynamics(model);
}

void ChangeObjectFace(ScenarioState& state, int object, i32 face)
{
    // With a stage loaded (mode 1), the face is set even on an empty slot. Without one, an empty
    // slot ignores the statement.
    if (!IsObject(object) || (!state.objects[object] && Game().sceneCameraMode != 1))
        return;
    SetObjectFace(state, object, face);
    Game().objectFace[object] = face;
}

void ChangeObjectMotion(ScenarioState& state, int object, i32 motion)
{
    ModelObject* model = ObjectModel(state, object);
    if (!model)
        return;
    SetModelMotion(model, motion);
    Game().objectMotion[object] = motion;
}

void ChangeObjectEyeMode(ScenarioState& state, int object, i32 mode)
{
    // Only the record changes; nothing is called on the model.
    if (ObjectModel(state, object))
        Game().objectEyeMode[object] = mode;
}

void KeyObjectMove(ScenarioState& state, int object, f32 seconds, f32 x, f32 y, f32 z)
{
    if (!ObjectModel(state, object))
        return;
    // Keys with a negative time count as free, and the new key goes in time order. Move and turn
    // keys need a loaded model, while face, motion and eye-mode keys only need a valid object
    // number.
    InsertTrackKey(
        Game().positionTrack[object], PositionKey{x, y, z, seconds}, KeyInsertion::Sorted,
        [](const PositionKey& k) { return k.time < 0.0f; }, [](const PositionKey& k) { return k.time; });
}

void KeyObjectTurn(ScenarioState& state, int object, f32 seconds, f32 degrees)
{
    if (!ObjectModel(state, object))
        return;
    InsertTrackKey(
        Game().rotationTrack[object], RotationKey{degrees, seconds}, KeyInsertion::Sorted,
        [](const RotationKey& k) { return k.time < 0.0f; }, [](const RotationKey& k) { return k.time; });
}

// The value keeps a small margin so that truncating the float gives the number back.
void KeyObjectFace(ScenarioState& state, int object, f32 seconds, i32 face)
{
    // Example: face 3 is stored as 3.001.
    if (IsObject(object))
        InsertCueKey(Game().faceTrack[object], seconds, static_cast<f32>(face) + 0.001f, KeyInsertion::Sorted);
}

void KeyObjectMotion(ScenarioState& state, int object, f32 seconds, i32 motion)
{
    // Motion keys are appended in the order written, not sorted by time.
    if (IsObject(object))
        InsertCueKey(Game().motionTrack[object], seconds, static_cast<f32>(motion) + 0.001f, KeyInsertion::Append);
}

void KeyObjectEyeMode(ScenarioState& state, int object, f32 seconds, i32 mode)
{
    // Eye-mode values are stored without the margin.
    if (IsObject(object))
        InsertCueKey(Game().eyeModeTrack[object], seconds, static_cast<f32>(mode), KeyInsertion::Sorted);
}

void SetLayerRange(ScenarioState& state, int object, int layer, f32 start, f32 end)
{
    if (LayerModel(state, object, layer))
        Game().layerRange[object][layer] = {start, end};
}

void SetLayerSpeed(ScenarioState& state, int object, int layer, f32 speed)
{
    if (LayerModel(state, object, layer))
        Game().layerSpeed[object][layer] = speed;
}

void SetLayerWeight(ScenarioState& state, int object, int layer, f32 weight)
{
    if (!LayerModel(state, object, layer))
        return;
    GameState& g = Game();
    // The old weight is saved before the new one is written, and the blend time restarts at 0.
    // Reversing the two writes would lose the previous weight.
    g.layerBlendTime[object][layer] = 0.0f;
    g.layerPrevWeight[object][layer] = g.layerWeight[object][layer];
    g.layerWeight[object][layer] = weight;
}

void SetLayerLoop(ScenarioState& state, int object, int layer, i32 loop)
{
    if (LayerModel(state, object, layer))
        Game().layerLoop[object][layer] = loop;
}

void SetLayerTime(ScenarioState& state, int object, int layer, f32 time)
{
    ModelObject* model = LayerModel(state, object, layer);
    if (!model)
        return;
    // The time is stored for a loaded game and also pushed to the model at once.
    Game().layerTime[object][layer] = time;
    SetModelLayerTime(model, layer, time);
}

void LoadObjectModel(ScenarioState& state, int object, const char* name)
{
    if (!IsObject(object))
        return;
    KeptLighting kept;
    GameState& g = Game();
    // The names are cleared before the release, so a failed load leaves them empty. Object 0 also
    // drops scene-camera mode, since the slot no longer holds a stage.
    SetGameName(g.objectModelFile[object], "");
    SetGameName(g.objectMotionFile[object], "");
    ReleaseObjectModel(state, object);
    if (object == 0)
        g.sceneCameraMode = 0;
    ModelObject* slot = LoadSlotModel(state, object, name);
    // Position, turn, motion, face and eye mode reset only on success; a failed load keeps the old
    // records.
    if (slot) {
        std::memset(g.objectPos[object], 0, sizeof g.objectPos[object]);
        g.objectRotY[object] = 0.0f;
        g.objectMotion[object] = g.objectFace[object] = g.objectEyeMode[object] = 0;
    }
    FinishObjectLoad(state, object, kept);
}

void LoadObjectMotion(ScenarioState& state, int object, const char* name)
{
    if (!IsObject(object))
        return;
    KeptLighting kept;
    GameState& g = Game();
    SetGameName(g.objectMotionFile[object], "");
    ModelObject* model = state.objects[object];
    ModelShading shading;
    // A model in the slot and a name are both required. LoadMotionFile counts as loaded only when
    // it returns 1.
    if (model && !IsEmptyName(name))
        LoadWithExtension(name, ".MDA", g.objectMotionFile[object],
                          [model, &shading](const char* path) { return LoadMotionFile(path, model, &shading) == 1; });
    ApplyModelShading(shading);
    FinishObjectLoad(state, object, kept);
}

void LoadStage(ScenarioState& state, const char* name)
{
    GameState& g = Game();
    // Every loaded object is released, not only slot 0. Empty slots keep their recorded names.
    for (int o = 0; o < SCENARIO_OBJECTS; ++o) {
        if (!state.objects[o])
            continue;
        ReleaseObjectModel(state, o);
        SetGameName(g.objectModelFile[o], "");
        SetGameName(g.objectMotionFile[o], "");
    }
    ModelObject* stage = LoadSlotModel(state, 0, name);
    // The frame is cleared after the load. Only a stage that loaded restores mode 1, camera number
    // 0 and a "camera0" frame, with no fallback to "camera" as in SelectSceneCamera.
    state.sceneCameraFrame = nullptr;
    g.sceneCameraMode = 0;
    if (stage) {
        g.sceneCameraMode = 1;
        g.sceneCameraNumber = 0;
        FindStageCamera(state, "camera0");
        ResetModelBoneDynamics(stage);
    }
    // Slot 0's records and all camera fields are zeroed whether or not the stage loaded.
    std::memset(g.objectPos[0], 0, sizeof g.objectPos[0]);
    g.objectRotY[0] = 0.0f;
    g.objectMotion[0] = g.objectFace[0] = 0;
    ClearLayers(0, false);
    std::memset(g.cameraAngles, 0, sizeof g.cameraAngles);
    std::memset(g.cameraPrevAngles, 0, sizeof g.cameraPrevAngles);
    std::memset(g.cameraRot, 0, sizeof g.cameraRot);
    std::memset(g.cameraPos, 0, sizeof g.cameraPos);
    std::memset(g.cameraVectors, 0, sizeof g.cameraVectors);
    // There is no KeptLighting here: whatever shadow and glow values stand after the stage load
    // are recorded in GameState.
    if (stage) {
        g.shadowParams[0] = g_ShadowLightFov;
        g.shadowParams[1] = g_ShadowLightNear;
        g.shadowParams[2] = g_ShadowLightFar;
        g.shadowParams[3] = g_ShadowBias;
        g.hdrPower = g_HdrPower;
        BuildCameraList(stage);
    }
    ResetFrameClock();
}
