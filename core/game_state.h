// The record of everything the script can see and restore. Save files hold it byte for
// byte (18,148 bytes, little-endian, no header), so every offset is fixed below.
#pragma once
#include <cstddef>

#include "platform/types.h"

// The GameState keeps angles in degrees; the scripts' angles were tuned with this pi.
constexpr f32 DEGREES_TO_RADIANS = 3.1415f / 180.0f;

constexpr u32 GAME_STATE_SIZE = 18148;
constexpr int SCENARIO_OBJECTS = 10;
constexpr int TRACK_KEYS = 10;
constexpr int ANIM_LAYERS = 10;
constexpr int GAME_FLAGS = 1024;
constexpr int BMP_MENU_ITEMS = 32;
constexpr int BMP_IMAGE_SLOTS = 10;
constexpr int SE_SLOTS = 10;
constexpr int CHIP_SLOTS = 10;
constexpr int GAME_NAME_SIZE = 64;

// Bits of GameState.screenFilterMask.
constexpr u32 FILTER_CHROMA = 1, FILTER_OPPOSITE = 2, FILTER_BLUR = 4, FILTER_BRIGHT = 8, FILTER_GAMMA = 16,
              FILTER_COLOR = 32, FILTER_RANGE = 64;

// A key of the eye-mode, motion and face tracks. Empty: negative value (and time).
struct CueKey {
    f32 time;
    f32 value;
};
struct PositionKey {
    f32 x, y, z;
    f32 time;
};
struct RotationKey {
    f32 angle;  // degrees
    f32 time;
};
// The slot number is held as a float; negative marks an empty entry.
struct SeScheduleEntry {
    f32 time;
    f32 slot;
};
// File order is alpha, blue, green, red (colour parts 0 to 1).
struct FadeKey {
    f32 time;
    f32 alpha, blue, green, red;
};
struct LayerRange {
    f32 start;
    f32 end;
};

// A picture-menu item: image slot, screen rectangle in layout units, source rectangle in
// image pixels.
struct BmpMenuItem {
    i32 image;
    f32 x, y, width, height;
    i32 srcLeft, srcTop, srcWidth, srcHeight;
};
static_assert(sizeof(BmpMenuItem) == 36);

struct GameState {
    char title[64];
    char messageExcerpt[64];
    char scenarioFile[260];
    i8 flags[GAME_FLAGS];
    i32 resumePos;
    i32 messageStart;
    i32 choiceCount;
    i32 choicePos;
    i32 choiceTimeLeft;
    i32 timedChoice;
    f32 objectPos[SCENARIO_OBJECTS][3];
    f32 objectRotY[SCENARIO_OBJECTS];
    f32 cameraPos[3];
    f32 cameraRot[2];
    i32 objectMotion[SCENARIO_OBJECTS];
    i32 objectFace[SCENARIO_OBJECTS];
    i32 objectEyeMode[SCENARIO_OBJECTS];
    char objectModelFile[SCENARIO_OBJECTS][GAME_NAME_SIZE];
    char objectMotionFile[SCENARIO_OBJECTS][GAME_NAME_SIZE];
    i32 sceneCameraMode;
    i32 sceneCameraNumber;
    i32 wallOn;
    u32 wallColor;
    u32 screenFilterMask;
    i32 brightFilterLevel;
    i32 brightOverlayLevel;
    i32 gammaFilterLevel;
    u32 colorFilterColor;
    i32 colorFilterMode;
    i32 blurPercentX;
    i32 blurPercentY;
    f32 rangeLightFrom;
    f32 rangeLightTo;
    f32 rangeLightSpeed;
    f32 rangeLightPhase;
    i32 weatherKind;
    f32 waitTimer;
    f32 quakeTimer;
    f32 quakePhase;
    CueKey eyeModeTrack[SCENARIO_OBJECTS][TRACK_KEYS];
    CueKey motionTrack[SCENARIO_OBJECTS][TRACK_KEYS];
    CueKey faceTrack[SCENARIO_OBJECTS][TRACK_KEYS];
    i32 lastScheduledSe;
    SeScheduleEntry seSchedule[TRACK_KEYS];
    FadeKey fadeSchedule[TRACK_KEYS];
    u32 fadeColor;
    f32 sceneClock;
    f32 cameraVectors[5][3];
    f32 cameraAngles[2];
    f32 cameraPrevAngles[2];
    f32 cameraMoveProgress;
    f32 cameraTurnProgress;
    f32 cameraSpeed;
    f32 layerTime[SCENARIO_OBJECTS][ANIM_LAYERS];
    f32 layerSpeed[SCENARIO_OBJECTS][ANIM_LAYERS];
    LayerRange layerRange[SCENARIO_OBJECTS][ANIM_LAYERS];
    f32 layerWeight[SCENARIO_OBJECTS][ANIM_LAYERS];
    f32 layerPrevWeight[SCENARIO_OBJECTS][ANIM_LAYERS];
    f32 layerBlendTime[SCENARIO_OBJECTS][ANIM_LAYERS];
    i32 layerLoop[SCENARIO_OBJECTS][ANIM_LAYERS];
    f32 bgmVolume;
    char bgmFile[GAME_NAME_SIZE];
    char pictureFile[GAME_NAME_SIZE];
    i32 hdrEnabled;
    f32 hdrPower;
    PositionKey positionTrack[SCENARIO_OBJECTS][TRACK_KEYS];
    RotationKey rotationTrack[SCENARIO_OBJECTS][TRACK_KEYS];
    u8 reserved0[40];  // never written but by a clear
    char chipFile[CHIP_SLOTS][GAME_NAME_SIZE];
    f32 chipPos[CHIP_SLOTS][2];
    char bmpImageFile[BMP_IMAGE_SLOTS][GAME_NAME_SIZE];
    BmpMenuItem bmpItems[BMP_MENU_ITEMS];
    BmpMenuItem bmpHoverItems[BMP_MENU_ITEMS];
    char bmpJumpLabel[BMP_MENU_ITEMS][GAME_NAME_SIZE];
    char bmpRightClickLabel[GAME_NAME_SIZE];
    u8 bmpNoSound[BMP_MENU_ITEMS];
    u8 reserved1[4];  // never written but by a clear
    i32 bmpMenuMode;
    char seFile[SE_SLOTS][GAME_NAME_SIZE];
    f32 shadowParams[4];
    f32 lightPos[3];
    f32 lightRot[2];
};

