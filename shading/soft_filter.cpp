/*
 * Blurs the current frame with two separable passes of the post effect's Technique4. For depth of
 * field, it draws a mask of selected meshes used to lay a sharp copy back over the blur.
 * ApplySoftFilter copies the frame into work surface 2, blurs it horizontally into work surface 1
 * and vertically back into the frame, and can then draw the sharp copy over it at 0.75 alpha.
 * RenderDepthOfField works in two calls: mode 0 saves the sharp frame and draws the mask, and any
 * other mode draws the sharp copy through the mask onto the frame. DrawClipSpaceQuad supplies the
 * blur passes' geometry.
 */
#include "shading/soft_filter.h"

#include <algorithm>
#include <cmath>

#include "core/graphics.h"
#include "platform/fx/effect.h"
#include "platform/math/matrix.h"
#include "render/effects.h"
#include "render/frame_ops.h"
#include "render/render_targets.h"
#include "render/surface_ops.h"
#include "render/target_redirect.h"
#include "shading/draw_lists.h"
#include "shading/screen_quad.h"

using plat::Surface;

namespace {

constexpr f32 PI = 3.14159265358979f;

struct ClipVertex {
    f32 x, y, z;
    D3DCOLOR colour;
    f32 u, v;
};
static_assert(sizeof(ClipVertex) == 24);
constexpr u32 CLIP_VERTEX_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// ApplySoftFilter reads these before the blur and writes them back in the same order at the end.
constexpr u32 SAVED_STATES[] = {D3DRS_ALPHABLENDENABLE, D3DRS_CULLMODE, D3DRS_ZENABLE, D3DRS_ZWRITEENABLE};

D3DSURFACE_DESC TargetDesc(Surface* target)
{
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    return desc;
}

// The blur's camera: the clip-space quad ignores it, but the passes run with it set.
void SetBlurTransforms(f32 aspect)
{
    D3DXMATRIX world, view, projection;
    D3DXMatrixIdentity(&world);
    const D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, PI / 4.0f, aspect, 1.0f, 100.0f);
    g_Device->SetTransform(D3DTS_WORLD, &world);
    g_Device->SetTransform(D3DTS_VIEW, &view);
    g_Device->SetTransform(D3DTS_PROJECTION, &projection);
}

void RunBlurPass(u32 pass, const D3DXVECTOR4& offset)
{
    g_PostEffect->SetVector("offset", &offset);
    BeginSceneOnce();
    g_PostEffect->Begin(nullptr, 0);
    g_PostEffect->Pass(pass);
    // White vertices: with stage 0 set to modulate the texture by the diffuse colour, white leaves
    // the texel colour as it is.
    DrawClipSpaceQuad(1.0f);
    g_PostEffect->End();
    EndSceneOnce();
}

}  // namespace

void ComputeSoftFilterWeights(f32 weights[8])
{
    // Gaussian weights at the odd offsets 1, 3, …, 15, with 2σ² = 600 (σ ≈ 17.3). Each weight is
    // counted twice for the two sides, so after dividing by the sum the eight weights add to 0.5.
    // For i = 0, d = 1 gives exp(-1/600) ≈ 0.998 before normalising.
    f32 sum = 0.0f;
    for (int i = 0; i < 8; ++i) {
        const f32 d = static_cast<f32>(2 * i + 1);
        weights[i] = std::exp(-d * d * 0.5f / 300.0f);
        sum += 2.0f * weights[i];
    }
    if (sum > 0.0f)
        for (int i = 0; i < 8; ++i)
            weights[i] /= sum;
}

void DrawClipSpaceQuad(f32 grey)
{
    Surface* target = nullptr;
    if (!g_Device || FAILED(g_Device->GetRenderTarget(0, &target)) || !target)
        return;
    const D3DSURFACE_DESC desc = TargetDesc(target);
    target->Release();
    const u32 g8 = static_cast<u32>(std::clamp(grey, 0.0f, 1.0f) * 255.0f);
    // Opaque grey puts the same byte in red, green and blue: grey 0.5 gives 127, so the colour is
    // 0xFF7F7F7F.
    const D3DCOLOR c = 0xFF000000u | g8 * 0x10000u | g8 * 0x100u | g8;
    // A half-texel offset in texture units, so each pixel samples its texel's centre; a width of
    // 800 gives du = 0.000625.
    const f32 du = 0.5f / static_cast<f32>(desc.Width), dv = 0.5f / static_cast<f32>(desc.Height);
    // The corners are clip-space bottom-right, bottom-left, top-left, top-right at z 0.1, with v 0
    // at the top.
    const ClipVertex fan[4] = {{1, -1, 0.1f, c, 1 + du, 1 + dv},
                               {-1, -1, 0.1f, c, du, 1 + dv},
                               {-1, 1, 0.1f, c, du, dv},
                               {1, 1, 0.1f, c, 1 + du, dv}};
    g_Device->SetFVF(CLIP_VERTEX_FVF);
    g_Device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(ClipVertex));
}

