// Switches and draw lists of the scene drawing and shading that start-up sets;
// app/pending_shading_entries.cpp stands in for them until those land.
#pragma once
#include "platform/types.h"

extern i32 g_OutlineOn;
extern i32 g_SelfShadowOn;
extern i32 g_SecondTextureOn;
extern i32 g_HdrOn;

// Frees the item arrays of the two draw lists.
void FreeDrawLists();
