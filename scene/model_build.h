// Turning a read model or motion file (scene/mdt_model.h) into engine objects. The
// description has passed the reader's checks; what can still fail here is memory.
#pragma once
#include "scene/mdt_model.h"

struct ModelObject;
struct FrameObject;
struct AnimSetObject;
struct MorphControllerObject;

// A new model under g_SceneRoot with everything the file describes, posed at motion 0.
// Textures are looked for relative to folder (empty: the current folder). Null when memory
// cannot be had; nothing is left behind then.
ModelObject* BuildModel(const MdtFile& file, const char* folder);
// A motion file onto a model: its tracks replace the model's tracks of the same frames, and
// its trailer replaces the motion table entries and lists it holds.
void ApplyMotionFile(const MdtFile& file, ModelObject* model);

// The set of a file's animation set section, its tracks bound to frames below root by ID
// and then by name (by name only when namesOnly is set). Null for a section without tracks.
AnimSetObject* BuildAnimSet(const MdtAnimSet& section, FrameObject* root, bool namesOnly);
// The trailer of a file of that version into the model and the shading values.
void ApplyTrailer(ModelObject* model, const MdtTrailer& trailer, i32 version);

// The file's pose presets into the controller's ten lists: from version 13 as stored; in
// versions 11 and 12 each group takes the presets of its group from the single list, each
// without the pose indices of other groups' sets. False when memory cannot be had.
bool BuildPresetLists(const MdtFile& file, MorphControllerObject* controller);

// Every frame of the subtree with an IK target ID gets the frame of that ID below root.
void ResolveIkTargets(FrameObject* root, FrameObject* frame);
