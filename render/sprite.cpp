// Sprite and model-texture creation, and textures from image files.
#include "render/sprite.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "core/files.h"
#include "core/graphics.h"
#include "core/memory.h"
#include "platform/fs/fs.h"
#include "platform/gfx/texture_file.h"
#include "render/surface_ops.h"

// LoadModelTexture asks for the alpha format for .tga files and the opaque one for every other
// file.
u32 g_OpaqueTextureFormat = D3DFMT_X8R8G8B8;
u32 g_AlphaTextureFormat = D3DFMT_A8R8G8B8;

namespace {

constexpr u32 SPRITE_FILTER = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;

// The match ignores case and needs at least four characters. For example, "a.TGA" matches, while a
// null path or "tga" does not.
bool EndsWithTga(const char* path)
{
    const size_t n = path ? std::strlen(path) : 0;
    return n >= 4 && strcasecmp(path + n - 4, ".tga") == 0;
}

bool FormatHasAlpha(u32 format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_A2R10G10B10:
        return true;
    default:
        return false;
    }
}

// A new sprite record around a texture: header, texture, description and the defaults;
// registered under name unless it is empty.
SpriteObject* MakeSprite(plat::Texture* texture, const plat::ImageInfo& info, const char* name)
{
    auto* sprite = MemAllocRecord<SpriteObject>();
    InitObjectHeader(sprite, OBJ_SPRITE);
    sprite->texture = texture;
    std::strncpy(sprite->fileName, name, sizeof sprite->fileName - 1);
    sprite->imageInfo = info;
    sprite->alpha = 1.0f;
    sprite->scale = 1.0f;
    // The colour is white with a zero top byte; copies from a surface change it to 0xFFFFFFFF
    // afterwards.
    sprite->color = 0x00FFFFFF;
    // The source rectangle covers the whole image as the description reports it.
    sprite->srcRect = {0, 0, static_cast<i32>(info.width), static_cast<i32>(info.height)};
    SetObjectName(sprite, name);
    return sprite;
}

// The description of a texture made here rather than loaded: its level 0.
plat::ImageInfo DescribeLevel(plat::Texture* texture)
{
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    // Width, height and format come from level 0; the other fields are fixed values.
    return {desc.Width, desc.Height, 1, 0, desc.Format, desc.Type, plat::IMAGE_FILE_BMP};
}

// *out is overwritten even with null, so callers see the failure in both the pointer and the 0
// result.
int Hand(SpriteObject** out, SpriteObject* sprite)
{
    *out = sprite;
    return sprite ? 1 : 0;
}

// Loaded sprites and model textures: null when the image does not load.
SpriteObject* LoadNamedSprite(const char* path, u32 format)
{
    plat::ImageInfo info{};
    // The sprite takes the path as its file name and object name.
    plat::Texture* texture = LoadTexture(path, format, SPRITE_FILTER, &info);
    return texture ? MakeSprite(texture, info, path) : nullptr;
}

}  // namespace

plat::Texture* LoadTexture(const char* path, u32 format, u32 filter, plat::ImageInfo* info)
{
    if (!path || !path[0] || !g_Device)
        return nullptr;
    u8* data = nullptr;
    u32 size = 0;
    // The path is first tried under the current directory, then as given; LoadFile below 1 counts
    // as a failure.
    const std::string inCurrent = plat::GetCurrentDirectory() + "\\" + path;
    if (LoadFile(inCurrent.c_str(), &data, &size) < 1 && LoadFile(path, &data, &size) < 1)
        return nullptr;
    DescrambleData(data, size);
    plat::Texture* texture = nullptr;
    // A device that refuses the format asked for gets the file's own.
    for (u32 attempt : {format, static_cast<u32>(D3DFMT_UNKNOWN)}) {
        if (SUCCEEDED(plat::CreateTextureFromFileInMemoryEx(g_Device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                            attempt, D3DPOOL_MANAGED, filter, D3DX_FILTER_NONE, 0, info,
                                                            &texture)))
            break;
    }
    // The file data is freed whether or not a texture was created.
    MemFree(data);
    return texture;
}

int LoadSprite(SpriteObject** out, const char* path) { return Hand(out, LoadNamedSprite(path, D3DFMT_UNKNOWN)); }

int LoadModelTexture(SpriteObject** out, const char* path)
{
    SpriteObject* sprite = LoadNamedSprite(path, EndsWithTga(path) ? g_AlphaTextureFormat : g_OpaqueTextureFormat);
    if (sprite)
        sprite->hasAlpha = FormatHasAlpha(sprite->imageInfo.format) ? 1 : 0;
    return Hand(out, sprite);
}

int CreateBlankSprite(SpriteObject** out, u32 width, u32 height, u32 format, u32 pool, u32 usage)
{
    plat::Texture* texture = nullptr;
    if (!g_Device || FAILED(g_Device->CreateTexture(width, height, 1, usage, format, pool, &texture)))
        return Hand(out, nullptr);
    // A blank sprite starts filled with opaque white and takes no name.
    FillTexture(texture, nullptr, 0xFFFFFFFF);
    return Hand(out, MakeSprite(texture, DescribeLevel(texture), ""));
}

int CreateSpriteFromSurface(SpriteObject** out, plat::Surface* source)
{
    if (!g_Device || !source)
        return Hand(out, nullptr);
    D3DSURFACE_DESC desc;
    source->GetDesc(&desc);
    plat::Texture* texture = nullptr;
    // The copy is a managed texture with the source's size and format.
    if (FAILED(g_Device->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_MANAGED, &texture)))
        return Hand(out, nullptr);
    plat::Surface* level = nullptr;
    // If level 0 cannot be fetched, the sprite is still made, with its contents left unfilled.
    if (SUCCEEDED(texture->GetSurfaceLevel(0, &level))) {
        CopySurfaceViaSysMem(level, source);
        level->Release();
    }
    SpriteObject* sprite = MakeSprite(texture, DescribeLevel(texture), "");
    sprite->color = 0xFFFFFFFF;
    return Hand(out, sprite);
}

void GrabRenderTarget(SpriteObject** out)
{
    *out = nullptr;
    plat::Surface* target = nullptr;
    if (!g_Device || FAILED(g_Device->GetRenderTarget(0, &target)) || !target)
        return;
    CreateSpriteFromSurface(out, target);
    // This drops the reference that GetRenderTarget added; the sprite holds its own copied
    // texture.
    target->Release();
}