static_assert(sizeof(GameState) == GAME_STATE_SIZE);
static_assert(offsetof(GameState, title) == 0);
static_assert(offsetof(GameState, messageExcerpt) == 64);
static_assert(offsetof(GameState, scenarioFile) == 128);
static_assert(offsetof(GameState, flags) == 388);
static_assert(offsetof(GameState, resumePos) == 1412);
static_assert(offsetof(GameState, messageStart) == 1416);
static_assert(offsetof(GameState, choiceCount) == 1420);
static_assert(offsetof(GameState, choicePos) == 1424);
static_assert(offsetof(GameState, choiceTimeLeft) == 1428);
static_assert(offsetof(GameState, timedChoice) == 1432);
static_assert(offsetof(GameState, objectPos) == 1436);
static_assert(offsetof(GameState, objectRotY) == 1556);
static_assert(offsetof(GameState, cameraPos) == 1596);
static_assert(offsetof(GameState, cameraRot) == 1608);
static_assert(offsetof(GameState, objectMotion) == 1616);
static_assert(offsetof(GameState, objectFace) == 1656);
static_assert(offsetof(GameState, objectEyeMode) == 1696);
static_assert(offsetof(GameState, objectModelFile) == 1736);
static_assert(offsetof(GameState, objectMotionFile) == 2376);
static_assert(offsetof(GameState, sceneCameraMode) == 3016);
static_assert(offsetof(GameState, sceneCameraNumber) == 3020);
static_assert(offsetof(GameState, wallOn) == 3024);
static_assert(offsetof(GameState, wallColor) == 3028);
static_assert(offsetof(GameState, screenFilterMask) == 3032);
static_assert(offsetof(GameState, brightFilterLevel) == 3036);
static_assert(offsetof(GameState, brightOverlayLevel) == 3040);
static_assert(offsetof(GameState, gammaFilterLevel) == 3044);
static_assert(offsetof(GameState, colorFilterColor) == 3048);
static_assert(offsetof(GameState, colorFilterMode) == 3052);
static_assert(offsetof(GameState, blurPercentX) == 3056);
static_assert(offsetof(GameState, blurPercentY) == 3060);
static_assert(offsetof(GameState, rangeLightFrom) == 3064);
static_assert(offsetof(GameState, rangeLightTo) == 3068);
static_assert(offsetof(GameState, rangeLightSpeed) == 3072);
static_assert(offsetof(GameState, rangeLightPhase) == 3076);
static_assert(offsetof(GameState, weatherKind) == 3080);
static_assert(offsetof(GameState, waitTimer) == 3084);
static_assert(offsetof(GameState, quakeTimer) == 3088);
static_assert(offsetof(GameState, quakePhase) == 3092);
static_assert(offsetof(GameState, eyeModeTrack) == 3096);
static_assert(offsetof(GameState, motionTrack) == 3896);
static_assert(offsetof(GameState, faceTrack) == 4696);
static_assert(offsetof(GameState, lastScheduledSe) == 5496);
static_assert(offsetof(GameState, seSchedule) == 5500);
static_assert(offsetof(GameState, fadeSchedule) == 5580);
static_assert(offsetof(GameState, fadeColor) == 5780);
static_assert(offsetof(GameState, sceneClock) == 5784);
static_assert(offsetof(GameState, cameraVectors) == 5788);
static_assert(offsetof(GameState, cameraAngles) == 5848);
static_assert(offsetof(GameState, cameraPrevAngles) == 5856);
static_assert(offsetof(GameState, cameraMoveProgress) == 5864);
static_assert(offsetof(GameState, cameraTurnProgress) == 5868);
static_assert(offsetof(GameState, cameraSpeed) == 5872);
static_assert(offsetof(GameState, layerTime) == 5876);
static_assert(offsetof(GameState, layerSpeed) == 6276);
static_assert(offsetof(GameState, layerRange) == 6676);
static_assert(offsetof(GameState, layerWeight) == 7476);
static_assert(offsetof(GameState, layerPrevWeight) == 7876);
static_assert(offsetof(GameState, layerBlendTime) == 8276);
static_assert(offsetof(GameState, layerLoop) == 8676);
static_assert(offsetof(GameState, bgmVolume) == 9076);
static_assert(offsetof(GameState, bgmFile) == 9080);
static_assert(offsetof(GameState, pictureFile) == 9144);
static_assert(offsetof(GameState, hdrEnabled) == 9208);
static_assert(offsetof(GameState, hdrPower) == 9212);
static_assert(offsetof(GameState, positionTrack) == 9216);
static_assert(offsetof(GameState, rotationTrack) == 10816);
static_assert(offsetof(GameState, reserved0) == 11616);
static_assert(offsetof(GameState, chipFile) == 11656);
static_assert(offsetof(GameState, chipPos) == 12296);
static_assert(offsetof(GameState, bmpImageFile) == 12376);
static_assert(offsetof(GameState, bmpItems) == 13016);
static_assert(offsetof(GameState, bmpHoverItems) == 14168);
static_assert(offsetof(GameState, bmpJumpLabel) == 15320);
static_assert(offsetof(GameState, bmpRightClickLabel) == 17368);
static_assert(offsetof(GameState, bmpNoSound) == 17432);
static_assert(offsetof(GameState, reserved1) == 17464);
static_assert(offsetof(GameState, bmpMenuMode) == 17468);
static_assert(offsetof(GameState, seFile) == 17472);
static_assert(offsetof(GameState, shadowParams) == 18112);
static_assert(offsetof(GameState, lightPos) == 18128);
static_assert(offsetof(GameState, lightRot) == 18140);

extern GameState g_GameState;

// Empties the cue tracks and schedules: track keys {-1, -1}, position keys {0, 0, 0, -1},
// rotation keys {0, -1}, schedule entries {-1, -1}, fade keys with time -1 (and alpha 0
// when clearFadeAlpha), and no sound effect last scheduled.
void ClearCueTracks(GameState& game, bool clearFadeAlpha);
// All 18,148 bytes of the GameState to zero.
void ClearGameState();

// A name field of the record: zero-filled, then at most limit bytes of name (a longer name is
// cut; the field always keeps its NUL).
void SetGameName(char (&field)[GAME_NAME_SIZE], const char* name, size_t limit = GAME_NAME_SIZE - 1);

// Whether a record read from a save file can stand in for the live one: every name ends
// inside its field, the script positions lie within a script of scriptLength bytes, the
// switches and indices hold values the statements give them, and every number is finite.
bool GameStateIsSound(const GameState& game, i32 scriptLength);
