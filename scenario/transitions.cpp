/*
 * Runs blocking screen transitions, each as its own loop of frames until a progress value reaches
 * its end. RunTransitionFrames owns that loop: clock, clear, mouse, screen-mode keys, the caller's
 * draw closure, then present. StepTransition advances a TransitionProgress whose value the closure
 * reads as an alpha, an edge position or a slide offset. The fade and the three-band slide draw
 * with a private colour sprite. The cross-fade, soft wipe, mask wipe and slide read the grabbed
 * screen held in ScenarioState. The mask wipe also renders through the two shared screen work
 * targets and the filter effect, and resets the texture stages it changed when it is done.
 */
#include "scenario/transitions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/frame_clock.h"
#include "core/graphics.h"
#include "core/input.h"
#include "platform/fx/effect.h"
#include "render/effects.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "render/render_targets.h"
#include "render/sprite.h"
#include "scenario/adventure_frame.h"
#include "scenario/adventure_window.h"
#include "scenario/message.h"
#include "scenario/scenario_state.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"

// Indexed by RunWipe's mask argument after clamping to 0..39: the 36 numbered masks first, then
// the four named ones, filling all WIPE_MASKS entries.
const char* const g_WipeMaskNames[WIPE_MASKS] = {
    "00", "01", "02", "03", "04", "05", "06", "07", "08",    "09",           "10",          "11",     "12", "13",
    "14", "15", "16", "17", "18", "19", "20", "21", "22",    "23",           "24",          "25",     "26", "27",
    "28", "29", "30", "31", "32", "33", "34", "35", "Blind", "CharaDisable", "CharaEnable", "Scroll",
};

namespace {

// Float form of ScaleY600, so the soft wipe can compare the scaled 800-unit width with float
// column positions.
f32 IY(i32 v) { return static_cast<f32>(ScaleY600(v)); }

// The fade and the slide frames draw their colour with a blank sprite of their own.
SpriteObject* MakeColourSprite(u32 colour)
{
    SpriteObject* sprite = nullptr;
    // The colour is written only when creation reports success; every caller returns on a null
    // sprite.
    if (CreateBlankSprite(&sprite, 32, 32, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET))
        sprite->color = colour;
    return sprite;
}

// Source-alpha blending (result = src × a + dst × (1 − a)), set again before blended draws because
// the mask wipe turns blending off for its passes.
void EnableBlending()
{
    g_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, plat::TRUE);
    g_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    g_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void DrawCursor(ScenarioState& state)
{
    // Without a cursor sprite nothing is drawn; otherwise the cursor gets a scene of its own at
    // the polled mouse position.
    if (!state.cursorSprite)
        return;
    BeginSceneOnce();
    DrawSpriteRotated(state.cursorSprite, static_cast<f32>(state.mouseX), static_cast<f32>(state.mouseY));
    EndSceneOnce();
}

// The letterbox bars in black, inside an open scene.
void DrawBars(ScenarioState& state)
{
    SpriteObject* colour = state.colorSprite;
    if (!colour)
        return;
    // Overwrites the shared colour sprite's colour, so a later user of state.colorSprite must set
    // its own; the bars cover layout rows 0 to 50 and 500 to 600.
    colour->color = 0xFF000000;
    DrawSprite(colour, X(0), Y(0), X(800), Y(50));
    DrawSprite(colour, X(0), Y(500), X(800), Y(600));
}

// The system buttons, the message text and the cursor over a transition.
void DrawWindowAndText(ScenarioState& state)
{
    // Drawn above every frame of the cross-fade and the soft wipe, and of the mask wipe with
    // keepWindow 1.
    DrawAdventureWindow(state, 0);
    DrawMessageText(state);
    EndSceneOnce();  // the text leaves its scene open
    DrawCursor(state);
}

f32 CheckedRate(f32 rate)
{
    // Example: rate 0.05 becomes 0.1, so a fade moving rate / 10 a second takes 10 / 0.1 = 100
    // seconds.
    return rate >= MIN_TRANSITION_RATE ? rate : MIN_TRANSITION_RATE;  // NaN too
}

}  // namespace

