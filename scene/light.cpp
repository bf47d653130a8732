/*
 * Keeps light objects in a fixed table of LIGHT_SLOTS entries with two bit masks over the slots.
 * CreateLight takes the lowest slot whose table entry and taken bit are both empty, records the
 * light in both and names it after the slot; ReleaseLight clears both on the last reference and
 * sets the slot's exclude bit. CommitLight writes the light back into its table entry and, for any
 * type but directional, packs its diffuse colour into g_LightColor; SetLightData and
 * SetLightFromFrame both end in it. The lookups by slot go through TakenSlot, which looks at the
 * table entry only, not the taken mask.
 */
#include "scene/light.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "platform/math/vector.h"
#include "scene/frame_links.h"
#include "scene/scene_release.h"

// ReleaseObject reaches the release of what this file makes through these.
[[maybe_unused]] static const bool kObjLightRelease =
    RegisterObjectRelease(OBJ_LIGHT, ReleaseAs<LightObject, ReleaseLight>);

LightObject* g_LightTable[LIGHT_SLOTS];
u32 g_LightSlotMask = 0;
u32 g_LightExcludeMask = 0;
u32 g_LightColor = 0;
i32 g_LightSetIndex = 0;

namespace {

// Callers pass slots below 32 only; a shift of a u32 by 32 or more is undefined.
u32 SlotBit(u32 slot) { return 1u << slot; }

bool InRange(i32 slot) { return slot >= 0 && slot < LIGHT_SLOTS; }

// The light of a slot, or null outside the table or for a free slot.
LightObject* TakenSlot(i32 slot) { return InRange(slot) ? g_LightTable[slot] : nullptr; }

// One channel of g_LightColor: trunc(c x 255), wrapped to a byte. Values no integer can
// hold (NaN, huge) give 0 instead of an undefined conversion.
u32 ColorByte(f32 c)
{
    // Example: 0.5 gives 127 (0x7F); 1.5 gives 382, wrapped to 126; -0.1 gives -25, wrapped to
    // 231.
    f32 v = std::trunc(c * 255.0f);
    // Written as a negated comparison so that NaN, for which every comparison is false, also
    // returns 0.
    if (!(std::fabs(v) < 2147483648.0f))
        return 0;
    return static_cast<u32>(static_cast<i32>(v)) & 0xFF;
}

}  // namespace

void ClearLightTable()
{
    std::memset(g_LightTable, 0, sizeof g_LightTable);
    g_LightSlotMask = 0;
    g_LightExcludeMask = 0;
}

i32 CreateLight(LightObject** out)
{
    *out = nullptr;
    i32 slot = 0;
    // A slot counts as free only when its table entry is null and its taken bit is clear.
    while (slot < LIGHT_SLOTS && (g_LightTable[slot] || (g_LightSlotMask & SlotBit(slot))))
        ++slot;
    if (slot == LIGHT_SLOTS)
        return -1;
    auto* light = MemAllocRecord<LightObject>();
    if (!light)
        return -1;
    InitObjectHeader(light, OBJ_LIGHT);
    light->slot = static_cast<u32>(slot);
    light->d3dLight.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light->d3dLight.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
    light->d3dLight.Direction = {0.0f, 0.0f, 1.0f};
    // The exclude bit is left alone, so a reused slot stays excluded after an earlier release
    // until SetLightFromFrame or SetLightExcluded clears it.
    g_LightSlotMask |= SlotBit(light->slot);
    g_LightTable[slot] = light;

    char name[16];
    // The longest name, slot 31, is "Light(031)": 10 characters and the NUL fit in 16.
    std::snprintf(name, sizeof name, "Light(%03d)", slot);
    SetObjectName(light, name);
    *out = light;
    return 1;
}

u32 ReleaseLight(LightObject* light)
{
    if (!light)
        return 0;
    // Other references remain: the slot, its bits and the memory are left untouched.
    if (i32 left = DropObjectReference(&light->header); left > 0)
        return static_cast<u32>(left);
    // The slot stays excluded until a light placed into it clears the bit.
    g_LightExcludeMask |= SlotBit(light->slot);
    g_LightSlotMask &= ~SlotBit(light->slot);
    if (g_LightTable[light->slot] == light)
        g_LightTable[light->slot] = nullptr;
    MemFree(light);
    return 0;
}

void SetLightOwnerFrame(LightObject* light, FrameObject* frame)
{
    if (light)
        light->ownerFrame = frame;
}

i32 CommitLight(LightObject* light)
{
    if (!light)
        return -1;
    g_LightTable[light->slot] = light;
    if (light->d3dLight.Type == D3DLIGHT_DIRECTIONAL)
        return 1;
    const D3DCOLORVALUE& c = light->d3dLight.Diffuse;
    // Alpha is ignored. Example: diffuse (1, 0.5, 0) gives 0xFF, 0x7F, 0x00, so 0x00FF7F00.
    g_LightColor = ColorByte(c.r) << 16 | ColorByte(c.g) << 8 | ColorByte(c.b);
    return 0;
}

void SetLightData(LightObject* light, const D3DLIGHT9* data)
{
    if (!light || !data)
        return;
    light->d3dLight = *data;
    CommitLight(light);
}

void SetLightFromFrame(LightObject* light, const D3DXVECTOR3& position, const D3DXVECTOR3& direction)
{
    if (!light)
        return;
    // A zero (or non-finite) direction normalises to zero rather than to NaN.
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &direction);
    light->d3dLight.Position = position;
    light->d3dLight.Direction = unit;
    CommitLight(light);
    SetLightExcluded(light, 0);
}

void SetLightExcluded(LightObject* light, i32 exclude)
{
    // The taken bit is checked so that a released slot's exclude bit stays set.
    if (!light || !(g_LightSlotMask & SlotBit(light->slot)))
        return;
    // Only exactly 1 sets the bit; 2 or -1 clear it.
    if (exclude == 1)
        g_LightExcludeMask |= SlotBit(light->slot);
    else
        g_LightExcludeMask &= ~SlotBit(light->slot);
}

i32 GetLightData(i32 slot, D3DLIGHT9* out)
{
    LightObject* light = TakenSlot(slot);
    if (!light)
        return -1;
    *out = light->d3dLight;
    return 1;
}

LightObject* GetLightByIndex(i32 slot) { return TakenSlot(slot); }

i32 GetLightOwnerFrame(i32 slot, FrameObject** out)
{
    LightObject* light = TakenSlot(slot);
    if (!light)
        return -1;
    *out = light->ownerFrame;
    return 1;
}
