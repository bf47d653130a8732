// What the scene needs from the per-frame device operations. The render code defines
// these; until it does, nothing that calls UpdateViewFromCamera can be linked.
#pragma once
#include "platform/math/types.h"

constexpr int TRANSFORM_VIEW = 2;  // D3DTS_VIEW in the transform cache

extern D3DXMATRIX g_ViewMatrix;
extern f32 g_NearPlane;
extern f32 g_FarPlane;

// 0 when index is outside 0..1000; else stores the matrix (VIEW and PROJECTION also on
// the device) and returns 1.
int SetCachedTransform(int index, const D3DXMATRIX* m);
// Stores the clip planes and rebuilds the projection.
void SetClipPlanes(f32 nearPlane, f32 farPlane);
