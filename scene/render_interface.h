// What the scene needs from the per-frame device operations, the graphics globals and the
// sprites. The render code defines these; until it does, nothing that calls them can be
// linked outside the tests (which link tests/scene/render_stand_in.cpp).
#pragma once
#include "platform/math/types.h"

namespace plat {
class Device;
}
struct SpriteObject;

constexpr int TRANSFORM_VIEW = 2;  // D3DTS_VIEW in the transform cache

extern plat::Device* g_Device;

extern D3DXMATRIX g_ViewMatrix;
extern f32 g_NearPlane;
extern f32 g_FarPlane;
// The field of view a camera without its own gets back (0.25).
extern f32 g_DefaultFieldOfView;

// 0 when index is outside 0..1000; else stores the matrix (VIEW and PROJECTION also on
// the device) and returns 1.
int SetCachedTransform(int index, const D3DXMATRIX* m);
// 0 when index is outside 0..1000; else copies the cached matrix out and returns 1.
int GetCachedTransform(int index, D3DXMATRIX* out);
// Stores the clip planes and rebuilds the projection.
void SetClipPlanes(f32 nearPlane, f32 farPlane);
// Stores the field of view and rebuilds the projection.
void SetFieldOfView(f32 fov);

// The hasAlpha word of a sprite in its model-texture form: 1 when the image's format
// has an alpha channel.
u32 GetSpriteHasAlpha(const SpriteObject* sprite);
