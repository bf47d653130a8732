/*
 * Keeps a table of 1001 transform matrices addressed by index, and passes the view and projection
 * entries on to the graphics device when one is set. It also holds the near/far clip planes and a
 * field-of-view value, and builds sprite objects laid out as StandInSprite: an object header, then
 * a texture pointer, then an alpha flag. GetSpriteHasAlpha reads that flag back.
 */
#include "render_stand_in.h"

#include "app/memory.h"
#include "app/object.h"
#include "platform/gfx/device.h"
#include "scene/render_interface.h"

plat::Device* g_Device = nullptr;
D3DXMATRIX g_ViewMatrix;
f32 g_NearPlane = 1.0f;
f32 g_FarPlane = 1000.0f;
f32 g_DefaultFieldOfView = 0.25f;
f32 g_StandInFieldOfView = 0.25f;

namespace {

// Valid indices are 0 through 1000, which is why both accessors reject anything above 1000.
D3DXMATRIX g_Cache[1001];

// The model-texture form as ReleaseObject frees it: the header, then the texture.
struct StandInSprite {
    ObjectHeader header;
    plat::Unknown* texture;
    u32 hasAlpha;
};

}  // namespace

// An index outside 0..1000 returns 0 and touches neither the table nor the device. Otherwise the
// matrix is copied in and 1 is returned. Only the view and projection slots also reach the device,
// and only while g_Device is non-null; entries such as 256 stay in the table alone.
int SetCachedTransform(int index, const D3DXMATRIX* m)
{
    if (index < 0 || index > 1000)
        return 0;
    g_Cache[index] = *m;
    if (g_Device && (index == D3DTS_VIEW || index == D3DTS_PROJECTION))
        g_Device->SetTransform(static_cast<u32>(index), m);
    return 1;
}

int GetCachedTransform(int index, D3DXMATRIX* out)
{
    if (index < 0 || index > 1000)
        return 0;
    *out = g_Cache[index];
    return 1;
}

void SetClipPlanes(f32 nearPlane, f32 farPlane)
{
    g_NearPlane = nearPlane;
    g_FarPlane = farPlane;
}

void SetFieldOfView(f32 fov)
{
    g_StandInFieldOfView = fov;
}

// The cast relies on the sprite having the StandInSprite layout, as MakeModelTexture builds it.
u32 GetSpriteHasAlpha(const SpriteObject* sprite)
{
    return reinterpret_cast<const StandInSprite*>(sprite)->hasAlpha;
}

SpriteObject* MakeModelTexture(const char* name, u32 hasAlpha)
{
    auto* sprite = MemAllocRecord<StandInSprite>();
    InitObjectHeader(sprite, OBJ_SPRITE);
    sprite->hasAlpha = hasAlpha;
    SetObjectName(sprite, name);
    return reinterpret_cast<SpriteObject*>(sprite);
}
