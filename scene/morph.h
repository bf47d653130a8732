// Morph records: a morph set holds target shapes of part of one mesh, the keys that say
// which target applies when, and its poses (time ranges of the keys); a model's morph
// controller holds its sets, the group timers and the pose presets. The model reader makes
// these; the per-frame playback comes with the morph and lip-sync work.
#pragma once
#include <cstddef>

#include "app/object.h"
#include "scene/mdt_model.h"

struct MeshObject;
struct FrameObject;
struct SoundObject;

constexpr i32 MORPH_GROUPS = 100;
constexpr i32 PRESET_GROUPS = 10;
constexpr i32 PRESET_POSES = 51;
constexpr u16 MORPH_NO_VERTEX = 65535;

// The 60-byte mesh vertex; a target stores one per set vertex (only positions are used).
using MorphVertex = MdtVertex;

struct MorphKey {
    f32 time;  // whole numbers in the file
    i32 target;
};

// A time range of the keys and a value whose meaning depends on the play mode.
struct MorphPose {
    f32 start;
    f32 end;
    f32 rate;
};

struct PosePreset {
    char name[64];
    i32 poses[PRESET_POSES];  // one per morph set of the preset's group, in set order
    i32 group;  // 0..9
};

struct MorphSetObject {
    ObjectHeader header;
    MeshObject* mesh;  // not counted
    FrameObject* ownerFrame;  // the mesh's owner frame, refreshed every update
    MorphVertex** targets;  // targetCount arrays of targetVertexCount vertices
    char (*targetNames)[OBJECT_NAME_SIZE];
    i32 targetCount;
    i32 targetCapacity;  // steps of 8
    i32 targetVertexCount;  // fixed by the first target
    u16* vertexMap;  // set vertex i moves mesh vertex vertexMap[i]; MORPH_NO_VERTEX = none
    i32 mapCount;
    u32* vertexIds;  // mapCount entries, matched against the mesh's vertex IDs
    MorphPose* poses;
    i32 poseCount;
    MorphKey* keys;  // increasing time
    i32 keyCount;
    i32 keyCapacity;  // steps of 8
    i32 playMode;  // 0..6
    i32 layerLink;  // the model's animation layer that drives the set; -1 = none
    i32 currentPose;
    i32 previousPose;  // the pose fading out; equal to currentPose when none
    f32 poseBlend;
    SoundObject* sound;  // lip-sync source; not counted
    f32 time;
    f32 lipTime;
    f32 previousPoseTime;
    i32 presetGroup;  // 0..9
};
static_assert(offsetof(MorphSetObject, header) == 0);

struct MorphControllerObject {
    ObjectHeader header;
    MorphSetObject** sets;  // one counted reference each
    i32 setCount;
    i32 setCapacity;  // 8 at creation, then steps of 32
    f32 groupTimers[MORPH_GROUPS];  // seconds
    PosePreset* presets[PRESET_GROUPS];
    i32 presetCounts[PRESET_GROUPS];
};
static_assert(offsetof(MorphControllerObject, header) == 0);

// 1 and a new set (one reference, layer link -1); 0 and null when memory cannot be had.
i32 CreateMorphSet(MorphSetObject** out);
void SetMorphSetMesh(MorphSetObject* set, MeshObject* mesh);
// Copies count stored vertices as a new target: set vertex j takes the stored vertex k whose
// mesh vertex ID equals the set's vertex ID j (the last such k), and its map entry becomes
// k; other slots keep stored vertex j and their map entry. 0 when the set already has
// targets of another vertex count, or when count differs from the set's map count (whose
// vertex IDs and map the caller has filled) or memory cannot be had.
i32 AddMorphTarget(MorphSetObject* set, const MorphVertex* vertices, const char* name, const u32* meshIds, i32 count);
// Replaces the target of the key at exactly time, else appends a key. 0 when memory
// cannot be had.
i32 AddMorphKey(MorphSetObject* set, f32 time, i32 target);

// 1 and a new controller; each group timer starts at -(EngineRandom() % 100) / 10 seconds.
i32 CreateMorphController(MorphControllerObject** out);
// Appends the set; the controller takes a reference.
void AddMorphSet(MorphControllerObject* controller, MorphSetObject* set);
// Every set of the controller gets the sound (null detaches).
void AttachSoundToMorphSets(MorphControllerObject* controller, SoundObject* sound);

// Once a frame from UpdateModel, t the model's motion time. Does nothing until the morph
// playback is built (app/object_release_stubs.cpp).
struct ModelObject;
void UpdateMorphController(MorphControllerObject* controller, ModelObject* model, f32 t);
