// Lights: engine objects hung on frames, each in one of the 32 slots of the light table.
// Two masks over the slots tell which are taken and which lights the meshes gathered
// next ignore; the light set chooses which lights the scene drawing places.
#pragma once
#include <cstddef>

#include "core/object.h"
#include "platform/gfx/d3d_types.h"

struct FrameObject;

constexpr i32 LIGHT_SLOTS = 32;

struct LightObject {
    ObjectHeader header;  // "Light(%03d)" with the slot number
    u32 id;               // number in the model file
    u32 slot;             // 0..31
    D3DLIGHT9 d3dLight;
    FrameObject* ownerFrame;  // the frame it hangs on; not counted
    u32 shadowValue;          // non-zero: a directional light that may cast the self shadow
    u32 lightSet;
};
static_assert(offsetof(LightObject, header) == 0);

extern LightObject* g_LightTable[LIGHT_SLOTS];  // not counted references
extern u32 g_LightSlotMask;                     // bit i: slot i taken
extern u32 g_LightExcludeMask;                  // bit i: the meshes gathered next ignore slot i
extern u32 g_LightColor;                        // 0x00RRGGBB of the last non-directional light committed
extern i32 g_LightSetIndex;                     // 0..5; the benchmark writes it

// Empties the table and both masks (device set-up, before the start-up light).
void ClearLightTable();

// 1 and a new light (registered, one reference) in the lowest free slot; -1 and null
// when all 32 are taken.
i32 CreateLight(LightObject** out);
// Puts the light into its table entry: 1 for a directional light, 0 for any other type
// (which also sets g_LightColor), -1 for null.
i32 CommitLight(LightObject* light);
// Copies the whole record and commits; nothing for null data.
void SetLightData(LightObject* light, const D3DLIGHT9* data);
// Places the light with a normalised direction, commits it and clears its exclude bit.
void SetLightFromFrame(LightObject* light, const D3DXVECTOR3& position, const D3DXVECTOR3& direction);
// 1 sets the light's exclude bit, anything else clears it; nothing for a free slot.
void SetLightExcluded(LightObject* light, i32 exclude);

// 1 and a copy of the slot's light; -1 outside 0..31 or for a free slot.
i32 GetLightData(i32 slot, D3DLIGHT9* out);
// The slot's light or null; no reference is added.
LightObject* GetLightByIndex(i32 slot);
// 1 and the light's owner frame (may be null); -1 outside 0..31 or for a free slot.
i32 GetLightOwnerFrame(i32 slot, FrameObject** out);
