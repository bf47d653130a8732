// What the model code uses from work that has not landed yet (the projection, model
// textures). app/object_release_stubs.cpp holds stand-ins until it does.
#pragma once
#include "platform/types.h"

struct SpriteObject;

// The vertical field of view of the projection, radians.
extern f32 g_FieldOfView;
// 1 and the image file at path as a model-texture sprite (one reference, registered under
// the path); 0 and null when it cannot be loaded.
int LoadModelTexture(SpriteObject** out, const char* path);
