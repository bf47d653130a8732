/*
 * Checks a GameState, such as one read back from a save, before the game uses it, and returns
 * false on the first rule it breaks. Text fields must hold a terminator inside their arrays.
 * Script positions must lie within the script, and counts, switches and slot indices must lie
 * within their ranges. Every float must be finite, and the wait and quake timers must stay within
 * LONGEST_TIMER. The templates let whole arrays and float blocks be checked without naming each
 * element.
 */
#include <cmath>
#include <cstring>

#include "core/game_state.h"
#include "scenario/choices.h"

namespace {

template <size_t N>
bool Terminated(const char (&field)[N])
{
    // strnlen stops at N, so a result below N means a terminator lies inside the array; a char[8]
    // filled with eight letters gives 8 and fails.
    return strnlen(field, N) < N;
}

template <size_t R, size_t N>
bool Terminated(const char (&fields)[R][N])
{
    // Every row of a name table must be terminated; one bad row fails the whole table.
    for (const auto& field : fields)
        if (!Terminated(field))
            return false;
    return true;
}

bool Finite(const f32* values, size_t count)
{
    // isfinite rejects NaN and both infinities.
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

template <typename T>
bool AllFinite(const T& block)
{
    // The static_assert admits only blocks made wholly of floats, and memcpy reads their bytes as
    // floats without breaking aliasing rules.
    constexpr size_t bytes = sizeof(T);
    static_assert(bytes % sizeof(f32) == 0);
    f32 values[bytes / sizeof(f32)];
    std::memcpy(values, &block, sizeof values);
    return Finite(values, bytes / sizeof(f32));
}

// Flags are stored as 0 or 1 only.
bool Switch(i32 value) { return value == 0 || value == 1; }

bool Within(i32 value, i32 low, i32 high) { return value >= low && value <= high; }

// A "WAIT=" or quake time in tenths of a second from a script number: at most what an
// i32 gives; a longer one leaves the game waiting for ever.
constexpr f32 LONGEST_TIMER = 2.2e8f;

}  // namespace

// scriptLength itself is allowed, so a position may stand at the very end of the script.
bool GameStateIsSound(const GameState& g, i32 scriptLength)
{
    if (!Terminated(g.title) || !Terminated(g.messageExcerpt) || !Terminated(g.scenarioFile) ||
        !Terminated(g.objectModelFile) || !Terminated(g.objectMotionFile) || !Terminated(g.bgmFile) ||
        !Terminated(g.pictureFile) || !Terminated(g.chipFile) || !Terminated(g.bmpImageFile) ||
        !Terminated(g.bmpJumpLabel) || !Terminated(g.bmpRightClickLabel) || !Terminated(g.seFile))
        return false;

    if (!Within(g.resumePos, 0, scriptLength) || !Within(g.messageStart, 0, scriptLength) ||
        !Within(g.choicePos, 0, scriptLength))
        return false;
    // A negative choice count is rejected here, and choiceTimeLeft may be -1 but nothing lower.
    if (!Within(g.choiceCount, 0, CHOICE_MAX_ROWS) || !Switch(g.timedChoice) || g.choiceTimeLeft < -1)
        return false;

    for (int o = 0; o < SCENARIO_OBJECTS; ++o) {
        if (g.objectMotion[o] < 0 || g.objectFace[o] < 0 || !Switch(g.objectEyeMode[o]))
            return false;
        for (int layer = 0; layer < ANIM_LAYERS; ++layer)
            if (!Switch(g.layerLoop[o][layer]))
                return false;
    }
    // lastScheduledSe may be -1, the value ScheduleSoundEffect writes to mean no effect was played
    // yet.
    if (!Switch(g.sceneCameraMode) || !Switch(g.wallOn) || g.screenFilterMask >= 2 * FILTER_RANGE ||
        !Within(g.blurPercentX, 0, 99) || !Within(g.blurPercentY, 0, 99) || !Within(g.bmpMenuMode, 0, 2) ||
        !Switch(g.hdrEnabled) || !Within(g.lastScheduledSe, -1, SE_SLOTS - 1))
        return false;
    for (u8 noSound : g.bmpNoSound)
        if (noSound > 1)
            return false;
    // Only an upper bound is checked: negative slots mark free entries, which ScheduleSoundEffect
    // fills and PlaySchedule skips.
    for (const SeScheduleEntry& entry : g.seSchedule)
        if (entry.slot >= static_cast<f32>(SE_SLOTS))
            return false;

    // Every float of the record, field by field between the integers.
    if (!AllFinite(g.objectPos) || !AllFinite(g.objectRotY) || !AllFinite(g.cameraPos) || !AllFinite(g.cameraRot) ||
        !Finite(&g.rangeLightFrom, 4) || !Finite(&g.waitTimer, 3) || !AllFinite(g.eyeModeTrack) ||
        !AllFinite(g.motionTrack) || !AllFinite(g.faceTrack) || !AllFinite(g.seSchedule) ||
        !AllFinite(g.fadeSchedule) || !Finite(&g.sceneClock, 1) || !AllFinite(g.cameraVectors) ||
        !AllFinite(g.cameraAngles) || !AllFinite(g.cameraPrevAngles) || !Finite(&g.cameraMoveProgress, 3) ||
        !AllFinite(g.layerTime) || !AllFinite(g.layerSpeed) || !AllFinite(g.layerRange) || !AllFinite(g.layerWeight) ||
        !AllFinite(g.layerPrevWeight) || !AllFinite(g.layerBlendTime) || !Finite(&g.bgmVolume, 1) ||
        !Finite(&g.hdrPower, 1) || !AllFinite(g.positionTrack) || !AllFinite(g.rotationTrack) ||
        !AllFinite(g.chipPos) || !AllFinite(g.shadowParams) || !AllFinite(g.lightPos) || !AllFinite(g.lightRot))
        return false;
    // Each plain and hover menu item is checked from its x through the three floats after it.
    for (int i = 0; i < BMP_MENU_ITEMS; ++i) {
        const BmpMenuItem* items[2] = {&g.bmpItems[i], &g.bmpHoverItems[i]};
        for (const BmpMenuItem* item : items)
            if (!Finite(&item->x, 4))
                return false;
    }
    // The bound holds in both signs; NaN was already rejected above.
    return std::fabs(g.waitTimer) <= LONGEST_TIMER && std::fabs(g.quakeTimer) <= LONGEST_TIMER;
}
