// Material colour animation: a track holds timed diffuse and specular keys of one
// material; a model's set evaluates its tracks every frame, each at the model's time or
// at the time of one of its animation layers.
#pragma once
#include <cstddef>

#include "core/object.h"

struct MaterialObject;
struct ModelObject;

struct MaterialKey {
    f32 time;
    f32 diffuse[4];  // r, g, b, a
    f32 specular[4];
};
static_assert(sizeof(MaterialKey) == 36);

struct MaterialTrackObject {
    ObjectHeader header;       // the model loader names a track after its material
    MaterialObject* material;  // one counted reference
    MaterialKey* keys;         // in increasing time as the files give them
    i32 keyCount;              // at least 1
    i32 keyCapacity;           // a multiple of 32
    f32 duration;              // time of the last key
    i32 layerIndex;            // -1: the model's time; else the time of that animation layer
};
static_assert(offsetof(MaterialTrackObject, header) == 0);

struct MaterialAnimSetObject {
    ObjectHeader header;
    MaterialTrackObject** tracks;  // one counted reference each
    i32 trackCount;
    i32 trackCapacity;  // a multiple of 32
};
static_assert(offsetof(MaterialAnimSetObject, header) == 0);

// 1 and a track on the material with key 0 at time 0 holding its current colours; the
// track holds a reference to the material. 0 and null for a null material or when the
// memory cannot be had.
i32 CreateMaterialTrack(MaterialTrackObject** out, MaterialObject* material);
// The key search of the animation tracks, with duration as the length.
i32 FindMaterialKeys(MaterialTrackObject* track, f32 t, i32* before, i32* after);
// Replaces the colours of the key at exactly t, else appends a key; duration becomes the
// last key's time. 0, with nothing changed, for a time that is not finite or when the
// array cannot grow.
i32 AddMaterialKey(MaterialTrackObject* track, f32 t, const f32 diffuse[4], const f32 specular[4]);
// Writes the interpolated colours into the material's Diffuse and Specular. Times past
// the last key hold it; times before the first key (and NaN) take the first key.
void EvaluateMaterialTrack(MaterialTrackObject* track, f32 t);

i32 CreateMaterialAnimSet(MaterialAnimSetObject** out);
// Appends the track (null is ignored); the set takes a reference.
void AddMaterialTrack(MaterialAnimSetObject* set, MaterialTrackObject* track);
// Every track of the model's material animation at t, or at its layer's time.
void EvaluateMaterialAnimSet(ModelObject* model, f32 t);