// Exact comparison: the speed-up needs the left button alone, not with another button, and only
// after the transition has seen the buttons released.
bool TransitionSpeedUp(const TransitionProgress& t, i32 buttons) { return t.released && buttons == MOUSE_LEFT; }

bool StepTransition(TransitionProgress& t, f32 dt, i32 buttons)
{
    // Example: a fade-in at rate 1 has perSecond −0.1 and heldFactor 100, so holding the left
    // button moves it −10 a second and it ends in about a tenth of a second.
    const f32 factor = TransitionSpeedUp(t, buttons) ? t.heldFactor : 1.0f;
    t.value += t.perSecond * dt * factor;
    // The sign of perSecond picks the direction of the test; an overshoot is cut back to end, so
    // the last value drawn is exactly end.
    const bool reached = t.perSecond < 0.0f ? t.value <= t.end : t.value >= t.end;
    if (reached)
        t.value = t.end;
    return reached;
}

void RunTransitionFrames(ScenarioState& state, TransitionProgress& t, const std::function<void()>& draw,
                         bool clearStateButtons)
{
    // Starts from the state's buttons, so a button held as the transition begins must be let go:
    // released needs two readings in a row with no button down, this starting value counting as
    // the first.
    i32 buttons = state.buttons;
    u32 latch = 0;
    bool finished = false;
    // The draw reads t before it is stepped, so the first frame shows the start value. Because
    // finished is tested only after a present, the frame showing end is presented before the loop
    // returns. A failed present returns at once.
    for (;;) {
        TickFrameClock();
        ClearTargets(CLEAR_TARGET | CLEAR_DEPTH);
        const i32 previous = buttons;
        buttons = PollMouse(&state.mouseX, &state.mouseY, &state.wheel);
        if (buttons == 0 && previous == 0)
            t.released = true;
        // Zeroed every frame after polling, so code reading the state's buttons inside draw sees
        // no click.
        if (clearStateButtons)
            state.buttons = state.prevButtons = 0;
        PollScreenModeKeys(&latch);
        draw();
        if (PresentFrame() < 0 || finished)
            return;
        // Uses the delta of the clock ticked at the top of this pass.
        finished = StepTransition(t, GetFrameDelta(), buttons);
    }
}

void RunFade(ScenarioState& state, f32 rate, int fadeOut, u32 color, int keepWindow)
{
    SpriteObject* fade = MakeColourSprite(color);
    if (!fade)
        return;
    rate = CheckedRate(rate);
    // Fade-out raises alpha from 0 to 1, and a held button speeds it tenfold; fade-in lowers it
    // from 1 to 0 with a hundredfold speed-up. Either way |perSecond| is rate / 10, so rate 2
    // lasts 5 seconds.
    TransitionProgress t = fadeOut ? TransitionProgress{0.0f, 1.0f, rate / 10.0f, 10.0f}
                                   : TransitionProgress{1.0f, 0.0f, -rate / 10.0f, 100.0f};
    ResetFrameClock();
    RunTransitionFrames(state, t, [&] {
        DrawAdventureFrame(state);
        // keepWindow 0 puts the window and cursor under the colour; 1 puts the letterbox bars,
        // then the window and cursor, over it; any other value draws neither.
        if (keepWindow == 0) {
            DrawAdventureWindow(state, 0);
            DrawCursor(state);
        }
        EnableBlending();
        BeginSceneOnce();
        fade->alpha = std::clamp(t.value, 0.0f, 1.0f);
        // The quad reaches past every edge of the 800 by 600 layout.
        DrawSprite(fade, X(0) - 10.0f, Y(0) - 10.0f, X(810), Y(610));
        if (keepWindow == 1)
            DrawBars(state);
        EndSceneOnce();
        if (keepWindow == 1) {
            DrawAdventureWindow(state, 0);
            DrawCursor(state);
        }
    });
    // The private sprite is released once the loop ends, whether it finished or a present failed.
    ReleaseSlot(fade);
    ResetFrameClock();
    // Only with keepWindow 0, where the window was drawn under the colour, is the window sprite
    // left fully transparent.
    if (keepWindow == 0 && state.windowSprite)
        state.windowSprite->alpha = 0.0f;
}

