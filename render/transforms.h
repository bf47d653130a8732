// The transform cache and the projection. The effect draws read world, bone, view and
// projection matrices back from the cache; only view and projection also go to the device.
#pragma once
#include "platform/math/types.h"

// Indexed by the device's transform-state number: 2 view, 3 projection, 256 + n world n
// (256 the mesh being drawn, 257 + i its bone i).
constexpr int TRANSFORM_CACHE_SIZE = 1001;
constexpr int TRANSFORM_VIEW = 2;  // D3DTS_VIEW
extern D3DXMATRIX g_TransformCache[TRANSFORM_CACHE_SIZE];

extern f32 g_FieldOfView;         // vertical, radians
extern f32 g_DefaultFieldOfView;  // what a camera without its own field of view gets back
extern f32 g_NearPlane;
extern f32 g_FarPlane;
extern D3DXMATRIX g_ProjectionMatrix;  // the last one built
extern D3DXMATRIX g_ViewMatrix;        // the camera's view, written by start-up and the cameras

// 0 when index is outside 0..1000; else stores the matrix (view and projection also on
// the device) and returns 1.
int SetCachedTransform(int index, const D3DXMATRIX* m);
// 0 when index is outside 0..1000; else copies the cached matrix out and returns 1.
int GetCachedTransform(int index, D3DXMATRIX* out);
// Store the clip planes or the field of view and rebuild the projection, whose aspect is
// that of the 800 x 600 layout on the back buffer (wide-screen shift included).
void SetClipPlanes(f32 nearPlane, f32 farPlane);
void SetFieldOfView(f32 fov);
