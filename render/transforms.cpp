/*
 * Keeps a table of matrices indexed by transform-state number and forwards the view and projection
 * to the device. The perspective projection is rebuilt whenever the field of view or the clip
 * planes change.
 */
#include "render/transforms.h"

#include "core/graphics.h"
#include "platform/math/matrix.h"
#include "render/layout.h"

D3DXMATRIX g_TransformCache[TRANSFORM_CACHE_SIZE];
f32 g_FieldOfView = 0.25f;
f32 g_DefaultFieldOfView = 0.25f;
f32 g_NearPlane = 1.0f;
f32 g_FarPlane = 1000.0f;
D3DXMATRIX g_ProjectionMatrix;
D3DXMATRIX g_ViewMatrix;

namespace {

bool InCache(int index) { return index >= 0 && index < TRANSFORM_CACHE_SIZE; }

void RebuildProjection()
{
    // The aspect is the 800 x 600 layout's width over its height in screen pixels, so it follows
    // the back buffer's mapping.
    const f32 aspect = LayoutToScreenXf(800.0f) / LayoutToScreenY(600.0f);
    D3DXMatrixPerspectiveFovLH(&g_ProjectionMatrix, g_FieldOfView, aspect, g_NearPlane, g_FarPlane);
    SetCachedTransform(D3DTS_PROJECTION, &g_ProjectionMatrix);
}

}  // namespace

int SetCachedTransform(int index, const D3DXMATRIX* m)
{
    if (!InCache(index))
        return 0;
    g_TransformCache[index] = *m;
    // Other indices are cached only. Before a device exists, view and projection are cached
    // without being sent.
    if ((index == D3DTS_VIEW || index == D3DTS_PROJECTION) && g_Device)
        g_Device->SetTransform(static_cast<u32>(index), &g_TransformCache[index]);
    return 1;
}

int GetCachedTransform(int index, D3DXMATRIX* out)
{
    if (!InCache(index))
        return 0;
    *out = g_TransformCache[index];
    return 1;
}

void SetClipPlanes(f32 nearPlane, f32 farPlane)
{
    g_NearPlane = nearPlane;
    g_FarPlane = farPlane;
    RebuildProjection();
}

void SetFieldOfView(f32 fov)
{
    g_FieldOfView = fov;
    RebuildProjection();
}