void RunCrossFade(ScenarioState& state, f32 rate)
{
    SpriteObject* grabbed = state.grabbedScreen;
    if (!grabbed)
        return;
    // The grabbed screen's alpha runs from 1 to 0 over the live frame, so the old picture
    // dissolves into the new one; a held button speeds it a hundredfold.
    TransitionProgress t{1.0f, 0.0f, -CheckedRate(rate) / 10.0f, 100.0f};
    ResetFrameClock();
    TickFrameClock();
    RunTransitionFrames(state, t, [&] {
        DrawAdventureFrame(state);
        EnableBlending();
        BeginSceneOnce();
        grabbed->alpha = std::clamp(t.value, 0.0f, 1.0f);
        // The source width is ScaleY600(800), derived from the height factor, not the back-buffer
        // width.
        grabbed->srcRect = {0, 0, ScaleY600(800), ScaleY600(600)};
        // The half-pixel offsets line texels up with pixels in Direct3D 9's pre-transformed
        // drawing.
        DrawSprite(grabbed, X(0) - 0.5f, Y(0) - 0.5f, X(800) - 0.5f, Y(600) - 0.5f);
        EndSceneOnce();
        DrawWindowAndText(state);
    });
    ResetFrameClock();
    TickFrameClock();
}

// Opacity ramps down to the left over 40 pixels: a column d pixels left of IY(800) gets edge − d /
// 40, clamped to 0..1. Example: at edge 2, d = 40 is fully opaque, d = 60 gives 0.5, and d = 80 or
// more gives 0. As edge falls, the clear boundary at d = 40 × edge moves right, and at
// SOFT_WIPE_END every column with d ≥ 0 is clear.
f32 SoftWipeColumnAlpha(f32 edge, i32 column)
{
    return std::clamp(edge - (IY(800) - static_cast<f32>(column)) / 40.0f, 0.0f, 1.0f);
}

void RunSoftWipe(ScenarioState& state, f32 rate)
{
    SpriteObject* grabbed = state.grabbedScreen;
    if (!grabbed)
        return;
    // Reset to white, so only the per-column alpha varies.
    grabbed->color = 0xFFFFFFFF;
    // The edge starts at Y(25) and falls Y(rate) a second to −0.1, lasting (Y(25) + 0.1) / Y(rate)
    // seconds, hundredfold faster while held.
    TransitionProgress t{Y(25), SOFT_WIPE_END, -Y(CheckedRate(rate)), 100.0f};
    ResetFrameClock();
    TickFrameClock();
    RunTransitionFrames(state, t, [&] {
        DrawAdventureFrame(state);
        EnableBlending();
        BeginSceneOnce();
        const i32 right = LayoutToScreenX(800);
        // One sprite draw per screen column, each a one-pixel-wide strip of the grabbed screen
        // with its own alpha.
        for (i32 x = LayoutToScreenX(0); x < right; ++x) {
            grabbed->alpha = SoftWipeColumnAlpha(t.value, x);
            grabbed->srcRect = {x, 0, x + 1, ScaleY600(600)};
            const f32 fx = static_cast<f32>(x);
            DrawSprite(grabbed, fx - 0.5f, -0.5f, fx + 0.5f, Y(600) - 0.5f);
        }
        EndSceneOnce();
        DrawWindowAndText(state);
    });
    ResetFrameClock();
    TickFrameClock();
}

