// The record of everything the script can see and restore; save files hold it byte for byte.
// Opaque until its fields are laid out.
#pragma once
#include "platform/types.h"

constexpr u32 GAME_STATE_SIZE = 18148;

struct GameState {
    u8 bytes[GAME_STATE_SIZE];
};
static_assert(sizeof(GameState) == GAME_STATE_SIZE);

extern GameState g_GameState;
