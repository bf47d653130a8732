// Loading MDT model and MDA motion files: read whole through LoadFile, unscrambled, read
// into their description and built into engine objects. Loading never changes the current
// folder; a model's textures are looked for relative to the model's own folder.
#pragma once
#include "platform/types.h"

struct ModelObject;

// The version of the file parsed last; 9 before any.
extern i32 g_ModelFileVersion;

// Reads one model file. The result is LoadFile's: 0 or less when the file cannot be read.
// *out is the new model, or null when the file is unreadable, damaged or not a model file.
i32 LoadModelFile(const char* path, ModelObject** out);
// Reads one motion file onto the model: 1 when applied; 0, with the model as it was, when
// the file cannot be read, is damaged or is not a motion file.
i32 LoadMotionFile(const char* path, ModelObject* model);

// The same on a file image already in memory (unscrambled). folder is the model's folder
// (empty for the current one).
ModelObject* ParseModelImage(const u8* image, u32 size, const char* folder);
i32 ParseMotionImage(const u8* image, u32 size, ModelObject* model);