namespace {

// Pre-transformed vertex matching WIPE_FVF: x, y, z and rhw, a diffuse colour, and one texture
// coordinate pair. The static assert keeps its 28 bytes equal to the stride DrawQuad passes.
struct WipeVertex {
    f32 x, y, z, rhw;
    D3DCOLOR diffuse;
    f32 u, v;
};
static_assert(sizeof(WipeVertex) == 28);
constexpr u32 WIPE_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct WipeQuad {
    WipeVertex v[4];
};

// Corners in triangle-fan order (top left, top right, bottom right, bottom left), all white,
// mapping the whole texture.
WipeQuad MakeQuad(f32 left, f32 top, f32 right, f32 bottom)
{
    return {{{left, top, 0, 1, 0xFFFFFFFF, 0, 0},
             {right, top, 0, 1, 0xFFFFFFFF, 1, 0},
             {right, bottom, 0, 1, 0xFFFFFFFF, 1, 1},
             {left, bottom, 0, 1, 0xFFFFFFFF, 0, 1}}};
}

void DrawQuad(const WipeQuad& quad) { g_Device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad.v, sizeof(WipeVertex)); }

// Fixed-function drawing from user memory: no shaders, no bound vertex or index buffer, and the
// quad's FVF.
void UnbindForQuads()
{
    g_Device->SetVertexShader(nullptr);
    g_Device->SetPixelShader(nullptr);
    g_Device->SetStreamSource(0, nullptr, 0, 0);
    g_Device->SetIndices(nullptr);
    g_Device->SetFVF(WIPE_FVF);
}

// Both stages filter linearly, clamp, and read coordinate set 0. Stage 0 multiplies its texture by
// the vertex colour, and stage 1 multiplies its texture into that. A quad therefore shows texture
// 0 × texture 1 × white, in colour and in alpha.
void SetWipeStages()
{
    for (u32 stage = 0; stage < 2; ++stage) {
        g_Device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        g_Device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        g_Device->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        g_Device->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        g_Device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
        g_Device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        g_Device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
        g_Device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        g_Device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        const u32 second = stage == 0 ? D3DTA_DIFFUSE : D3DTA_CURRENT;
        g_Device->SetTextureStageState(stage, D3DTSS_COLORARG2, second);
        g_Device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, second);
    }
    UnbindForQuads();
}

// One pass of the filter effect's "Technique2" over the mask quad.
void RunWipePass(plat::Effect* effect, u32 pass, plat::Texture* source, f32 alpha, bool setAlpha, const WipeQuad& quad)
{
    // Alpha is set only when asked. Afterwards the technique and shaders are cleared, so later
    // fixed-function draws are not shaded by the effect.
    BeginSceneOnce();
    effect->SetTechnique("Technique2");
    effect->SetTexture("DecaleMap", source);
    if (setAlpha)
        effect->SetFloat("Alpha", alpha);
    effect->Begin(nullptr, 0);
    effect->Pass(pass);
    DrawQuad(quad);
    effect->End();
    effect->SetTechnique(nullptr);
    g_Device->SetVertexShader(nullptr);
    g_Device->SetPixelShader(nullptr);
    EndSceneOnce();
}

// Copies the grabbed screen into the old-picture target.
void CopyGrabbedScreen(plat::Texture* grabbed, plat::Texture* old, const WipeQuad& screenQuad)
{
    // Leaves the old picture holding the grabbed screen, drawn through stage 0 alone into a target
    // cleared to transparent black, then restores the caller's render target.
    EnableBlending();
    plat::Surface* saved = nullptr;
    plat::Surface* target = nullptr;
    g_Device->GetRenderTarget(0, &saved);
    old->GetSurfaceLevel(0, &target);
    g_Device->SetRenderTarget(0, target);
    g_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    UnbindForQuads();
    g_Device->SetTexture(0, grabbed);
    g_Device->SetTexture(1, nullptr);
    BeginSceneOnce();
    DrawQuad(screenQuad);
    EndSceneOnce();
    g_Device->SetRenderTarget(0, saved);
    // The surfaces from GetRenderTarget and GetSurfaceLevel each carry a reference, released here
    // once the render target is restored.
    plat::SafeRelease(target);
    plat::SafeRelease(saved);
}

}  // namespace

