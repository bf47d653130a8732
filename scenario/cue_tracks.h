// Cue tracks on the scene clock and character staging: the keyed motions, faces, eye modes,
// moves and turns of the ten scenario objects, the scheduled sound effects, the fade colour,
// the animation layers set up by the script, faces and voices.
#pragma once
#include "platform/types.h"

struct ScenarioState;
struct SoundObject;
struct ModelObject;

// Advances the scene clock by the frame delta and applies every track.
void UpdateCueTracks(ScenarioState& state);
// Drives the objects' animation layers from the script's tables by the frame delta.
void UpdateAnimationLayers(ScenarioState& state);
// Applies pose preset `face` of every preset list that holds it; objects 0 to 9 with a morph
// controller only.
void SetObjectFace(ScenarioState& state, int object, int face);
// Gives a voice to speaker s's mouth; speakers outside 0 to 10 do nothing.
void AttachVoiceToSpeaker(ScenarioState& state, int speaker, SoundObject* voice);

// The scenario's turn of an object: its root frame faces +z under the scene root, then turns
// about y by degrees.
void TurnModelRoot(ModelObject* model, f32 degrees);
