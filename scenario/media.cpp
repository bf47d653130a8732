// The sound, picture and 2D animation statements: the music, the ten sound-effect slots and
// their schedule, the picture and the ten CHP animation slots.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/settings.h"
#include "render/sprite.h"
#include "scenario/chip.h"
#include "scenario/media_statements.h"
#include "scenario/scenario_state.h"
#include "scenario/sjis.h"
#include "scenario/statement_parse.h"
#include "scenario/track_keys.h"
#include "sound/bgm_fade.h"
#include "sound/sound_device.h"

namespace {

// Picture and animation names are kept as written, cut to this many bytes.
constexpr size_t KEPT_NAME_BYTES = 62;

// Slots run 0 to SE_SLOTS - 1 and index state.seSounds and g_GameState.seFile.
bool IsSlot(int slot) { return slot >= 0 && slot < SE_SLOTS; }

// Tries base, then base with ".wav" and ".ogg"; the path that loaded goes to loadedName.
void CreateSoundTrying(SoundObject** out, const char* base, char (&loadedName)[GAME_NAME_SIZE])
{
    // Eight bytes beyond NAME_LIMIT leave room for a suffix; snprintf cuts any longer path.
    char path[NAME_LIMIT + 8];
    // The name as written comes first, so a name that already carries its extension loads without
    // a suffix.
    for (const char* suffix : {"", ".wav", ".ogg"}) {
        std::snprintf(path, sizeof path, "%s%s", base, suffix);
        CreateSound(out, path);
        // On the first success the loop stops; if all three fail, *out stays empty and loadedName
        // is left unchanged.
        if (*out) {
            // The save records the exact path that loaded, suffix included.
            SetGameName(loadedName, path);
            return;
        }
    }
}

void StartSoundEffect(SoundObject* sound, u32 flags)
{
    // The volume is re-read from the settings on every start, so a changed setting applies to the
    // next play; with effects turned off, the sound is set up but stays silent.
    SetSoundVolume(sound, VolumeFromSetting(g_SystemBlock.seVolume));
    if (g_SystemBlock.seOn == 1)
        RestartSound(sound, flags);
}

}  // namespace

void LoadBgm(ScenarioState& state, const char* name)
{
    // The fade is stopped before the slot is released, since the fade works through the address of
    // state.music.
    StopBgmFade(&state.fadeThread);
    GameState& g = g_GameState;
    // Clearing the name first means a failed or empty load leaves no music in the save.
    std::memset(g.bgmFile, 0, sizeof g.bgmFile);
    ReleaseSlot(state.music);
    if (IsEmptyName(name))
        return;
    char base[NAME_LIMIT + 1];
    // Only the first PathStemLength(name) bytes are kept; CreateSoundTrying then adds the
    // suffixes.
    std::snprintf(base, sizeof base, "%.*s", static_cast<int>(PathStemLength(name)), name);
    CreateSoundTrying(&state.music, base, g.bgmFile);
    if (!state.music)
        return;
    // A new track starts at the full factor.
    g.bgmVolume = 1.0f;
    SetSoundVolume(state.music, VolumeFromSetting(g_SystemBlock.bgmVolume));
    // With music turned off, the track is loaded and held but never started.
    if (g_SystemBlock.bgmOn == 1)
        PlaySound(state.music, plat::DSBPLAY_LOOPING);
}

// The factor is kept for the save; the volume itself comes from the settings alone.
void SetBgmVolume(ScenarioState& state, f32 volume)
{
    // Without music, the factor is not stored either.
    if (!state.music)
        return;
    g_GameState.bgmVolume = volume;
    SetSoundVolume(state.music, VolumeFromSetting(g_SystemBlock.bgmVolume));
}

void FadeOutBgm(ScenarioState& state, f32 speed)
{
    StopBgmFade(&state.fadeThread);
    // The speed is set before the new fade starts so that fade picks it up.
    g_BgmFadeSpeed = speed;
    if (state.music)
        StartBgmFade(&state.music, &state.fadeThread);
    // A loaded game brings no music back.
    std::memset(g_GameState.bgmFile, 0, sizeof g_GameState.bgmFile);
}

void LoadSoundEffect(ScenarioState& state, int slot, const char* name)
{
    if (!IsSlot(slot))
        return;
    // The old sound goes even when the name is empty, so an empty name empties the slot.
    ReleaseSlot(state.seSounds[slot]);
    if (!IsEmptyName(name))
        CreateSoundTrying(&state.seSounds[slot], name, g_GameState.seFile[slot]);
}

void PlaySoundFile(ScenarioState& state, const char* name)
{
    // PLAY= shares slot 9 with the numbered effects and replaces whatever it held.
    constexpr int PLAY_SLOT = 9;
    LoadSoundEffect(state, PLAY_SLOT, name);
    if (state.seSounds[PLAY_SLOT])
        StartSoundEffect(state.seSounds[PLAY_SLOT], 0);
}

void PlaySoundEffect(ScenarioState& state, int slot, bool loop)
{
    if (IsSlot(slot) && state.seSounds[slot])
        StartSoundEffect(state.seSounds[slot], loop ? plat::DSBPLAY_LOOPING : 0);
}

void StopSoundEffect(ScenarioState& state, int slot)
{
    if (IsSlot(slot) && state.seSounds[slot])
        StopSound(state.seSounds[slot]);
}

void ScheduleSoundEffect(ScenarioState& state, f32 seconds, int slot)
{
    // Resetting this lets PlaySchedule play a slot again even when it matches the last one it
    // played.
    g_GameState.lastScheduledSe = -1;
    // The entry takes the first free key, one whose slot is below 0; the slot is kept as a float
    // like the time.
    InsertTrackKey(
        g_GameState.seSchedule, SeScheduleEntry{seconds, static_cast<f32>(slot)}, KeyInsertion::Append,
        [](const SeScheduleEntry& e) { return e.slot < 0.0f; }, [](const SeScheduleEntry& e) { return e.time; });
}

void ShowPicture(ScenarioState& state, const char* name)
{
    ReleaseSlot(state.picture);
    if (!IsEmptyName(name))
        LoadSprite(&state.picture, name);
    // The name is stored whether or not the sprite loaded, cut to KEPT_NAME_BYTES, so an empty
    // name clears the saved picture too.
    SetGameName(g_GameState.pictureFile, name, KEPT_NAME_BYTES);
}

void PlaceChip(ScenarioState& state, int slot, f32 x, f32 y)
{
    if (slot < 0 || slot >= CHIP_SLOTS)
        return;
    // Only the position is stored here, in the game state, so a save keeps it.
    g_GameState.chipPos[slot][0] = x;
    g_GameState.chipPos[slot][1] = y;
}

void LoadChip(ScenarioState& state, int slot, const char* name)
{
    if (slot < 0 || slot >= CHIP_SLOTS)
        return;
    ReleaseSlot(state.chips[slot]);
    if (!IsEmptyName(name))
        LoadChipFile(name, &state.chips[slot]);
    // As with the picture, the kept name follows the statement, not the load result.
    SetGameName(g_GameState.chipFile[slot], name, KEPT_NAME_BYTES);
}