int ApplySoftFilter(f32 x, f32 y, f32 w, f32 h, int mode)
{
    // Returns -1 when a work surface, the effect or the device is missing, and nothing has been
    // changed at that point.
    if (!g_ScreenWorkTexture1 || !g_ScreenWorkSurface1 || !g_ScreenWorkTexture2 || !g_ScreenWorkSurface2 ||
        !g_PostEffect || !g_Device)
        return -1;
    g_Device->SetVertexShader(nullptr);
    g_Device->SetPixelShader(nullptr);
    g_Device->SetStreamSource(0, nullptr, 0, 0);
    g_Device->SetIndices(nullptr);
    Surface* target = nullptr;
    if (FAILED(g_Device->GetRenderTarget(0, &target)) || !target)
        return -1;
    // The copy and the target switches run outside a scene, and the scene is begun again before
    // returning.
    EndSceneOnce();
    // Multisampling is off for the passes and is restored on both returns after this point.
    const u32 multisample = ReadRenderState(D3DRS_MULTISAMPLEANTIALIAS);
    WriteRenderState(D3DRS_MULTISAMPLEANTIALIAS, 0);
    const D3DSURFACE_DESC desc = TargetDesc(target);
    const f32 W = static_cast<f32>(desc.Width), H = static_cast<f32>(desc.Height);

    // The frame's one copy: the horizontal pass reads it and, for the soft filter, it is
    // the sharp frame laid back over the blur.
    CopySurfaceRect(g_ScreenWorkSurface2, nullptr, target, nullptr);
    SetStageOps(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    SetStageOps(1, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);

    D3DXHANDLE technique = g_PostEffect->GetTechniqueByName("Technique4");
    if (!technique) {
        WriteRenderState(D3DRS_MULTISAMPLEANTIALIAS, multisample);
        target->Release();
        return -1;
    }
    g_PostEffect->SetTechnique(technique);
    WriteRenderState(D3DRS_ALPHABLENDENABLE, 0);

    SetBlurTransforms(W / H);
    D3DVIEWPORT9 savedViewport{};
    g_Device->GetViewport(&savedViewport);
    plat::RECT savedScissor{};
    g_Device->GetScissorRect(&savedScissor);
    const D3DVIEWPORT9 viewport{0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    g_Device->SetViewport(&viewport);

    f32 weights[8];
    ComputeSoftFilterWeights(weights);
    g_PostEffect->SetFloatArray("weight", weights, 8);
    // Half the region's size in pixels: a region 640 wide gives 320.
    g_PostEffect->SetFloat("MAP_WIDTH", w / 2.0f);
    g_PostEffect->SetFloat("MAP_HEIGHT", h / 2.0f);
    // The region's corners as fractions of the target: x = 100 with W = 800 gives 0.125. "VIEWWH"
    // receives the far corner, not a size.
    const D3DXVECTOR4 corner(x / W, y / H, 0, 0), farCorner((x + w) / W, (y + h) / H, 0, 0);
    g_PostEffect->SetVector("VIEWXY", &corner);
    g_PostEffect->SetVector("VIEWWH", &farCorner);

    u32 saved[4];
    for (int i = 0; i < 4; ++i)
        saved[i] = ReadRenderState(SAVED_STATES[i]);
    WriteRenderState(D3DRS_ALPHABLENDENABLE, 0);
    WriteRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    WriteRenderState(D3DRS_ZENABLE, 0);
    WriteRenderState(D3DRS_ZWRITEENABLE, 0);
    for (u32 stage = 0; stage < 6; ++stage) {
        g_Device->SetTexture(stage, nullptr);
        g_Device->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        g_Device->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    // Horizontal from the copy into work texture 1, vertical from there into the frame.
    g_Device->SetTexture(0, g_ScreenWorkTexture2);
    g_Device->SetRenderTarget(0, g_ScreenWorkSurface1);
    g_Device->SetViewport(&viewport);
    // An offset of 8 pixels in texture units: 8/800 = 0.01 for an 800-wide target. Pass 4 is
    // horizontal, and pass 5 below uses 8/H vertically.
    RunBlurPass(4, {8.0f / W, 0, 0, 0});
    // The vertical pass writes into the frame itself, replacing it with the blur.
    g_Device->SetRenderTarget(0, target);
    g_Device->SetViewport(&viewport);
    g_Device->SetTexture(0, g_ScreenWorkTexture1);
    RunBlurPass(5, {0, 8.0f / H, 0, 0});

    // With source alpha over inverse source alpha, the 0.75 overlay leaves each pixel 75% sharp
    // copy and 25% blur.
    WriteRenderState(D3DRS_ALPHABLENDENABLE, 1);
    WriteRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    WriteRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    if (mode == SOFT_FILTER_BLEND) {
        BeginSceneOnce();
        g_Device->SetTexture(0, g_ScreenWorkTexture2);
        DrawFullScreenQuad(0, 0, 1, 1, 0.75f);
        EndSceneOnce();
    }

    g_PostEffect->SetTechnique(nullptr);
    g_Device->SetVertexShader(nullptr);
    g_Device->SetPixelShader(nullptr);
    g_Device->SetStreamSource(0, nullptr, 0, 0);
    g_Device->SetIndices(nullptr);
    g_Device->SetTexture(0, nullptr);
    target->Release();
    g_Device->SetViewport(&savedViewport);
    g_Device->SetScissorRect(&savedScissor);
    for (int i = 0; i < 4; ++i)
        WriteRenderState(SAVED_STATES[i], saved[i]);
    WriteRenderState(D3DRS_MULTISAMPLEANTIALIAS, multisample);
    // Returns with a scene begun, balancing the EndSceneOnce near the start.
    BeginSceneOnce();
    return 0;
}

int RenderDepthOfField(int mode)
{
    // Returns 0 when the effect or a depth-of-field surface is missing, and 1 otherwise, even when
    // no render target was found.
    if (!g_PostEffect || !g_Device || !g_DofMaskTexture || !g_DofMaskSurface || !g_DofSharpTexture ||
        !g_DofSharpSurface)
        return 0;
    if (mode == 0) {
        EndSceneOnce();
        const u32 multisample = ReadRenderState(D3DRS_MULTISAMPLEANTIALIAS);
        WriteRenderState(D3DRS_MULTISAMPLEANTIALIAS, 0);
        Surface* target = nullptr;
        g_Device->GetRenderTarget(0, &target);
        if (target) {
            // The sharp frame is saved before anything is drawn over it.
            CopySurfaceRect(g_DofSharpSurface, nullptr, target, nullptr);
            BeginSceneOnce();
            // The mask straight into its own target where the scene's depth can serve it;
            // a multisampled frame takes it in its place and gets its copy back.
            TargetRedirect redirect;
            const bool direct = CanRedirectTarget(g_DofMaskSurface);
            if (direct)
                BeginTargetRedirect(g_DofMaskSurface, &redirect);
            // Colour only: the scene's depth hides mask meshes behind other geometry.
            g_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
            // The mask starts white and the mask meshes are drawn over it.
            RenderDrawLists(DRAW_PASS_DOF_MASK);
            if (direct) {
                EndTargetRedirect(&redirect);
            } else {
                // Without a redirect the mask was drawn into the frame, so it is copied to the
                // mask surface and the sharp copy is put back.
                CopySurfaceRect(g_DofMaskSurface, nullptr, target, nullptr);
                CopySurfaceRect(target, nullptr, g_DofSharpSurface, nullptr);
            }
            target->Release();
        }
        WriteRenderState(D3DRS_MULTISAMPLEANTIALIAS, multisample);
        BeginSceneOnce();
        return 1;
    }

    BeginSceneOnce();
    // Depth test and depth writes are off for the composite and are restored afterwards.
    const u32 zEnable = ReadRenderState(D3DRS_ZENABLE), zWrite = ReadRenderState(D3DRS_ZWRITEENABLE);
    WriteRenderState(D3DRS_ZENABLE, 0);
    WriteRenderState(D3DRS_ZWRITEENABLE, 0);
    WriteRenderState(D3DRS_ALPHABLENDENABLE, 1);
    WriteRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    WriteRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    g_Device->SetTexture(1, g_DofMaskTexture);
    g_Device->SetTexture(0, g_DofSharpTexture);
    // Pass 6 draws the sharp copy from stage 0, with the mask in stage 1, over the frame with
    // alpha blending. Here "MAP_WIDTH" and "MAP_HEIGHT" hold 0.1 over the back-buffer size:
    // 0.1/800 = 0.000125.
    if (D3DXHANDLE technique = g_PostEffect->GetTechniqueByName("Technique4")) {
        g_PostEffect->SetTechnique(technique);
        g_PostEffect->SetFloat("MAP_WIDTH", 0.1f / static_cast<f32>(g_PresentParams.BackBufferWidth));
        g_PostEffect->SetFloat("MAP_HEIGHT", 0.1f / static_cast<f32>(g_PresentParams.BackBufferHeight));
        g_PostEffect->Begin(nullptr, 0);
        g_PostEffect->Pass(6);
        DrawFullScreenQuad(0, 0, 1, 1, 1);
        g_PostEffect->End();
    }
    g_Device->SetTexture(0, nullptr);
    g_Device->SetTexture(1, nullptr);
    // Blending is switched off here rather than set back to a saved value.
    WriteRenderState(D3DRS_ALPHABLENDENABLE, 0);
    WriteRenderState(D3DRS_ZWRITEENABLE, zWrite);
    WriteRenderState(D3DRS_ZENABLE, zEnable);
    EndSceneOnce();
    return 1;
}
