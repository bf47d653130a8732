// Materials: a device material with five texture slots holding model-texture sprites, and
// the blend states its diffuse alpha chooses.
#pragma once
#include <cstddef>

#include "core/object.h"
#include "platform/gfx/d3d_types.h"

struct SpriteObject;

constexpr u32 MATERIAL_TEXTURE_SLOTS = 5;

struct MaterialObject {
    ObjectHeader header;
    u32 id;  // number in the model file
    D3DMATERIAL9 d3dMaterial;
    SpriteObject* textures[MATERIAL_TEXTURE_SLOTS];  // one counted reference each; 0 is the base
    u32 usedTextureSlots;                            // highest non-empty slot + 1
};
static_assert(offsetof(MaterialObject, header) == 0);

// 1 and a new unnamed material (diffuse (1, 1, 1, 1), all else 0); 0 and null when the
// memory cannot be had.
i32 CreateMaterial(MaterialObject** out);

// Slot changes of SetMeshTexture and ClearMeshTexture; slots above 4 are ignored. The
// material takes its reference to the new texture before the old one goes, so setting
// the texture already there never frees it.
void SetMaterialTexture(MaterialObject* material, u32 slot, SpriteObject* texture);
void ClearMaterialTexture(MaterialObject* material, u32 slot);

// 1 when the diffuse alpha is outside [0.9999, 1.0001] or the base texture has alpha.
i32 IsMaterialTransparent(const MaterialObject* material);
// The blend states and the device material for the next draw on g_Device.
void ApplyMaterial(const MaterialObject* material);
