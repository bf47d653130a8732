// CHP layered 2D animations.
#pragma once
#include "platform/types.h"

struct ChipAnimationObject;

int LoadChipFile(const char* path, ChipAnimationObject** out);
// Places an animation on the screen (back-buffer pixels).
void SetChipScreenPos(ChipAnimationObject* animation, f32 x, f32 y);
