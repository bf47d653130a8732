// CHP layered 2D animations.
#pragma once
#include "platform/types.h"

struct ChipAnimationObject;

int LoadChipFile(const char* path, ChipAnimationObject** out);
// Places an animation on the screen (back-buffer pixels).
void SetChipScreenPos(ChipAnimationObject* animation, f32 x, f32 y);
// Plays the clips and poses the tree; then draws it inside an open scene with alpha blending.
void AdvanceChipAnimation(ChipAnimationObject* animation, f32 dt);
void DrawChipAnimation(ChipAnimationObject* animation);
