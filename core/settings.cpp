/*
 * Holds the saved settings record and this run's music and stage choices, and resets, reads and
 * writes the record as its raw bytes.
 */
#include "core/settings.h"

#include <cstring>

#include "core/files.h"
#include "core/game_state.h"
#include "platform/fs/fs.h"

SystemBlock g_SystemBlock;
u32 g_UseDefaultMusic = 1;
u32 g_UseDefaultStage = 1;
char g_UserMusicPath[USER_PATH_SIZE];
char g_UserStagePath[USER_PATH_SIZE];

// Fields not named here keep whatever they held, including values read from the file.
void ResetSettings(int)
{
    ClearGameState();
    SystemBlock& s = g_SystemBlock;
    s.textSpeed = 0.5f;
    s.skipSpeed = 0.5f;
    s.autoSpeed = 0.5f;
    s.autoWait = 0.5f;
    s.bgmVolume = 1.0f;
    s.seVolume = 1.0f;
    s.voiceVolume = 1.0f;
    for (f32& v : s.speakerVoiceVolume)
        v = 1.0f;
    s.voiceOn = 1;
    s.bgmOn = 1;
    s.seOn = 1;
    s.messageTabToggle3 = 1;
    s.windowMode = 1;
    s.screenSizeIndex = 2;
    s.antiAliasChoice = 1;
    s.hdrOn = 1;
    s.softFilterOn = 1;
    s.depthOfFieldOn = 1;
    s.backHighlightOn = 1;
    s.lighting = 1;
    s.blackBars = 1;
    s.weather = 5;
}

// The file's bytes land directly in the record, so its layout must match the static_asserted
// offsets.
u32 ReadSettingsFile() { return ReadFileUpTo(SETTINGS_FILE_PATH, &g_SystemBlock, SYSTEM_BLOCK_SIZE); }

u32 WriteSettingsFile()
{
    // Without the folder the settings could never be kept, so it is made on the first save.
    plat::CreateDirectory(SAVE_FOLDER);
    // Always writes the full 4420 bytes, whatever was read.
    return WriteWholeFile(SETTINGS_FILE_PATH, &g_SystemBlock, SYSTEM_BLOCK_SIZE);
}
