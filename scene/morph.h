// Morph records: a morph set holds target shapes of part of one mesh, the keys that say
// which target applies when, and its poses (time ranges of the keys); a model's morph
// controller holds its sets, the group timers and the pose presets. The model reader makes
// these; UpdateMorphController plays them once a frame.
#pragma once
#include <cstddef>

#include "core/object.h"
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
    i32 group;                // 0..9
};

struct MorphSetObject {
    ObjectHeader header;
    MeshObject* mesh;         // one counted reference, so that the set never moves a freed mesh
    FrameObject* ownerFrame;  // the mesh's owner frame, refreshed every update
    MorphVertex** targets;    // targetCount arrays of targetVertexCount vertices
    char (*targetNames)[OBJECT_NAME_SIZE];
    i32 targetCount;
    i32 targetCapacity;     // steps of 8
    i32 targetVertexCount;  // fixed by the first target
    u16* vertexMap;         // set vertex i moves mesh vertex vertexMap[i]; MORPH_NO_VERTEX = none
    i32 mapCount;
    u32* vertexIds;  // mapCount entries, matched against the mesh's vertex IDs
    MorphPose* poses;
    i32 poseCount;
    MorphKey* keys;  // increasing time
    i32 keyCount;
    i32 keyCapacity;  // steps of 8
    i32 playMode;     // 0..6
    i32 layerLink;    // the model's animation layer that drives the set; -1 = none
    i32 currentPose;
    i32 previousPose;  // the pose fading out; equal to currentPose when none
    f32 poseBlend;
    SoundObject* sound;  // lip-sync source, one counted reference; null = none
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
    i32 setCapacity;                // 8 at creation, then steps of 32
    f32 groupTimers[MORPH_GROUPS];  // seconds
    PosePreset* presets[PRESET_GROUPS];
    i32 presetCounts[PRESET_GROUPS];
};
static_assert(offsetof(MorphControllerObject, header) == 0);

// 1 and a new set (one reference, layer link -1); 0 and null when memory cannot be had.
i32 CreateMorphSet(MorphSetObject** out);
// The set takes a reference to the mesh and gives back the one it held.
void SetMorphSetMesh(MorphSetObject* set, MeshObject* mesh);
// Copies count stored vertices as a new target: set vertex j takes the stored vertex k whose
// mesh vertex ID equals the set's vertex ID j (the last such k), and its map entry becomes
// k; other slots keep stored vertex j and their map entry. 0 when the set already has
// targets of another vertex count, or when count differs from the set's map count (whose
// vertex IDs and map the caller has filled) or memory cannot be had.
i32 AddMorphTarget(MorphSetObject* set, const MorphVertex* vertices, const char* name, const u32* meshIds, i32 count);
// Replaces the target of the key at exactly time, else inserts a key in time order (the
// lookups bisect). 0 when memory cannot be had.
i32 AddMorphKey(MorphSetObject* set, f32 time, i32 target);
// The keys around time: a the last at or before it (the first key when time lies before
// all), b the first after it, or null when time matches a key or lies outside the keys.
// 0 and both null for a set without keys.
i32 FindMorphKeys(const MorphSetObject* set, f32 time, const MorphKey** a, const MorphKey** b);
// Moves the mesh positions the set covers by weight toward the shape of the keys at time,
// after the play mode has turned time into a time of the current pose. 1 when a set of play
// mode 2 or more has reached the end of its pose, else 0.
i32 ApplyMorph(MorphSetObject* set, f32 time, f32 weight);

// 1 and a new controller; each group timer starts at -(EngineRandom() % 100) / 10 seconds.
i32 CreateMorphController(MorphControllerObject** out);
// Appends the set; the controller takes a reference.
void AddMorphSet(MorphControllerObject* controller, MorphSetObject* set);
// Every set of the controller gets the sound (null detaches); each set holds a reference.
void AttachSoundToMorphSets(MorphControllerObject* controller, SoundObject* sound);
struct ModelObject;
// Gives the sound to the sets whose meshes hang on or below a frame of the model whose name
// contains text (any letter case); an empty text matches every named frame. Nothing
// without a root frame or a morph controller.
void AttachSoundByFrameName(ModelObject* model, const char* text, SoundObject* sound);

// Once a frame from UpdateModel, t the model's motion time: runs every set in its play
// mode, the group timers, the pose fades and the eyes that follow g_CameraFrame.
void UpdateMorphController(MorphControllerObject* controller, ModelObject* model, f32 t);

// Where the lip sync reads a sound's loudness; GetSpeechLevel unless a test replaces it
// (null restores it).
using SpeechLevelSource = int (*)(SoundObject* sound, float* level);
void SetSpeechLevelSource(SpeechLevelSource source);
