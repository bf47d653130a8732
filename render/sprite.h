// Sprites: a registered engine object owning one texture and the attributes it is drawn
// with as a screen-space quad. Positions are back-buffer pixels.
#pragma once
#include "app/object.h"
#include "platform/types.h"

namespace plat { class Texture; class Surface; }

// What the source image was (for blank and copied sprites: the texture's level 0).
struct SpriteImageInfo {
    u32 width, height, depth, mipLevels;
    u32 format;
    u32 resourceType;
    u32 imageFileFormat;
};

struct SpriteObject {
    ObjectHeader header;
    plat::Texture* texture;
    char fileName[260];
    SpriteImageInfo imageInfo;
    f32 alpha;     // 0..1
    f32 rotation;  // radians
    f32 scale;
    f32 depth;
    u32 color;     // 0x00BBGGRR: red in the low byte
    i32 srcRect[4];
    f32 pivotX, pivotY;
    f32 posX, posY;
};

extern u32 g_OpaqueTextureFormat;
extern u32 g_AlphaTextureFormat;

int LoadSprite(SpriteObject** out, const char* path);
int CreateBlankSprite(SpriteObject** out, u32 width, u32 height, u32 format, u32 pool, u32 usage);
int CreateSpriteFromSurface(SpriteObject** out, plat::Surface* source);
int DrawSprite(SpriteObject* sprite, f32 left, f32 top, f32 right, f32 bottom);
int DrawSpriteRotated(SpriteObject* sprite, f32 x, f32 y);
