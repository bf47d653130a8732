/*
 * Holds the global GameState and the helpers that empty its cue tracks, zero the whole record and
 * fill its fixed-size name fields.
 */
#include "core/game_state.h"

#include <cstring>

GameState g_GameState;

void ClearCueTracks(GameState& game, bool clearFadeAlpha)
{
    for (int o = 0; o < SCENARIO_OBJECTS; ++o) {
        for (int k = 0; k < TRACK_KEYS; ++k) {
            game.eyeModeTrack[o][k] = {-1.0f, -1.0f};
            game.motionTrack[o][k] = {-1.0f, -1.0f};
            game.faceTrack[o][k] = {-1.0f, -1.0f};
            game.positionTrack[o][k] = {0.0f, 0.0f, 0.0f, -1.0f};
            game.rotationTrack[o][k] = {0.0f, -1.0f};
        }
    }
    for (int k = 0; k < TRACK_KEYS; ++k) {
        game.seSchedule[k] = {-1.0f, -1.0f};
        game.fadeSchedule[k].time = -1.0f;
        if (clearFadeAlpha)
            game.fadeSchedule[k].alpha = 0.0f;
    }
    game.lastScheduledSe = -1;
}

void SetGameName(char (&field)[GAME_NAME_SIZE], const char* name, size_t limit)
{
    std::memset(field, 0, sizeof field);
    // The length is capped at GAME_NAME_SIZE - 1 even when a larger limit is passed, so the last
    // byte stays the NUL the memset wrote. strnlen stops earlier at the name's own end.
    std::memcpy(field, name, strnlen(name, limit < GAME_NAME_SIZE ? limit : GAME_NAME_SIZE - 1));
}

void ClearGameState() { std::memset(&g_GameState, 0, sizeof g_GameState); }
