#include "scenario/game_state.h"

// The one shared record; as a global it starts zero-filled.
GameState g_GameState;
