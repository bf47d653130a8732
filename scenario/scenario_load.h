// Switching the running scenario: the old script's already-read bits are saved, the new
// script is read, and the scene, sounds, picture and message are rebuilt from the
// GameState (after "NEXT=", a restart or a loaded game).
#pragma once
#include "platform/types.h"

struct ScenarioState;

// 1 when the new text was loaded; 0 when it cannot be read (nothing stays loaded).
int LoadScenario(ScenarioState& state, const char* name);
