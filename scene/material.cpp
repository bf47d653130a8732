/*
 * Creates and releases materials and keeps their texture slots counted. Each non-null entry of
 * textures holds one reference, taken in SetMaterialTexture and dropped in ClearMaterialTexture or
 * on the material's last release. After every slot change RecountTextureSlots sets
 * usedTextureSlots to one past the highest filled slot, so gaps below it stay counted.
 */
#include "scene/material.h"

#include "core/memory.h"
#include "scene/scene_release.h"

// ReleaseObject reaches the release of what this file makes through these.
[[maybe_unused]] static const bool kObjMaterialRelease =
    RegisterObjectRelease(OBJ_MATERIAL, ReleaseAs<MaterialObject, ReleaseMaterial>);

namespace {

void RecountTextureSlots(MaterialObject* material)
{
    // Scans down from the top slot: textures {A, null, B, null, null} give 3; all empty give 0.
    u32 used = MATERIAL_TEXTURE_SLOTS;
    while (used > 0 && !material->textures[used - 1])
        --used;
    material->usedTextureSlots = used;
}

}  // namespace

i32 CreateMaterial(MaterialObject** out)
{
    auto* material = MemAllocRecord<MaterialObject>();
    *out = material;
    if (!material)
        return 0;
    InitObjectHeader(material, OBJ_MATERIAL);
    material->d3dMaterial.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    return 1;
}

u32 ReleaseMaterial(MaterialObject* material)
{
    if (!material)
        return 0;
    if (i32 left = DropObjectReference(&material->header); left > 0)
        return static_cast<u32>(left);
    for (SpriteObject* texture : material->textures)
        ReleaseObject(texture);
    MemFree(material);
    return 0;
}

void SetMaterialTexture(MaterialObject* material, u32 slot, SpriteObject* texture)
{
    if (!material || slot >= MATERIAL_TEXTURE_SLOTS)
        return;
    if (texture)
        AddRefObject(texture);
    // Clearing runs after the AddRef, so when texture is the one already in the slot its count
    // never reaches 0 in between.
    ClearMaterialTexture(material, slot);
    material->textures[slot] = texture;
    RecountTextureSlots(material);
}

void ClearMaterialTexture(MaterialObject* material, u32 slot)
{
    if (!material || slot >= MATERIAL_TEXTURE_SLOTS)
        return;
    ReleaseObject(material->textures[slot]);
    material->textures[slot] = nullptr;
    RecountTextureSlots(material);
}
