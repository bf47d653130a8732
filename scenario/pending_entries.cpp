// Entries for subsystems that are not built yet (see scenario/pending_entries.h). Each owner
// deletes its entries here when it lands. Objects that "load" are bare records without a
// device resource, made only when a test's sink answers 1.
#include "scenario/pending_entries.h"

#include <cstdarg>
#include <cstdio>

#include "app/memory.h"
#include "app/object.h"
#include "app/object_release.h"
#include "platform/gfx/d3d_constants.h"
#include "render/sprite.h"
#include "scenario/bmp_menu.h"
#include "scenario/chip.h"
#include "scenario/cue_tracks.h"
#include "scenario/game_state.h"
#include "scenario/media_statements.h"
#include "scenario/scenario_state.h"
#include "scenario/staging_statements.h"
#include "screens/option_screen.h"
#include "screens/save_load.h"
#include "shading/shading_params.h"

PendingCallSink g_PendingCallSink = nullptr;

i32 PendingCall(i32 fallback, const char* format, ...)
{
    if (!g_PendingCallSink)
        return fallback;
    char line[1200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return g_PendingCallSink(line, fallback);
}

namespace {

// A record of the given size and type with one reference and nothing inside.
template <class T>
T* MakeBareObject(u32 size, u32 type)
{
    void* object = MemAlloc(size);
    InitObjectHeader(object, type);
    return static_cast<T*>(object);
}

SpriteObject* MakeBareSprite(u32 width, u32 height)
{
    auto* sprite = MakeBareObject<SpriteObject>(sizeof(SpriteObject), OBJ_SPRITE);
    sprite->imageInfo.width = width;
    sprite->imageInfo.height = height;
    sprite->alpha = 1.0f;
    sprite->scale = 1.0f;
    sprite->color = 0x00FFFFFF;
    sprite->srcRect = {0, 0, static_cast<i32>(width), static_cast<i32>(height)};
    return sprite;
}

}  // namespace


// ---- Scene ----
void PlaceModelRoot(ModelObject* model, const f32 pos[3], f32 turnRadians)
{
    PendingCall(0, "PlaceModelRoot %g %g %g %g", pos[0], pos[1], pos[2], turnRadians);
}
void HideModelRoot(ModelObject* model) { PendingCall(0, "HideModelRoot"); }
void SetModelLayerTime(ModelObject* model, int layer, f32 time) { PendingCall(0, "SetModelLayerTime %d %g", layer, time); }
void ResetModelBoneDynamics(ModelObject* model) { PendingCall(0, "ResetModelBoneDynamics"); }
FrameObject* FindModelFrame(ModelObject* model, const char* name)
{
    PendingCall(0, "FindModelFrame %s", name);
    return nullptr;
}
void DetachModelVoice(ModelObject* model) { PendingCall(0, "DetachModelVoice"); }

// ---- Device ----
void EnableAlphaBlending() {}
void GrabRenderTarget(SpriteObject** out)
{
    *out = nullptr;
    if (PendingCall(0, "GrabRenderTarget") == 1)
        *out = MakeBareSprite(800, 600);
}

// ---- Game screens ----
int RunSaveLoadScreen(ScenarioState& state, SpriteObject* capturedFrame, int mode)
{
    return PendingCall(0, "RunSaveLoadScreen %d", mode);
}
void RunOptionScreen(ScenarioState& state, SpriteObject* capturedPicture) { PendingCall(0, "RunOptionScreen"); }
void RunSystemMenu(ScenarioState& state) { PendingCall(0, "RunSystemMenu"); }
void RunShortcutScreen(ScenarioState& state, SpriteObject* capturedPicture) { PendingCall(0, "RunShortcutScreen"); }
void QuickSave(ScenarioState& state) { PendingCall(0, "QuickSave"); }
int OpenSaveLoadMenu(ScenarioState& state) { return PendingCall(0, "OpenSaveLoadMenu"); }
void RunBacklogScreen(ScenarioState& state) { PendingCall(0, "RunBacklogScreen"); }

// ---- Later scenario Parts ----
void UpdateCueTracks(ScenarioState& state) { PendingCall(0, "UpdateCueTracks"); }
void UpdateAnimationLayers(ScenarioState& state) { PendingCall(0, "UpdateAnimationLayers"); }
void SetObjectFace(ScenarioState& state, int object, int face) { PendingCall(0, "SetObjectFace %d %d", object, face); }
void AttachVoiceToSpeaker(ScenarioState& state, int speaker, SoundObject* voice)
{
    PendingCall(0, "AttachVoiceToSpeaker %d", speaker);
}
int LoadChipFile(const char* path, ChipAnimationObject** out)
{
    *out = nullptr;
    if (PendingCall(0, "LoadChipFile %s", path) != 1)
        return 0;
    *out = MakeBareObject<ChipAnimationObject>(sizeof(ObjectHeader), OBJ_CHP_ANIMATION);
    return 1;
}
void SetChipScreenPos(ChipAnimationObject* animation, f32 x, f32 y) { PendingCall(0, "SetChipScreenPos %g %g", x, y); }
void AdvanceChipAnimation(ChipAnimationObject* animation, f32 dt) { PendingCall(0, "AdvanceChipAnimation %g", dt); }
void DrawChipAnimation(ChipAnimationObject* animation) { PendingCall(0, "DrawChipAnimation"); }

// Staging statements.
void SetCameraSpeed(ScenarioState& state, f32 speed) { PendingCall(0, "SetCameraSpeed %g", speed); }
void MoveCamera(ScenarioState& state, f32 x, f32 y, f32 z) { PendingCall(0, "MoveCamera %g %g %g", x, y, z); }
void TurnCamera(ScenarioState& state, f32 a, f32 b) { PendingCall(0, "TurnCamera %g %g", a, b); }
void SelectSceneCamera(ScenarioState& state, i32 number) { PendingCall(0, "SelectSceneCamera %d", number); }
void PlaceObject(ScenarioState& state, int object, f32 x, f32 y, f32 z)
{
    PendingCall(0, "PlaceObject %d %g %g %g", object, x, y, z);
}
void TurnObject(ScenarioState& state, int object, f32 degrees) { PendingCall(0, "TurnObject %d %g", object, degrees); }
void ChangeObjectFace(ScenarioState& state, int object, i32 face) { PendingCall(0, "ChangeObjectFace %d %d", object, face); }
void ChangeObjectMotion(ScenarioState& state, int object, i32 motion)
{
    PendingCall(0, "ChangeObjectMotion %d %d", object, motion);
}
void ChangeObjectEyeMode(ScenarioState& state, int object, i32 mode)
{
    PendingCall(0, "ChangeObjectEyeMode %d %d", object, mode);
}
void KeyObjectMove(ScenarioState& state, int object, f32 seconds, f32 x, f32 y, f32 z)
{
    PendingCall(0, "KeyObjectMove %d %g %g %g %g", object, seconds, x, y, z);
}
void KeyObjectTurn(ScenarioState& state, int object, f32 seconds, f32 degrees)
{
    PendingCall(0, "KeyObjectTurn %d %g %g", object, seconds, degrees);
}
void KeyObjectFace(ScenarioState& state, int object, f32 seconds, i32 face)
{
    PendingCall(0, "KeyObjectFace %d %g %d", object, seconds, face);
}
void KeyObjectMotion(ScenarioState& state, int object, f32 seconds, i32 motion)
{
    PendingCall(0, "KeyObjectMotion %d %g %d", object, seconds, motion);
}
void KeyObjectEyeMode(ScenarioState& state, int object, f32 seconds, i32 mode)
{
    PendingCall(0, "KeyObjectEyeMode %d %g %d", object, seconds, mode);
}
void SetLayerRange(ScenarioState& state, int object, int layer, f32 start, f32 end)
{
    PendingCall(0, "SetLayerRange %d %d %g %g", object, layer, start, end);
}
void SetLayerSpeed(ScenarioState& state, int object, int layer, f32 speed)
{
    PendingCall(0, "SetLayerSpeed %d %d %g", object, layer, speed);
}
void SetLayerWeight(ScenarioState& state, int object, int layer, f32 weight)
{
    PendingCall(0, "SetLayerWeight %d %d %g", object, layer, weight);
}
void SetLayerLoop(ScenarioState& state, int object, int layer, i32 loop)
{
    PendingCall(0, "SetLayerLoop %d %d %d", object, layer, loop);
}
void SetLayerTime(ScenarioState& state, int object, int layer, f32 time)
{
    PendingCall(0, "SetLayerTime %d %d %g", object, layer, time);
}
void LoadObjectModel(ScenarioState& state, int object, const char* name)
{
    PendingCall(0, "LoadObjectModel %d %s", object, name);
}
void LoadObjectMotion(ScenarioState& state, int object, const char* name)
{
    PendingCall(0, "LoadObjectMotion %d %s", object, name);
}
void LoadStage(ScenarioState& state, const char* name) { PendingCall(0, "LoadStage %s", name); }

// Sound, picture and 2D animation statements.
void LoadBgm(ScenarioState& state, const char* name) { PendingCall(0, "LoadBgm %s", name); }
void SetBgmVolume(ScenarioState& state, f32 volume) { PendingCall(0, "SetBgmVolume %g", volume); }
void FadeOutBgm(ScenarioState& state, f32 speed) { PendingCall(0, "FadeOutBgm %g", speed); }
void LoadSoundEffect(ScenarioState& state, int slot, const char* name)
{
    PendingCall(0, "LoadSoundEffect %d %s", slot, name);
}
void PlaySoundFile(ScenarioState& state, const char* name) { PendingCall(0, "PlaySoundFile %s", name); }
void PlaySoundEffect(ScenarioState& state, int slot, bool loop) { PendingCall(0, "PlaySoundEffect %d %d", slot, loop); }
void StopSoundEffect(ScenarioState& state, int slot) { PendingCall(0, "StopSoundEffect %d", slot); }
void ScheduleSoundEffect(ScenarioState& state, f32 seconds, int slot)
{
    PendingCall(0, "ScheduleSoundEffect %g %d", seconds, slot);
}
void ShowPicture(ScenarioState& state, const char* name) { PendingCall(0, "ShowPicture %s", name); }
void PlaceChip(ScenarioState& state, int slot, f32 x, f32 y) { PendingCall(0, "PlaceChip %d %g %g", slot, x, y); }
void LoadChip(ScenarioState& state, int slot, const char* name) { PendingCall(0, "LoadChip %d %s", slot, name); }

// Picture-menu statements.
void LoadBmpImage(ScenarioState& state, int slot, const char* name) { PendingCall(0, "LoadBmpImage %d %s", slot, name); }
void SetBmpItem(ScenarioState& state, int item, const BmpMenuItem& v, bool hover)
{
    PendingCall(0, "SetBmpItem %d %d %d %g %g %g %g %d %d %d %d", item, hover, v.image, v.x, v.y, v.width, v.height,
                v.srcLeft, v.srcTop, v.srcWidth, v.srcHeight);
}
void SetBmpJump(ScenarioState& state, int item, const char* label, bool noSound)
{
    PendingCall(0, "SetBmpJump %d %d %s", item, noSound, label);
}
void SetBmpRightClickJump(ScenarioState& state, const char* label) { PendingCall(0, "SetBmpRightClickJump %s", label); }
void StopAtBmpMenu(ScenarioState& state) { PendingCall(0, "StopAtBmpMenu"); }
