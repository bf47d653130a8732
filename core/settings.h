// The settings and system record: the whole of "save\save0.sav", byte for byte.
#pragma once
#include <bit>
#include <cstddef>

#include "platform/types.h"

static_assert(std::endian::native == std::endian::little, "the settings file is the record's bytes");

constexpr u32 SYSTEM_BLOCK_SIZE = 4420;
constexpr const char* SETTINGS_FILE_PATH = "save\\save0.sav";
constexpr const char* SAVE_FOLDER = "save";

struct SystemBlock {
    f32 textSpeed;
    f32 skipSpeed;
    f32 autoSpeed;
    f32 autoWait;
    f32 bgmVolume;
    f32 seVolume;
    f32 voiceVolume;
    f32 speakerVoiceVolume[10];
    u32 skipStopAtChoice;
    u32 skipUnread;
    u32 voiceOn;
    u32 bgmOn;
    u32 seOn;
    u32 soundTabToggle4;
    u32 otherTabToggle1;
    u32 closeAfterSave;
    u32 otherTabChoice;
    u32 messageTabToggle3;
    u32 windowMode;
    u32 selfShadow;
    u32 texture16Bit;
    i32 screenSizeIndex;
    i32 antiAliasChoice;
    u32 hdrOn;
    u32 softFilterOn;
    u32 depthOfFieldOn;
    u32 backHighlightOn;
    u32 loopMode;
    u32 reserved148;
    u8 systemFlags[124];  // "CFLG"; [0] asks for the exit questionnaire
    u8 readBits[4096];    // bit n: message line n of the running scenario was read
    u32 reserved4372;
    i32 messageLine;
    i32 lastSavedSlot;
    u8 reserved4384[16];
    u32 lighting;  // 0 front, 1 back
    u32 blackBars;
    u32 weather;    // 0 none, 1 rain, 2 heavy rain, 3 snow, 4 heavy snow, 5 confetti
    u32 timeOfDay;  // 0 day, 1 evening, 2 night
    u32 costume;
};
static_assert(sizeof(SystemBlock) == SYSTEM_BLOCK_SIZE);
static_assert(offsetof(SystemBlock, textSpeed) == 0);
static_assert(offsetof(SystemBlock, skipSpeed) == 4);
static_assert(offsetof(SystemBlock, autoSpeed) == 8);
static_assert(offsetof(SystemBlock, autoWait) == 12);
static_assert(offsetof(SystemBlock, bgmVolume) == 16);
static_assert(offsetof(SystemBlock, seVolume) == 20);
static_assert(offsetof(SystemBlock, voiceVolume) == 24);
static_assert(offsetof(SystemBlock, speakerVoiceVolume) == 28);
static_assert(offsetof(SystemBlock, skipStopAtChoice) == 68);
static_assert(offsetof(SystemBlock, skipUnread) == 72);
static_assert(offsetof(SystemBlock, voiceOn) == 76);
static_assert(offsetof(SystemBlock, bgmOn) == 80);
static_assert(offsetof(SystemBlock, seOn) == 84);
static_assert(offsetof(SystemBlock, soundTabToggle4) == 88);
static_assert(offsetof(SystemBlock, otherTabToggle1) == 92);
static_assert(offsetof(SystemBlock, closeAfterSave) == 96);
static_assert(offsetof(SystemBlock, otherTabChoice) == 100);
static_assert(offsetof(SystemBlock, messageTabToggle3) == 104);
static_assert(offsetof(SystemBlock, windowMode) == 108);
static_assert(offsetof(SystemBlock, selfShadow) == 112);
static_assert(offsetof(SystemBlock, texture16Bit) == 116);
static_assert(offsetof(SystemBlock, screenSizeIndex) == 120);
static_assert(offsetof(SystemBlock, antiAliasChoice) == 124);
static_assert(offsetof(SystemBlock, hdrOn) == 128);
static_assert(offsetof(SystemBlock, softFilterOn) == 132);
static_assert(offsetof(SystemBlock, depthOfFieldOn) == 136);
static_assert(offsetof(SystemBlock, backHighlightOn) == 140);
static_assert(offsetof(SystemBlock, loopMode) == 144);
static_assert(offsetof(SystemBlock, reserved148) == 148);
static_assert(offsetof(SystemBlock, systemFlags) == 152);
static_assert(offsetof(SystemBlock, readBits) == 276);
static_assert(offsetof(SystemBlock, reserved4372) == 4372);
static_assert(offsetof(SystemBlock, messageLine) == 4376);
static_assert(offsetof(SystemBlock, lastSavedSlot) == 4380);
static_assert(offsetof(SystemBlock, reserved4384) == 4384);
static_assert(offsetof(SystemBlock, lighting) == 4400);
static_assert(offsetof(SystemBlock, blackBars) == 4404);
static_assert(offsetof(SystemBlock, weather) == 4408);
static_assert(offsetof(SystemBlock, timeOfDay) == 4412);
static_assert(offsetof(SystemBlock, costume) == 4416);

extern SystemBlock g_SystemBlock;

// The setup dialog's choice of music and stage picture for this run (not saved): 1 for the
// program's own, else the user's file (a Shift-JIS path).
constexpr int USER_PATH_SIZE = 260;
extern u32 g_UseDefaultMusic;
extern u32 g_UseDefaultStage;
extern char g_UserMusicPath[USER_PATH_SIZE];
extern char g_UserStagePath[USER_PATH_SIZE];

// Clears the GameState and puts the defaults into the fields that have one; every other
// field keeps its value. The argument is not used (its one caller passes 255).
void ResetSettings(int unused);

// Reads "save\save0.sav" over the record: at most SYSTEM_BLOCK_SIZE bytes from the start; a
// shorter file replaces only its own length, a missing one nothing. Returns the bytes read.
u32 ReadSettingsFile();
// Writes the whole record to "save\save0.sav", making the "save" folder when it is missing.
// Returns the bytes written (0 on failure, which the callers do not report).
u32 WriteSettingsFile();
