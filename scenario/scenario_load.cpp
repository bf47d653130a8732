/*
 * Replaces the running script and rebuilds the scene from g_GameState. LoadScenario copies the
 * requested name first, then releases the old scene slots and saves the old script's read bits. It
 * resets the text fields and bumps scriptGeneration, loads and descrambles the new file, numbers
 * its message lines and reads its read log. Finally it restores objects, camera, chips, picture,
 * sounds, the shown message and any pending choice. Each restore helper takes its file names from
 * GameState fields through ReadNameField, so an empty or unterminated field simply skips that
 * slot.
 */
#include "scenario/scenario_load.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/memory.h"
#include "core/settings.h"
#include "platform/time/clock.h"
#include "render/layout.h"
#include "render/sprite.h"
#include "scenario/chip.h"
#include "scenario/choices.h"
#include "scenario/cue_tracks.h"
#include "scenario/message.h"
#include "scenario/read_bits.h"
#include "scenario/scenario_state.h"
#include "scenario/statement_parse.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/model.h"
#include "scene/model_load.h"
#include "scene/model_steps.h"
#include "shading/shading_params.h"
#include "sound/sound_device.h"

namespace {

// A name field of the GameState, which a save file may leave without its NUL: false (and
// an empty name) unless it is terminated and not empty.
bool ReadNameField(const char* field, size_t size, char* out)
{
    // length == size means no NUL within the field.
    size_t length = strnlen(field, size);
    if (length == 0 || length == size) {
        out[0] = '\0';
        return false;
    }
    // Copies the NUL as well; out must hold size bytes.
    std::memcpy(out, field, length + 1);
    return true;
}

// Binds field and out to the same length N, so any name that passes fits in out.
template <size_t N>
bool ReadNameField(const char (&field)[N], char (&out)[N])
{
    return ReadNameField(field, N, out);
}

// Saved positions are clamped into the text; scriptLength itself is the position of the NUL.
i32 ValidPosition(const ScenarioState& state, i32 position) { return std::clamp(position, 0, state.scriptLength); }

void FindSceneCamera(ScenarioState& state)
{
    if (!state.objects[0])
        return;
    char name[32];
    // The stage's camera frame is found by name: camera number 2 looks up "camera2" in objects[0].
    std::snprintf(name, sizeof name, "camera%d", g_GameState.sceneCameraNumber);
    state.sceneCameraFrame = FindModelFrame(state.objects[0], name);
}

// The free camera: g_CameraFrame under the scene root at pos.
void PlaceCameraFrame(const f32 pos[3])
{
    if (!g_CameraFrame || !g_SceneRoot)
        return;
    AddChildFrame(g_SceneRoot, g_CameraFrame);
    SetFramePosition(g_CameraFrame, g_SceneRoot, pos[0], pos[1], pos[2]);
}

void ReleaseSceneSlots(ScenarioState& state)
{
    for (ModelObject*& model : state.objects)
        ReleaseSlot(model);
    for (ChipAnimationObject*& chip : state.chips)
        ReleaseSlot(chip);
    ReleaseSlot(state.music);
    ReleaseSlot(state.voice);
    for (SoundObject*& se : state.seSounds)
        ReleaseSlot(se);
    ReleaseSlot(state.picture);
}

void RestoreObjects(ScenarioState& state)
{
    GameState& game = g_GameState;
    for (int o = 0; o < SCENARIO_OBJECTS; ++o) {
        char file[GAME_NAME_SIZE];
        if (!ReadNameField(game.objectModelFile[o], file))
            continue;
        ModelShading shading;
        // Model and motion loads fill one shading record, which is applied once afterwards.
        LoadModelFile(file, &state.objects[o], &shading);
        ModelObject* model = state.objects[o];
        if (model && ReadNameField(game.objectMotionFile[o], file))
            LoadMotionFile(file, model, &shading);
        ApplyModelShading(shading);
        if (!model)
            continue;
        // The saved Y rotation is in degrees.
        PlaceModelRoot(model, game.objectPos[o], game.objectRotY[o] * DEGREES_TO_RADIANS);
        SetObjectFace(state, o, game.objectFace[o]);
        SetModelMotion(model, game.objectMotion[o]);
        if (game.sceneCameraMode == 1)
            FindSceneCamera(state);
        for (int layer = 0; layer < ANIM_LAYERS; ++layer)
            SetModelLayerTime(model, layer, game.layerTime[o][layer]);
        ResetModelBoneDynamics(model);
    }
}

void RestoreMedia(ScenarioState& state)
{
    GameState& game = g_GameState;
    char file[GAME_NAME_SIZE];
    for (int c = 0; c < CHIP_SLOTS; ++c) {
        if (!ReadNameField(game.chipFile[c], file))
            continue;
        LoadChipFile(file, &state.chips[c]);
        if (state.chips[c])
            SetChipScreenPos(state.chips[c], LayoutToScreenXf(game.chipPos[c][0]), LayoutToScreenY(game.chipPos[c][1]));
    }
    if (ReadNameField(game.pictureFile, file))
        LoadSprite(&state.picture, file);
    if (ReadNameField(game.bgmFile, file)) {
        CreateSound(&state.music, file);
        if (state.music) {
            SetSoundVolume(state.music, VolumeFromSetting(g_SystemBlock.bgmVolume));
            // Music gets its volume in any case but loops only while the music setting is on;
            // effects are created and set but not played.
            if (g_SystemBlock.bgmOn == 1)
                PlaySound(state.music, plat::DSBPLAY_LOOPING);
        }
    }
    for (int s = 0; s < SE_SLOTS; ++s) {
        if (!ReadNameField(game.seFile[s], file))
            continue;
        CreateSound(&state.seSounds[s], file);
        if (state.seSounds[s])
            SetSoundVolume(state.seSounds[s], VolumeFromSetting(g_SystemBlock.seVolume));
    }
}

}  // namespace

