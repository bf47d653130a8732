// Turning a read model or motion file (scene/mdt_model.h) into engine objects. The
// description has passed the reader's checks; what can still fail here is memory.
#pragma once
#include <string>
#include <vector>

#include "scene/mdt_model.h"

struct ModelObject;
struct FrameObject;
struct ModelShading;
struct AnimSetObject;
struct MorphControllerObject;

// A new model under g_SceneRoot with everything the file describes, posed at motion 0.
// Textures are looked for relative to folder (empty: the current folder). Null when memory
// cannot be had; nothing is left behind then.
ModelObject* BuildModel(const MdtFile& file, const char* folder, ModelShading* shading = nullptr);
// A motion file onto a model: its tracks replace the model's tracks of the same frames, and
// its trailer replaces the motion table entries and lists it holds.
void ApplyMotionFile(const MdtFile& file, ModelObject* model, ModelShading* shading = nullptr);

// The set of a file's animation set section, its tracks bound to frames below root by ID
// and then by name (by name only when namesOnly is set). Null for a section without tracks.
AnimSetObject* BuildAnimSet(const MdtAnimSet& section, FrameObject* root, bool namesOnly);
// The trailer of a file of that version into the model and the field of view; the shading
// values it carries go into *shading (when given).
void ApplyTrailer(ModelObject* model, const MdtTrailer& trailer, i32 version, ModelShading* shading = nullptr);

// The pieces of BuildModel. A light when a slot is free; the meshes (those whose buffers
// can be made) with their materials, textures from folder, and bones.
void BuildFrameLight(const MdtFrame& frame, FrameObject* target);
void BuildFrameMeshes(const MdtFrame& frame, FrameObject* target, const std::string& folder);
// The morph controller, its sets on the model's meshes and the pose presets.
bool BuildMorphSets(const MdtFile& file, ModelObject* model);
// The material animation: one track per material the model has.
void BuildMaterialTracks(const std::vector<MdtMaterialTrack>& tracks, ModelObject* model);

// The file's pose presets into the controller's ten lists: from version 13 as stored; in
// versions 11 and 12 each group takes the presets of its group from the single list, each
// without the pose indices of other groups' sets. False when memory cannot be had.
bool BuildPresetLists(const MdtFile& file, MorphControllerObject* controller);