void RunWipe(ScenarioState& state, f32 rate, int mask, int keepWindow)
{
    SpriteObject* grabbed = state.grabbedScreen;
    // Nothing runs without the grabbed texture and both work textures and surfaces.
    if (!grabbed || !grabbed->texture || !g_ScreenWorkTexture1 || !g_ScreenWorkTexture2 || !g_ScreenWorkSurface1 ||
        !g_ScreenWorkSurface2)
        return;
    const u32 w = g_PresentParams.BackBufferWidth, h = g_PresentParams.BackBufferHeight;
    // Height of a 4:3 picture at the back-buffer width; for example, a 1280-wide buffer gives 1280
    // × 600 / 800 = 960 rows.
    const u32 oldHeight = w * 600 / 800;
    plat::Texture* old = nullptr;
    if (FAILED(g_Device->CreateTexture(w, oldHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &old)))
        return;
    // Progress runs from 0 to 1 in 10 / rate seconds, a hundredfold faster while the left button
    // is held.
    TransitionProgress t{0.0f, 1.0f, CheckedRate(rate) / 10.0f, 100.0f};
    const f32 fw = static_cast<f32>(w);
    // The mask and composite quads stop at that 4:3 height, while the copy quad covers the full
    // back-buffer height.
    const WipeQuad maskQuad = MakeQuad(-0.5f, Y(0) - 0.5f, fw - 0.5f, static_cast<f32>(oldHeight) - 0.5f);
    const WipeQuad screenQuad = MakeQuad(-0.5f, Y(0) - 0.5f, fw - 0.5f, static_cast<f32>(h) - 0.5f);

    char path[32];
    // Out-of-range masks clamp to the first or last name; the longest path,
    // "Wipe\CharaDisable.bmp", fits the 32-byte buffer.
    std::snprintf(path, sizeof path, "Wipe\\%s.bmp", g_WipeMaskNames[std::clamp(mask, 0, WIPE_MASKS - 1)]);
    plat::ImageInfo info{};
    // A mask that fails to load leaves maskTexture null, and the first pass is then skipped on
    // every frame.
    plat::Texture* maskTexture = LoadTexture(path, D3DFMT_UNKNOWN, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, &info);
    // Copied once, before any frame is drawn.
    CopyGrabbedScreen(grabbed->texture, old, screenQuad);
    ResetFrameClock();
    TickFrameClock();

    RunTransitionFrames(
        state, t,
        [&] {
            DrawAdventureFrame(state);
            u32 addressing[3];
            // Paired with the call with 1 after the composite, both using one addressing buffer,
            // around the state changes this frame makes.
            SaveRestoreSamplerAddress(0, addressing);
            SetSpriteStates();
            SetWipeStages();
            plat::Effect* effect = g_FilterEffect;
            // Looked up every frame. Without the effect or its technique, work texture 2 stays
            // cleared, the composite has zero alpha, and only the live frame shows.
            const bool technique = effect && effect->GetTechniqueByName("Technique2");
            plat::Surface* saved = nullptr;
            g_Device->GetRenderTarget(0, &saved);

            g_Device->SetRenderTarget(0, g_ScreenWorkSurface1);
            // Blending is off so each pass overwrites its target instead of mixing with it.
            g_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, plat::FALSE);
            if (maskTexture) {
                g_Device->SetTexture(0, maskTexture);
                if (technique)
                    RunWipePass(effect, 6, maskTexture, std::max(1.01f - 2.0f * t.value, -0.99f), true, maskQuad);
                g_Device->SetTexture(0, nullptr);
            }
            g_Device->SetRenderTarget(0, g_ScreenWorkSurface2);
            // Cleared every frame, so pass 5 writes into an empty target.
            g_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
            g_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, plat::FALSE);
            if (technique)
                RunWipePass(effect, 5, g_ScreenWorkTexture1, 0.0f, false, maskQuad);
            g_Device->SetRenderTarget(0, saved);
            plat::SafeRelease(saved);

            // Composite: work texture 2 × the old picture through the wipe stages, blended over
            // the live frame.
            g_Device->SetTexture(0, g_ScreenWorkTexture2);
            g_Device->SetTexture(1, old);
            EnableBlending();
            BeginSceneOnce();
            DrawQuad(maskQuad);
            EndSceneOnce();
            SaveRestoreSamplerAddress(1, addressing);
            // Only keepWindow 1 brings back the bars, window, text and cursor; other values show
            // the wipe alone.
            if (keepWindow == 1) {
                BeginSceneOnce();
                DrawBars(state);
                EndSceneOnce();
                DrawWindowAndText(state);
            }
        },
        true);

    // Unbinds stages 0 to 2 and disables stages 1 and 2, so later drawing uses stage 0 only.
    for (u32 stage = 0; stage < 3; ++stage)
        g_Device->SetTexture(stage, nullptr);
    for (u32 stage = 1; stage < 3; ++stage) {
        g_Device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        g_Device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    plat::SafeRelease(old);
    plat::SafeRelease(maskTexture);
    ResetFrameClock();
    TickFrameClock();
}

