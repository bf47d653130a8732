// Loading MDT model and MDA motion files: read whole through LoadFile, unscrambled, read
// into their description and built into engine objects. Loading never changes the current
// folder; a model's textures are looked for relative to the model's own folder.
#pragma once
#include "platform/types.h"

struct ModelObject;

// The shading values a model or motion file carries (the self shadow's light and bias, the
// glow's HDR power); the flags say which it had. The loads hand them to their caller, which
// applies them to the shading (ApplyModelShading); a later file's values replace earlier ones.
struct ModelShading {
    bool hasShadow = false;
    f32 shadowFov = 0.0f;
    f32 shadowNear = 0.0f;
    f32 shadowFar = 0.0f;
    f32 shadowBias = 0.0f;
    bool hasHdrPower = false;
    f32 hdrPower = 0.0f;
};

// The version of the file parsed last; 9 before any.
extern i32 g_ModelFileVersion;

// Reads one model file. The result is LoadFile's: 0 or less when the file cannot be read.
// *out is the new model, or null when the file is unreadable, damaged or not a model file.
i32 LoadModelFile(const char* path, ModelObject** out, ModelShading* shading = nullptr);
// Reads one motion file onto the model: 1 when applied; 0, with the model as it was, when
// the file cannot be read, is damaged or is not a motion file.
i32 LoadMotionFile(const char* path, ModelObject* model, ModelShading* shading = nullptr);

// The same on a file image already in memory (unscrambled). folder is the model's folder
// (empty for the current one). shading, when given, receives the file's shading values.
ModelObject* ParseModelImage(const u8* image, u32 size, const char* folder, ModelShading* shading = nullptr);
i32 ParseMotionImage(const u8* image, u32 size, ModelObject* model, ModelShading* shading = nullptr);
