// Steps that the scenario and the benchmark take on a model's insides: its root frame's
// place and visibility, an animation layer's time, its bone dynamics, a frame by name and
// the lip-sync source of its morph sets. Each does nothing for a null model or part.
#pragma once
#include "platform/types.h"

struct ModelObject;
struct FrameObject;
struct SoundObject;

// The root frame under g_SceneRoot at pos, facing (0, 0, 1) with up (0, 1, 0), then turned
// about its own y axis.
void PlaceModelRoot(ModelObject* model, const f32 pos[3], f32 turnRadians);
// The root frame's hidden flag: the model stays out of the scene passes.
void HideModelRoot(ModelObject* model);
// The own time of animation layer `layer`, when the model has that layer.
void SetModelLayerTime(ModelObject* model, int layer, f32 time);
void ResetModelBoneDynamics(ModelObject* model);
// FindFrameByName below the model's root frame; null when not found.
FrameObject* FindModelFrame(ModelObject* model, const char* name);
// Every morph set of the model takes the sound as its lip-sync source (null detaches).
void AttachModelVoice(ModelObject* model, SoundObject* sound);
void DetachModelVoice(ModelObject* model);