void RunFade3(ScenarioState& state, f32 rate, u32 color, int liveScene)
{
    SpriteObject* fill = MakeColourSprite(color);
    SpriteObject* grabbed = state.grabbedScreen;
    // The fill sprite is released when only the grabbed screen is missing.
    if (!fill || !grabbed) {
        ReleaseSlot(fill);
        return;
    }
    grabbed->color = 0xFFFFFFFF;
    // Runs from 0 to SLIDE_END at rate / 10 a second, which is 11 / rate seconds.
    TransitionProgress t{0.0f, SLIDE_END, CheckedRate(rate) / 10.0f, 100.0f};
    ResetFrameClock();
    RunTransitionFrames(state, t, [&] {
        // liveScene 1 shows the live frame under the bands, and 0 paints the opaque colour and
        // bars instead; any other value leaves only the cleared target.
        if (liveScene == 1)
            DrawAdventureFrame(state);
        // Only depth is cleared, keeping the live frame's colour.
        ClearTargets(CLEAR_DEPTH);
        BeginSceneOnce();
        if (liveScene == 0) {
            EnableBlending();
            fill->alpha = 1.0f;
            DrawSprite(fill, X(0) - 10.0f, Y(0) - 10.0f, X(810), Y(610));
            DrawBars(state);
        }
        // Squared, so the bands start slowly and speed up: at t = 0.5 they have moved a quarter of
        // X(800), at t = 1 all of it, and the extra 0.1 carries them further.
        const f32 push = t.value * t.value;
        const struct {
            i32 top, bottom;
            f32 shift;
        } bands[3] = {{0, 200, X(-800) * push}, {200, 400, X(800) * push}, {400, 600, X(-800) * push}};
        for (const auto& band : bands) {
            grabbed->srcRect = {0, ScaleY600(band.top), ScaleY600(800), ScaleY600(band.bottom)};
            const f32 top = Y(static_cast<f32>(band.top)), bottom = Y(static_cast<f32>(band.bottom));
            DrawSprite(grabbed, band.shift - 0.5f, top - 0.5f, band.shift + X(800) - 0.5f, bottom - 0.5f);
        }
        EndSceneOnce();
        // Only the window is drawn over the slide, without message text or cursor.
        DrawAdventureWindow(state, 0);
    });
    ReleaseSlot(fill);
    ResetFrameClock();
}
