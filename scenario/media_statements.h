// The sound, picture and 2D animation statements, made in scenario/media.cpp. The keyword
// table (scenario/statements.cpp) names them, their parsers (scenario/statement_dispatch.cpp)
// call these with the values read; slots are 0 to 9.
#pragma once
#include "platform/types.h"

struct ScenarioState;

void LoadBgm(ScenarioState& state, const char* name);                    // "BGM="
void SetBgmVolume(ScenarioState& state, f32 volume);                     // "BGMVOL="
void FadeOutBgm(ScenarioState& state, f32 speed);                        // "BGMFEAD"
void LoadSoundEffect(ScenarioState& state, int slot, const char* name);  // "SE" n "="
void PlaySoundFile(ScenarioState& state, const char* name);              // "PLAY="
void PlaySoundEffect(ScenarioState& state, int slot, bool loop);         // "SEPLAY=", "SELOOPPLAY="
void StopSoundEffect(ScenarioState& state, int slot);                    // "SESTOP="
void ScheduleSoundEffect(ScenarioState& state, f32 seconds, int slot);   // "SEWPLAY="
void ShowPicture(ScenarioState& state, const char* name);                // "TGA="
void PlaceChip(ScenarioState& state, int slot, f32 x, f32 y);            // "CHIPPOS"
void LoadChip(ScenarioState& state, int slot, const char* name);         // "CHIP"
