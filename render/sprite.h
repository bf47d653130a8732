// Sprites: a registered engine object that owns one texture and the attributes it is
// drawn with as a screen-space quad. Model textures are the same object type (their alpha
// field tells whether the image has alpha), shared between models by path through the
// registry. All draw coordinates are back-buffer pixels.
#pragma once
#include <cstddef>

#include "core/object.h"
#include "core/object_release.h"
#include "platform/gfx/device.h"
#include "platform/image/image.h"

struct SpriteObject {
    ObjectHeader header;
    plat::Texture* texture;  // owned; released with the object
    char fileName[260];      // the path it was loaded from; empty for blank and copied sprites
    // The file's own description (the texture may be larger, a power of two); for blank
    // and copied sprites the texture's level 0. Texture coordinates are computed against
    // its width and height.
    plat::ImageInfo imageInfo;
    union {
        f32 alpha;     // opacity 0..1 (above 1 wraps in the vertex colour)
        u32 hasAlpha;  // model textures: 1 when the file's format has an alpha channel
    };
    f32 rotation;  // radians about the screen's z axis; positive turns clockwise on screen
    f32 scale;
    f32 depth;           // z of the quad (0..1 against the depth buffer)
    u32 color;           // 0x00BBGGRR: red in the low byte
    plat::RECT srcRect;  // image pixels
    f32 pivotX, pivotY;  // source point (before scaling) that DrawSpriteRotated puts at x, y
    f32 posX, posY;      // the sprite's own screen position
};
// ReleaseSound releases sprites: the texture sits where it expects the one interface.
static_assert(offsetof(SpriteObject, texture) == offsetof(InterfaceObject, iface));

// Texture formats of model textures, chosen at start from the 16-bit-texture setting:
// X8R8G8B8 and A8R8G8B8, or R5G6B5 and A4R4G4B4.
extern u32 g_OpaqueTextureFormat;
extern u32 g_AlphaTextureFormat;

// The creators return 1 and write the new sprite (one reference) to *out, or return 0
// and write null.
// The image file at path in its own format; named and registered under path.
int LoadSprite(SpriteObject** out, const char* path);
// Model-texture form: g_AlphaTextureFormat for ".tga" paths, else g_OpaqueTextureFormat;
// named and registered under path, so FindObjectByName(path, OBJ_SPRITE) shares it.
int LoadModelTexture(SpriteObject** out, const char* path);
// A one-level texture filled with opaque white; not registered.
int CreateBlankSprite(SpriteObject** out, u32 width, u32 height, u32 format, u32 pool, u32 usage);
// A managed one-level copy of the surface (a render target, say); colour 0xFFFFFFFF; not
// registered.
int CreateSpriteFromSurface(SpriteObject** out, plat::Surface* source);
// CreateSpriteFromSurface of render target 0: the screen as drawn so far (null in *out
// without a device or a target).
void GrabRenderTarget(SpriteObject** out);

// A managed one-level texture of the image file at path (looked for below the current
// folder, then as given), decoded in `format` or, when the device refuses that, in the
// file's own; info receives the file's description. Null when the file is missing or
// not a complete image.
plat::Texture* LoadTexture(const char* path, u32 format, u32 filter, plat::ImageInfo* info);

// The draws: 1 when drawn; 0, drawing nothing, when the sprite has no texture or no
// scene is open. They set the sprite's texture states and leave sampler 0's addressing as
// they found it; alpha blending comes from the device's states.
// The source rectangle stretched over the screen rectangle.
int DrawSprite(SpriteObject* sprite, f32 left, f32 top, f32 right, f32 bottom);
// The source rectangle at its size times scale, its pivot at (x, y), turned by rotation
// about (x, y).
int DrawSpriteRotated(SpriteObject* sprite, f32 x, f32 y);
int DrawSpriteAtOwnPos(SpriteObject* sprite);
// The source rectangle onto four corners: top-left, top-right, bottom-right, bottom-left.
int DrawSpriteQuad(SpriteObject* sprite, f32 x0, f32 y0, f32 x1, f32 y1, f32 x2, f32 y2, f32 x3, f32 y3);

// Shared steps of the draws: stage 0 modulates texture and diffuse, stage 1 is off,
// sampler 0 filters linearly and clamps; and sampler 0's addressing saved (mode 0, into
// saved[1] and saved[2]) or put back (any other mode).
void SetSpriteStates();
void SaveRestoreSamplerAddress(int mode, u32 saved[3]);