int LoadScenario(ScenarioState& state, const char* name)
{
    // The name may live in the GameState or in the old script, both rewritten below.
    char file[SCRIPT_PATH_SIZE];
    // A name that fills the whole buffer without a NUL leaves file empty, and the load fails below
    // with nothing loaded.
    size_t nameLength = strnlen(name, sizeof file);
    bool fits = nameLength < sizeof file;
    std::memcpy(file, name, fits ? nameLength + 1 : 1);
    if (!fits)
        file[0] = '\0';

    // The reveal progress is put back at the end, so restoring the message leaves it as it was.
    f32 reveal = state.revealProgress;
    ClearCameraList();
    state.sceneCameraFrame = nullptr;
    ReleaseSceneSlots(state);

    // Saved before scriptPath and messageLineCount are overwritten, because the log path and its
    // size come from the old script.
    if (state.scriptText && state.scriptText[0])
        SaveReadLog(state.scriptPath, state.messageLineCount);

    std::memcpy(state.scriptPath, file, std::strlen(file) + 1);
    // The field is zeroed first, so the copied name is followed by zeros.
    std::memset(g_GameState.scenarioFile, 0, sizeof g_GameState.scenarioFile);
    std::memcpy(g_GameState.scenarioFile, file, std::strlen(file));
    MemFree(state.scriptText);
    state.scriptText = nullptr;
    state.scriptLength = 0;
    state.scriptPos = 0;
    state.messageLineCount = 0;
    MemFree(state.messageLineStarts);
    state.messageLineStarts = nullptr;
    // RunScript compares this counter before and after a statement to see that the statement
    // loaded a script.
    ++state.scriptGeneration;

    u8* data = nullptr;
    u32 size = 0;
    // On failure the text stays null and 0 is returned; LoadFile is not tried for a name that did
    // not fit.
    if (!fits || !LoadFile(file, &data, &size)) {
        MemFree(data);
        return 0;
    }
    DescrambleData(data, size);
    // LoadFile leaves zero slack after the bytes, so the text ends in a NUL.
    state.scriptText = reinterpret_cast<char*>(data);
    state.scriptLength = static_cast<i32>(strnlen(state.scriptText, size));
    // The line count must exist before the start table and the read log, since both are sized by
    // it.
    state.messageLineCount = CountMessageLines(state.scriptText);
    state.messageLineStarts = CollectMessageLines(state.scriptText, state.messageLineCount);
    LoadReadLog(file, state.messageLineCount);

    RestoreObjects(state);
    g_GameState.sceneClock = 0.0f;
    // Camera mode 1 uses the stage's named camera; any other mode places the free camera at
    // cameraVectors[3].
    if (g_GameState.sceneCameraMode == 1)
        FindSceneCamera(state);
    else
        PlaceCameraFrame(g_GameState.cameraVectors[3]);
    g_GameState.cameraMoveProgress = 1.0f;
    for (SpriteObject* glyph : state.glyphs)
        if (glyph)
            glyph->posX += GLYPH_OFF_SCREEN;
    RestoreMedia(state);

    // ShowNextMessage runs from the saved paragraph start, then scriptPos moves to the saved
    // resume point, so the next run continues after the shown message.
    state.scriptPos = ValidPosition(state, g_GameState.messageStart);
    ShowNextMessage(state);
    state.scriptPos = ValidPosition(state, g_GameState.resumePos);
    state.choiceCount = g_GameState.choiceCount;
    state.choiceTimeLeft = g_GameState.choiceTimeLeft;
    state.timedChoice = g_GameState.timedChoice;
    // The choice countdown is stamped from the moment of loading.
    state.choiceClockStamp = plat::TimeGetTime();
    if (state.choiceCount != 0) {
        // With a pending choice, the position moves to its statement before the rows are laid out.
        state.scriptPos = ValidPosition(state, g_GameState.choicePos);
        LayoutChoices(state);
    }
    state.revealProgress = reveal;

    g_GameState.bmpMenuMode = 0;
    g_HdrPower = g_GameState.hdrPower;
    ResetFrameClock();
    return 1;
}
