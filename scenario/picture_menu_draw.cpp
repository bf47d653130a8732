// The picture menu inside the adventure frame: items, hover items with their sound, and the
// clicks that jump.
#include <algorithm>
#include <cstring>

#include "core/frame_clock.h"
#include "core/input.h"
#include "core/settings.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "render/sprite.h"
#include "scenario/adventure_frame.h"
#include "scenario/scenario_state.h"
#include "scenario/script_runner.h"
#include "sound/sound_object.h"

namespace {

constexpr size_t JUMP_LABEL_CLEARED = 60;  // an item jumps once

// 1 while the pointer stays over hover items after the hover sound was played.
i32 g_BmpHoverSoundPlayed = 0;

// An image index outside the slots gives null, so that item is neither drawn nor tested against
// the pointer.
SpriteObject* ItemImage(ScenarioState& state, const BmpMenuItem& item)
{
    if (item.image < 0 || item.image >= BMP_IMAGE_SLOTS)
        return nullptr;
    return state.bmpImages[item.image];
}

void DrawItem(SpriteObject* image, const BmpMenuItem& item)
{
    image->srcRect = {item.srcLeft, item.srcTop, item.srcLeft + item.srcWidth, item.srcTop + item.srcHeight};
    DrawSprite(image, LayoutToScreenXf(item.x), LayoutToScreenY(item.y), LayoutToScreenXf(item.x + item.width),
               LayoutToScreenY(item.y + item.height));
}

// The item's layout rectangle is converted to back-buffer pixels and compared with the pointer,
// edges included.
bool PointerOver(const ScenarioState& state, const BmpMenuItem& item)
{
    const f32 x = static_cast<f32>(state.mouseX), y = static_cast<f32>(state.mouseY);
    return LayoutToScreenXf(item.x) <= x && x <= LayoutToScreenXf(item.x + item.width) &&
           LayoutToScreenY(item.y) <= y && y <= LayoutToScreenY(item.y + item.height);
}

void PlayMenuSound(SoundObject* sound)
{
    // The volume is set even while sound effects are off. The sound restarts only when seOn is 1.
    SetSoundVolume(sound, VolumeFromSetting(g_SystemBlock.seVolume));
    if (g_SystemBlock.seOn == 1)
        RestartSound(sound, 0);
}

void Jump(ScenarioState& state, char* label)
{
    JumpToLabel(state, label);
    // Requests that the story advance after the jump. The label is then zeroed, so the item does
    // not jump again.
    state.advanceRequest = 1;
    std::memset(label, 0, JUMP_LABEL_CLEARED);
}

}  // namespace

void DrawBmpMenu(ScenarioState& state)
{
    GameState& game = g_GameState;
    BeginSceneOnce();
    for (const BmpMenuItem& item : game.bmpItems)
        if (SpriteObject* image = ItemImage(state, item))
            DrawItem(image, item);

    // A click counts only on the frame the left button goes down with no button held the frame
    // before.
    const bool leftClick = state.buttons == MOUSE_LEFT && state.prevButtons == 0;
    i32 hovered = 0;
    for (int i = 0; i < BMP_MENU_ITEMS; ++i) {
        const BmpMenuItem& item = game.bmpHoverItems[i];
        SpriteObject* image = ItemImage(state, item);
        if (!image || !PointerOver(state, item))
            continue;
        // A hover item whose source size is zero is not drawn and does not count as hovered, but
        // the click test below still applies to it.
        if (item.srcHeight > 0 && item.srcWidth > 0) {
            DrawItem(image, item);
            ++hovered;
            // The hover sound plays once when the pointer reaches drawn hover items. It cannot
            // play again until a frame with none hovered resets the flag.
            if (g_BmpHoverSoundPlayed == 0 && game.bmpNoSound[i] == 0 && state.hoverSound) {
                g_BmpHoverSoundPlayed = 1;
                PlayMenuSound(state.hoverSound);
            }
        }
        // Every hover item under the pointer jumps on the same click, in index order.
        if (leftClick) {
            Jump(state, game.bmpJumpLabel[i]);
            if (game.bmpNoSound[i] == 0 && state.clickSound)
                PlayMenuSound(state.clickSound);
        }
    }
    if (hovered == 0)
        g_BmpHoverSoundPlayed = 0;

    // A right-button press jumps to the right-click label only in mode 1, and only when that label
    // is set.
    if (game.bmpMenuMode == 1 && game.bmpRightClickLabel[0] != 0 && state.prevButtons == 0 &&
        state.buttons == MOUSE_RIGHT) {
        Jump(state, game.bmpRightClickLabel);
        if (state.hoverSound)
            PlayMenuSound(state.hoverSound);
    }
    // Mode 2 falls back to 0 on the first frame that has no advance pending.
    if (state.advanceRequest != 1 && game.bmpMenuMode == 2)
        game.bmpMenuMode = 0;
    // In mode 1 the cursor fades in by the frame delta each frame, capped at 1.
    if (game.bmpMenuMode == 1 && state.cursorSprite)
        state.cursorSprite->alpha = std::min(state.cursorSprite->alpha + GetFrameDelta(), 1.0f);
    EndSceneOnce();
}
