/*
 * Helpers the menu screens call on entry or every frame. Sounds play under the sound-effect
 * setting. Sheet cells and the dark overlay are placed by mapping layout units to back-buffer
 * pixels. The current frame is copied into a sprite to sit behind a screen. A pending title or
 * quit question is turned into its prompt.
 */
#include "screens/screen_common.h"

#include "core/graphics.h"
#include "core/settings.h"
#include "platform/gfx/d3d_constants.h"
#include "render/device_states.h"
#include "render/layout.h"
#include "render/sprite.h"
#include "scenario/message.h"
#include "scenario/prompt.h"
#include "scenario/scenario_state.h"
#include "sound/sound_object.h"

void PlayScreenSound(SoundObject* sound)
{
    // The setting must be exactly 1; any other value, like a null sound, plays nothing.
    if (!sound || g_SystemBlock.seOn != 1)
        return;
    // The volume is read from the settings on every play, so a changed volume applies from the
    // next sound.
    SetSoundVolume(sound, VolumeFromSetting(g_SystemBlock.seVolume));
    RestartSound(sound, 0);
}

void DrawSheetCell(SpriteObject* sheet, i32 srcLeft, i32 srcTop, i32 srcRight, i32 srcBottom, f32 left, f32 top,
                   f32 right, f32 bottom)
{
    if (!sheet)
        return;
    sheet->srcRect = {srcLeft, srcTop, srcRight, srcBottom};
    DrawSprite(sheet, LayoutToScreenXf(left), LayoutToScreenY(top), LayoutToScreenXf(right), LayoutToScreenY(bottom));
}

SpriteObject* CaptureScreen(ScenarioState& state)
{
    DrawMessageText(state);
    SpriteObject* capture = nullptr;
    // DrawMessageText has already run by here, so the text is drawn even when no copy is made.
    if (!g_Device)
        return nullptr;
    // Multisampling is put back to whatever value it had once the copy is done.
    const u32 multisample = GetDeviceRenderState(D3DRS_MULTISAMPLEANTIALIAS);
    SetDeviceRenderState(D3DRS_MULTISAMPLEANTIALIAS, 0);
    plat::Surface* target = nullptr;
    // When the render target can't be had, capture stays null.
    if (SUCCEEDED(g_Device->GetRenderTarget(0, &target))) {
        CreateSpriteFromSurface(&capture, target);
        target->Release();
    }
    SetDeviceRenderState(D3DRS_MULTISAMPLEANTIALIAS, multisample);
    return capture;
}

SpriteObject* CreateDarkOverlay()
{
    SpriteObject* overlay = nullptr;
    // Colour 0 makes the sprite black, so its alpha alone decides how dark it makes the screen.
    if (CreateBlankSprite(&overlay, 32, 32, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0))
        overlay->color = 0;
    return overlay;
}

void DrawOverlay(SpriteObject* overlay, f32 alpha)
{
    if (!overlay)
        return;
    overlay->alpha = alpha;
    DrawSprite(overlay, LayoutToScreenXf(-10.0f), LayoutToScreenY(-10.0f), LayoutToScreenXf(810.0f),
               LayoutToScreenY(610.0f));
}

void SetPointSampling()
{
    SetDeviceSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    SetDeviceSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
}

bool ServePromptRequests(ScenarioState& state)
{
    if (!state.titlePromptRequest && !state.quitPromptRequest)
        return false;
    // When both requests are pending the title question wins and the quit request is dropped with
    // it.
    const int kind = state.titlePromptRequest ? PROMPT_TITLE : PROMPT_QUIT;
    state.titlePromptRequest = 0;
    state.quitPromptRequest = 0;
    ConfirmPrompt(state, kind);
    return true;
}

void DrawCursor(ScenarioState& state, f32 alpha)
{
    if (SpriteObject* cursor = state.cursorSprite) {
        cursor->alpha = alpha;
        DrawSpriteRotated(cursor, static_cast<f32>(state.mouseX), static_cast<f32>(state.mouseY));
    }
}

bool InsideLayout(i32 x, i32 y, f32 left, f32 top, f32 right, f32 bottom)
{
    const f32 fx = static_cast<f32>(x), fy = static_cast<f32>(y);
    return fx > LayoutToScreenXf(left) && fx < LayoutToScreenXf(right) && fy > LayoutToScreenY(top) &&
           fy < LayoutToScreenY(bottom);
}
