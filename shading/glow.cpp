#include "shading/glow.h"

#include <cmath>
#include <iterator>

#include "core/graphics.h"
#include "platform/fx/effect.h"
#include "platform/win/window.h"
#include "render/effects.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "render/render_targets.h"
#include "render/surface_ops.h"
#include "render/target_redirect.h"
#include "shading/screen_quad.h"
#include "shading/shading_params.h"

using plat::Surface;
using plat::Texture;

i32 g_HdrKeysPolled = 0;

namespace {

constexpr int SAMPLES = 18;  // entries of "g_avSampleOffsets" and "g_avSampleWeights"
constexpr f32 PI = 3.14159265358979f;
constexpr int VK_X = 'X', VK_Z = 'Z';

struct Samples {
    D3DXVECTOR2 offsets[SAMPLES] = {};
    D3DXVECTOR4 weights[SAMPLES] = {};
};

bool GlowOn() { return g_HdrOn && g_PostEffect && g_ScreenWorkSurface1 && g_Device; }

D3DSURFACE_DESC LevelDesc(Texture* texture)
{
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    return desc;
}

void SetOffsets(const Samples& s) { g_PostEffect->SetValue("g_avSampleOffsets", s.offsets, sizeof(s.offsets)); }

// "Technique4" selected and begun at the pass.
void BeginTechnique4Pass(u32 pass)
{
    g_PostEffect->SetTechnique(g_PostEffect->GetTechniqueByName("Technique4"));
    g_PostEffect->Begin(nullptr, 0);
    g_PostEffect->Pass(pass);
}

void SetTargetLevel0(Texture* texture)
{
    if (Surface* kept = KeptTargetSurface(texture)) {
        g_Device->SetRenderTarget(0, kept);
        return;
    }
    Surface* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    g_Device->SetRenderTarget(0, surface);
    plat::SafeRelease(surface);
}

// Z adds 0.01 to the power and X takes it away, at most once per captured frame.
void PollPowerKeys()
{
    if (g_HdrKeysPolled)
        return;
    if (plat::GetAsyncKeyState(VK_Z) & 0x8000)
        g_HdrPower += 0.01f;
    if (plat::GetAsyncKeyState(VK_X) & 0x8000)
        g_HdrPower -= 0.01f;
    if (g_HdrPower > 5.0f)
        g_HdrPower = 5.0f;
    if (g_HdrPower < -1.2f)
        g_HdrPower = -1.2f;
    g_HdrKeysPolled = 1;
}

// Stages without texture, filtered, clamped, on the first coordinate set, modulating the
// texture with the diffuse colour (stage 0) or with the stage before.
void ResetStages(u32 count)
{
    for (u32 stage = 0; stage < count; ++stage) {
        g_Device->SetTexture(stage, nullptr);
        SetSamplerFilter(stage, D3DTEXF_LINEAR);
        g_Device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
        SetStageOps(stage, D3DTOP_MODULATE, D3DTA_TEXTURE, stage == 0 ? D3DTA_DIFFUSE : D3DTA_CURRENT);
        g_Device->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        g_Device->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
}

// Every texture and surface the chain reads or writes, and the technique it selects.
bool BloomChainReady()
{
    if (!g_ScreenWorkTexture1 || !g_ScreenWorkSurface1 || !g_HdrSourceTexture || !g_HdrDownScaleTexture ||
        !g_HdrBloomTexture || !g_HdrBloomSurface || !g_PostEffect->GetTechniqueByName("Technique4"))
        return false;
    for (int i = 0; i < STAR_TARGETS; ++i)
        if (!g_StarTextures[i] || !g_StarSurfaces[i])
            return false;
    return true;
}

// The bright meshes' redirect into work texture 2 between the two captures; its target is
// null while no capture redirected the drawing.
TargetRedirect g_BrightRedirect;
u32 g_SavedColourWrites = 0;

// A redirect that no second capture ended (a frame cut short) gives the frame its target back
// before anything else draws or a new capture begins.
void EndBrightRedirect()
{
    if (!g_BrightRedirect.target)
        return;
    EndTargetRedirect(&g_BrightRedirect);
    WriteRenderState(D3DRS_COLORWRITEENABLE, g_SavedColourWrites);
}

// Where a capture over a multisampled frame keeps the scene.
Surface* SceneCopySurface() { return g_HdrSourceSurface ? g_HdrSourceSurface : g_ScreenWorkSurface1; }

// The glow is added onto a single-sample frame where it stands: the frame copy + the glow
// is the frame + the glow, pixel for pixel, so the frame needs no copy (the glow source
// pass does not read it). A multisampled frame is composed from its resolved copy, which
// sets every sample.
bool AddsOntoFrame(Surface* target)
{
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    return desc.MultiSampleType == D3DMULTISAMPLE_NONE;
}

}  // namespace

int CaptureHdrScene(int mode)
{
    // Both modes' copies checked up front: a capture that could not finish would leave
    // the bright image in place of the scene.
    if (!GlowOn() || !g_ScreenWorkSurface2)
        return 0;
    for (u32 stage = 0; stage < 4; ++stage)
        SetSamplerFilter(stage, D3DTEXF_LINEAR);
    EndSceneOnce();
    const u32 multisample = ReadRenderState(D3DRS_MULTISAMPLEANTIALIAS);
    WriteRenderState(D3DRS_MULTISAMPLEANTIALIAS, 0);
    if (mode == 0)
        EndBrightRedirect();
    Surface* target = nullptr;
    g_Device->GetRenderTarget(0, &target);
    const bool acted = target != nullptr;
    const plat::RECT whole = BackBufferRect();
    if (acted && mode == 0 && CanRedirectTarget(g_ScreenWorkSurface2)) {
        // The scene stays in render target 0; the bright meshes go over black straight into
        // work texture 2 against the scene's depth. Like a copy of a target without alpha,
        // the bright image keeps alpha 1.
        BeginTargetRedirect(g_ScreenWorkSurface2, &g_BrightRedirect);
        g_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        g_SavedColourWrites = ReadRenderState(D3DRS_COLORWRITEENABLE);
        WriteRenderState(D3DRS_COLORWRITEENABLE, g_SavedColourWrites & ~D3DCOLORWRITEENABLE_ALPHA);
        g_HdrKeysPolled = 0;
    } else if (acted && mode == 0) {
        // A multisampled scene: its copy put aside, the bright meshes drawn in its place.
        // The copy into a texture resolves the samples, as the copy back sets them all. The
        // frame copy of the post-process, free until then and of the frame's own format,
        // takes it: put back, it needs no alpha made opaque again.
        CopySurfaceRect(SceneCopySurface(), &whole, target, &whole);
        // Colour only: the scene's depth still hides bright meshes behind other geometry.
        g_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
        g_HdrKeysPolled = 0;
    } else if (acted && g_BrightRedirect.target) {
        EndBrightRedirect();
    } else if (acted) {
        CopySurfaceRect(g_ScreenWorkSurface2, &whole, target, &whole);
        CopySurfaceRect(target, &whole, SceneCopySurface(), &whole);
    }
    plat::SafeRelease(target);
    WriteRenderState(D3DRS_MULTISAMPLEANTIALIAS, multisample);
    BeginSceneOnce();
    return acted ? 1 : 0;
}

void RenderHdrPostProcess()
{
    EndBrightRedirect();
    if (!GlowOn() || !g_ScreenWorkTexture1 || !g_ScreenWorkTexture2 || !g_HdrSourceTexture || !g_HdrSourceSurface)
        return;
    Surface* target = nullptr;
    if (FAILED(g_Device->GetRenderTarget(0, &target)) || !target)
        return;
    EndSceneOnce();
    const u32 multisample = ReadRenderState(D3DRS_MULTISAMPLEANTIALIAS);
    const u32 cull = ReadRenderState(D3DRS_CULLMODE);
    WriteRenderState(D3DRS_MULTISAMPLEANTIALIAS, 0);
    WriteRenderState(D3DRS_LIGHTING, 0);
    SetStageOps(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
    SetStageOps(1, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);
    WriteRenderState(D3DRS_ZENABLE, 0);
    WriteRenderState(D3DRS_ZWRITEENABLE, 0);
    WriteRenderState(D3DRS_ALPHABLENDENABLE, 1);
    WriteRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

    const plat::RECT whole = BackBufferRect();
    if (!AddsOntoFrame(target))
        CopySurfaceRect(g_HdrSourceSurface, &whole, target, &whole);
    BeginSceneOnce();
    g_Device->SetFVF(SCREEN_VERTEX_FVF);
    g_Device->SetRenderTarget(0, g_ScreenWorkSurface1);
    for (u32 stage = 0; stage < 3; ++stage)
        g_Device->SetTexture(stage, nullptr);
    if (D3DXHANDLE technique = g_PostEffect->GetTechniqueByName("Technique3")) {
        PollPowerKeys();
        WriteRenderState(D3DRS_ALPHABLENDENABLE, 0);
        g_PostEffect->SetFloat("power", g_HdrPower + 0.21f);
        g_Device->SetTexture(0, g_HdrSourceTexture);
        g_Device->SetTexture(1, g_ScreenWorkTexture2);
        g_PostEffect->SetTechnique(technique);
        g_PostEffect->Begin(nullptr, 0);
        g_PostEffect->Pass(0);
        DrawScreenFan(0xFFFFFFFFu);
        g_PostEffect->End();
    }
    g_Device->SetRenderTarget(0, target);
    plat::SafeRelease(target);
    g_PostEffect->SetTechnique(nullptr);
    g_Device->SetVertexShader(nullptr);
    g_Device->SetPixelShader(nullptr);
    g_Device->SetTexture(0, nullptr);
    g_Device->SetTexture(1, nullptr);

    RenderBloomChain();

    EndSceneOnce();
    WriteRenderState(D3DRS_ALPHABLENDENABLE, 1);
    WriteRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    WriteRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    ResetStages(4);
    WriteRenderState(D3DRS_LIGHTING, 1);
    WriteRenderState(D3DRS_CULLMODE, cull);
    WriteRenderState(D3DRS_MULTISAMPLEANTIALIAS, multisample);
    BeginSceneOnce();
}

void RenderBloomChain()
{
    if (!g_PostEffect || !g_Device || !BloomChainReady())
        return;
    Surface* saved = nullptr;
    if (FAILED(g_Device->GetRenderTarget(0, &saved)) || !saved)
        return;
    RenderDownScale4x4(g_ScreenWorkTexture1, g_HdrDownScaleTexture);
    RenderGaussBlur5x5(g_HdrDownScaleTexture, g_HdrBloomTexture);
    RenderStarStreaks();

    // The composed glow at full size: the down-scaled source stretched back, and the star.
    g_Device->SetRenderTarget(0, g_ScreenWorkSurface1);
    if (D3DXHANDLE technique = g_PostEffect->GetTechniqueByName("Technique3")) {
        g_PostEffect->SetTechnique(technique);
        g_PostEffect->Begin(nullptr, 0);
        g_PostEffect->Pass(1);
        WriteRenderState(D3DRS_ALPHABLENDENABLE, 0);
        g_Device->SetTexture(0, g_HdrDownScaleTexture);
        g_Device->SetTexture(1, g_StarTextures[0]);
        for (u32 stage = 0; stage < 5; ++stage)
            SetSamplerFilter(stage, D3DTEXF_LINEAR);
        DrawScreenFan(0xFFFFFFFFu);
        g_PostEffect->End();
    }

    // The frame := its copy + the composed glow, through the fixed-function stages.
    g_Device->SetRenderTarget(0, saved);
    WriteRenderState(D3DRS_ALPHABLENDENABLE, 0);
    g_Device->SetVertexShader(nullptr);
    g_Device->SetPixelShader(nullptr);
    g_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    g_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    g_Device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    g_Device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    if (AddsOntoFrame(saved)) {
        // Added by the blend, saturated as the stages' sum is; the frame's alpha stays, as
        // the copy's alpha did.
        const u32 states[] = {D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP, D3DRS_COLORWRITEENABLE};
        u32 kept[std::size(states)];
        for (size_t i = 0; i < std::size(states); ++i)
            kept[i] = ReadRenderState(states[i]);
        WriteRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        WriteRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        WriteRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        WriteRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALL & ~D3DCOLORWRITEENABLE_ALPHA);
        WriteRenderState(D3DRS_ALPHABLENDENABLE, 1);
        g_Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        g_Device->SetTexture(0, g_ScreenWorkTexture1);
        DrawScreenFan(0xFFFFFFFFu);
        WriteRenderState(D3DRS_ALPHABLENDENABLE, 0);
        for (size_t i = 0; i < std::size(states); ++i)
            WriteRenderState(states[i], kept[i]);
    } else {
        g_Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
        g_Device->SetTexture(0, g_HdrSourceTexture);
        g_Device->SetTexture(1, g_ScreenWorkTexture1);
        DrawScreenFan(0xFFFFFFFFu);
    }
    g_Device->SetTexture(0, nullptr);
    g_Device->SetTexture(1, nullptr);
    g_Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    plat::SafeRelease(saved);
}

void RenderDownScale4x4(Texture* source, Texture* destination)
{
    if (!g_PostEffect || !source || !destination)
        return;
    const D3DSURFACE_DESC desc = LevelDesc(destination);
    // Six pixels of the 800 x 600 layout apart, over the full-size source.
    Samples s;
    const f32 across = LayoutToScreenY(800.0f), down = LayoutToScreenY(600.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            s.offsets[4 * i + j] = {(i - 1.5f) * 6.0f / across, (j - 1.5f) * 6.0f / down};
    SetOffsets(s);
    BeginTechnique4Pass(3);
    WriteRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // The target switch resets the scissor, so the rectangle follows it. The one-pixel
    // border keeps the black it was made with.
    SetTargetLevel0(destination);
    const plat::RECT inside{1, 1, static_cast<i32>(desc.Width) - 1, static_cast<i32>(desc.Height) - 1};
    g_Device->SetScissorRect(&inside);
    WriteRenderState(D3DRS_SCISSORTESTENABLE, 1);
    g_Device->SetTexture(0, source);
    DrawFullScreenQuad(0, 0, 1, 1, 1);
    g_PostEffect->End();
    WriteRenderState(D3DRS_SCISSORTESTENABLE, 0);
}

void RenderGaussBlur5x5(Texture* source, Texture* destination)
{
    if (!g_PostEffect || !source || !destination)
        return;
    const D3DSURFACE_DESC desc = LevelDesc(destination);
    const plat::RECT rect{-1, 1, static_cast<i32>(desc.Width) - 2, static_cast<i32>(desc.Height) - 1};
    WriteRenderState(D3DRS_ALPHABLENDENABLE, 0);
    f32 uLeft = 0, vTop = 0, uRight = 1, vBottom = 1;
    GetTextureCoords(source, destination, rect, &uLeft, &vTop, &uRight, &vBottom);
    const D3DSURFACE_DESC sourceDesc = LevelDesc(source);
    Samples s;
    GetSampleOffsetsGaussBlur5x5(sourceDesc.Width, sourceDesc.Height, s.offsets, s.weights);
    SetOffsets(s);
    g_PostEffect->SetValue("g_avSampleWeights", s.weights, sizeof(s.weights));
    SetTargetLevel0(destination);
    BeginTechnique4Pass(0);
    g_Device->SetTexture(0, source);
    DrawFullScreenQuad(uLeft, vTop, uRight, vBottom, 1);
    g_PostEffect->End();
}

void RenderStarStreaks()
{
    if (!g_PostEffect || !BloomChainReady())
        return;
    constexpr int LINES = 4, PASSES = 4, TAPS = 3;
    constexpr f32 ATTENUATION = 0.55f, SAMPLE_LENGTH = 0.3f;
    const D3DXVECTOR4 colour(0.55f, 0.55f, 0.55f, 0.0f);
    D3DSURFACE_DESC bloom{};
    g_HdrBloomSurface->GetDesc(&bloom);
    const f32 srcW = static_cast<f32>(bloom.Width), srcH = static_cast<f32>(bloom.Height);

    WriteRenderState(D3DRS_ALPHABLENDENABLE, 0);
    ResetStages(6);

    BeginTechnique4Pass(1);
    for (int line = 0; line < LINES; ++line) {
        Texture* source = g_HdrBloomTexture;
        const f32 angle = 2.0f * static_cast<f32>(line) * PI / LINES + PI / 4.0f;
        D3DXVECTOR2 step{std::sin(angle) * SAMPLE_LENGTH / srcW, std::cos(angle) * SAMPLE_LENGTH / srcH};
        f32 scale = (std::atan(PI / 4.0f) + 0.1f) * 280.0f / (srcW + srcH);
        for (int pass = 0; pass < PASSES; ++pass) {
            g_Device->SetRenderTarget(0, g_StarSurfaces[pass == PASSES - 1 ? 2 + line : pass % 2]);
            Samples s;
            for (int tap = 0; tap < TAPS; ++tap) {
                const f32 w =
                    std::pow(ATTENUATION, static_cast<f32>(tap) * scale / 80.0f) * static_cast<f32>(pass + 1) * 0.5f;
                s.weights[tap] = {colour.x * w, colour.y * w, colour.z * w, colour.w * w};
                s.offsets[tap] = {static_cast<f32>(tap) * step.x, static_cast<f32>(tap) * step.y};
            }
            SetOffsets(s);
            g_PostEffect->SetVectorArray("g_avSampleWeights", s.weights, TAPS);
            g_Device->SetTexture(0, source);
            DrawFullScreenQuad(0, 0, 1, 1, 1);
            step = {step.x * 3.0f, step.y * 3.0f};
            scale *= 3.0f;
            source = g_StarTextures[pass % 2];
        }
    }
    g_PostEffect->End();

    // The merge over star 0, which still holds a step of the last line: cleared first, so
    // only the four streaks remain whatever alpha the merge writes.
    g_Device->SetRenderTarget(0, g_StarSurfaces[0]);
    g_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    WriteRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    WriteRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    WriteRenderState(D3DRS_ALPHABLENDENABLE, 1);
    BeginTechnique4Pass(2);
    for (u32 stage = 0; stage < 4; ++stage)
        g_Device->SetTexture(stage, g_StarTextures[2 + stage]);
    DrawFullScreenQuad(0, 0, 1, 1, 1);
    g_PostEffect->End();

    for (u32 stage = 0; stage < 5; ++stage)
        g_Device->SetTexture(stage, nullptr);
    SetStageOps(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
    SetStageOps(1, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);
    WriteRenderState(D3DRS_ALPHABLENDENABLE, 0);
}

void GetSampleOffsetsGaussBlur5x5(u32 width, u32 height, D3DXVECTOR2* offsets, D3DXVECTOR4* weights)
{
    f32 total = 0.0f;
    int n = 0;
    for (int x = -2; x <= 2; ++x)
        for (int y = -2; y <= 2; ++y) {
            if (x * x + y * y > 4)
                continue;
            offsets[n] = {static_cast<f32>(x) / static_cast<f32>(width),
                          static_cast<f32>(y) / static_cast<f32>(height)};
            const f32 w = std::exp(-static_cast<f32>(x * x + y * y) / 2.0f);
            weights[n] = {w, w, w, w};
            total += w;
            ++n;
        }
    if (total > 0.0f)
        for (int i = 0; i < n; ++i)
            weights[i] = {weights[i].x / total, weights[i].y / total, weights[i].z / total, weights[i].w / total};
}

int GetTextureCoords(Texture* source, Texture* destination, plat::RECT rect, f32* uLeft, f32* vTop, f32* uRight,
                     f32* vBottom)
{
    if (!source || !destination)
        return -1;
    const D3DSURFACE_DESC desc = LevelDesc(destination);
    const f32 w = static_cast<f32>(desc.Width), h = static_cast<f32>(desc.Height);
    *uLeft = 0.0f - (static_cast<f32>(rect.left) / w) / 2.0f;
    *vTop = 0.0f - (static_cast<f32>(rect.top) / h) / 2.0f;
    *uRight = 1.0f + ((w - static_cast<f32>(rect.right)) / w) / 2.0f;
    *vBottom = 1.0f + ((h - static_cast<f32>(rect.bottom)) / h) / 2.0f;
    return 0;
}
