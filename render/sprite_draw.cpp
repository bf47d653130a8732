// Sprite draws: one pre-transformed, textured triangle fan per sprite.
#include <cmath>

#include "core/graphics.h"
#include "render/frame_ops.h"
#include "render/sprite.h"

namespace {

// Vertex layout for SPRITE_FVF: a pre-transformed position with reciprocal w, one diffuse colour
// and one texture coordinate pair. The 28-byte size is the stride handed to DrawPrimitiveUP, so
// this struct and the FVF must change together.
struct SpriteVertex {
    f32 x, y, z, rhw;
    D3DCOLOR diffuse;
    f32 u, v;
};
static_assert(sizeof(SpriteVertex) == 28);
constexpr u32 SPRITE_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(SPRITE_FVF == 0x144);

// Alpha from the opacity (above 1 wraps: 1.2 gives 50), colour from 0x00BBGGRR.
D3DCOLOR VertexColour(const SpriteObject& s)
{
    // Negative opacity wraps as well: -0.2 gives -51 after truncation, fmod keeps -51, and the u32
    // mask turns it into 205. NaN or infinity gives 0.
    const f32 scaled = std::trunc(s.alpha * 255.0f);
    const u32 alpha = std::isfinite(scaled) ? static_cast<u32>(static_cast<i64>(std::fmod(scaled, 256.0f))) & 0xFF : 0;
    const u32 red = s.color & 0xFF, green = (s.color >> 8) & 0xFF, blue = (s.color >> 16) & 0xFF;
    // The colour field is 0x00BBGGRR but D3DCOLOR is ARGB, so red and blue swap places: 0x000000FF
    // becomes 0x00FF0000. The colour field's top byte is ignored, and alpha comes only from the
    // opacity.
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// corners: x, y of the four corners in the order of the source's top-left, top-right,
// bottom-right, bottom-left.
int DrawQuad(SpriteObject* sprite, const f32 (&corners)[8])
{
    // The frame mutex is taken before the checks, so the scene test and every state change below
    // happen under it.
    FrameGuard guard(g_FrameMutex);
    if (!sprite || !sprite->texture || !IsInScene())
        return 0;
    u32 saved[3];
    // The caller's addressing is read before SetSpriteStates forces clamp, so that the restore
    // below puts it back. saved[0] is never used.
    SaveRestoreSamplerAddress(0, saved);
    SetSpriteStates();

    const plat::RECT& r = sprite->srcRect;
    const f32 w = static_cast<f32>(sprite->imageInfo.width), h = static_cast<f32>(sprite->imageInfo.height);
    // Texture coordinates are srcRect divided by imageInfo's size. A srcRect of 0..64 on a
    // 128-wide image gives u from 0 to 0.5.
    const f32 us[4] = {r.left / w, r.right / w, r.right / w, r.left / w};
    const f32 vs[4] = {r.top / h, r.top / h, r.bottom / h, r.bottom / h};
    const D3DCOLOR colour = VertexColour(*sprite);
    SpriteVertex quad[4];
    // Corner i gets (us[i], vs[i]) in the order top-left, top-right, bottom-right, bottom-left.
    // The two-triangle fan 0-1-2 and 0-2-3 then covers the quad.
    for (int i = 0; i < 4; ++i)
        quad[i] = {corners[2 * i], corners[2 * i + 1], sprite->depth, 1.0f, colour, us[i], vs[i]};

    g_Device->SetTexture(0, sprite->texture);
    // Shaders, stream and indices are cleared so that the draw takes the fixed-function FVF path
    // from the user pointer.
    g_Device->SetVertexShader(nullptr);
    g_Device->SetPixelShader(nullptr);
    g_Device->SetStreamSource(0, nullptr, 0, 0);
    g_Device->SetIndices(nullptr);
    g_Device->SetFVF(SPRITE_FVF);
    const HRESULT hr = g_Device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(SpriteVertex));
    // Unbinding afterwards keeps the sprite's texture from staying on sampler 0 for later draws.
    g_Device->SetTexture(0, nullptr);
    SaveRestoreSamplerAddress(1, saved);
    return SUCCEEDED(hr) ? 1 : 0;
}

}  // namespace

// Colour and alpha are both texture times vertex diffuse, so the sprite's colour and opacity tint
// the image. Disabling stage 1 ends the blend cascade at stage 0.
void SetSpriteStates()
{
    g_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    g_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    g_Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    g_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    g_Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    g_Device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    g_Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    g_Device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    g_Device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    g_Device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    g_Device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    g_Device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

// Mode 0 reads U and V into saved[1] and saved[2]. Any other mode writes those two back.
void SaveRestoreSamplerAddress(int mode, u32 saved[3])
{
    if (mode == 0) {
        g_Device->GetSamplerState(0, D3DSAMP_ADDRESSU, &saved[1]);
        g_Device->GetSamplerState(0, D3DSAMP_ADDRESSV, &saved[2]);
        return;
    }
    g_Device->SetSamplerState(0, D3DSAMP_ADDRESSU, saved[1]);
    g_Device->SetSamplerState(0, D3DSAMP_ADDRESSV, saved[2]);
}

int DrawSprite(SpriteObject* sprite, f32 left, f32 top, f32 right, f32 bottom)
{
    // Swapping left and right mirrors the image horizontally, because the corners follow the
    // arguments as given.
    return DrawQuad(sprite, {left, top, right, top, right, bottom, left, bottom});
}

int DrawSpriteRotated(SpriteObject* sprite, f32 x, f32 y)
{
    if (!sprite)
        return 0;
    const SpriteObject& s = *sprite;
    // The scaled pivot lands on (x, y). With pivot (16, 16), scale 2 and x = 100, x0 is 68. A
    // 32-pixel-wide source then spans 68..132.
    const f32 x0 = x - s.pivotX * s.scale, y0 = y - s.pivotY * s.scale;
    // abs keeps the size positive when the source rectangle is given reversed.
    const f32 w = static_cast<f32>(std::abs(s.srcRect.right - s.srcRect.left)) * s.scale;
    const f32 h = static_cast<f32>(std::abs(s.srcRect.bottom - s.srcRect.top)) * s.scale;
    f32 corners[8] = {x0, y0, x0 + w, y0, x0 + w, y0 + h, x0, y0 + h};
    // The rotation is skipped when it is exactly zero. With y pointing down, rotation pi/2 maps
    // the corner offset (10, 0) to (0, 10), which turns it clockwise on screen.
    if (s.rotation != 0.0f) {
        const f32 c = std::cos(s.rotation), sn = std::sin(s.rotation);
        for (int i = 0; i < 8; i += 2) {
            const f32 dx = corners[i] - x, dy = corners[i + 1] - y;
            corners[i] = x + dx * c - dy * sn;
            corners[i + 1] = y + dx * sn + dy * c;
        }
    }
    return DrawQuad(sprite, corners);
}

int DrawSpriteAtOwnPos(SpriteObject* sprite)
{
    return sprite ? DrawSpriteRotated(sprite, sprite->posX, sprite->posY) : 0;
}

int DrawSpriteQuad(SpriteObject* sprite, f32 x0, f32 y0, f32 x1, f32 y1, f32 x2, f32 y2, f32 x3, f32 y3)
{
    // The corners are passed through unchanged. The fan uses them in this order, so an order that
    // crosses itself draws a bow-tie.
    return DrawQuad(sprite, {x0, y0, x1, y1, x2, y2, x3, y3});
}
