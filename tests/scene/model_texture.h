// A registered model-texture sprite without a texture, for tests of what reads one.
#pragma once
#include "core/memory.h"
#include "render/sprite.h"

inline SpriteObject* MakeModelTexture(const char* name, u32 hasAlpha)
{
    auto* sprite = MemAllocRecord<SpriteObject>();
    InitObjectHeader(sprite, OBJ_SPRITE);
    sprite->hasAlpha = hasAlpha;
    SetObjectName(sprite, name);
    return sprite;
}
