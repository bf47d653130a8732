// Cue tracks on the scene clock and character staging.
#pragma once

struct ScenarioState;
struct SoundObject;

void UpdateCueTracks(ScenarioState& state);
void SetObjectFace(ScenarioState& state, int object, int face);
// Gives a voice to speaker s's mouth; speakers outside 0 to 10 do nothing.
void AttachVoiceToSpeaker(ScenarioState& state, int speaker, SoundObject* voice);
// The animation layers of the "BL" statements, once per drawn frame.
void UpdateAnimationLayers(ScenarioState& state);
