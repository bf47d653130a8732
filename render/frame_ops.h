// Per-frame device operations.
#pragma once
#include "platform/types.h"

constexpr int CLEAR_TARGET = 1;
constexpr int CLEAR_DEPTH = 2;
constexpr int CLEAR_STENCIL = 4;

void BeginSceneOnce();
void EndSceneOnce();
void ClearTargets(int flags);
