// The picture-menu records: images, items, hover items and their jump labels in the
// GameState, the loaded images in the ScenarioState.
#include "scenario/bmp_menu.h"

#include <strings.h>

#include <cstring>

#include "core/game_state.h"
#include "platform/win/win_types.h"
#include "render/cursor_navigation.h"
#include "render/sprite.h"
#include "scenario/scenario_state.h"

namespace {

// Bytes cleared from a hover item's jump label when its image slot is reloaded.
constexpr size_t LABEL_CLEAR_BYTES = 60;
constexpr size_t STORED_NAME_BYTES = 62;

void StoreName(char (&field)[GAME_NAME_SIZE], const char* name)
{
    std::memset(field, 0, sizeof field);
    // The field is zeroed first, then at most 62 bytes of the name are copied without its
    // terminator, so a shorter name ends at the zero fill.
    std::memcpy(field, name, strnlen(name, STORED_NAME_BYTES));
}

}  // namespace

void LoadBmpImage(ScenarioState& state, int slot, const char* name)
{
    if (slot < 0 || slot >= BMP_IMAGE_SLOTS)
        return;
    GameState& game = g_GameState;
    // Items and hover items showing this slot are detached before the image is freed, and a
    // detached hover item also loses its jump label.
    for (int i = 0; i < BMP_MENU_ITEMS; ++i) {
        if (game.bmpItems[i].image == slot)
            game.bmpItems[i].image = -1;
        if (game.bmpHoverItems[i].image == slot) {
            game.bmpHoverItems[i].image = -1;
            std::memset(game.bmpJumpLabel[i], 0, LABEL_CLEAR_BYTES);
        }
    }
    ReleaseSlot(state.bmpImages[slot]);
    // An empty name, or one starting with NULL in any case, only frees the slot; the name is
    // recorded either way.
    if (name[0] != '\0' && strncasecmp(name, "NULL", 4) != 0)
        LoadSprite(&state.bmpImages[slot], name);
    StoreName(game.bmpImageFile[slot], name);
}

void SetBmpItem(ScenarioState&, int item, const BmpMenuItem& value, bool hover)
{
    if (item < 0 || item >= BMP_MENU_ITEMS)
        return;
    (hover ? g_GameState.bmpHoverItems : g_GameState.bmpItems)[item] = value;
}

void SetBmpJump(ScenarioState&, int item, const char* label, bool noSound)
{
    if (item < 0 || item >= BMP_MENU_ITEMS)
        return;
    StoreName(g_GameState.bmpJumpLabel[item], label);
    g_GameState.bmpNoSound[item] = noSound ? 1 : 0;
}

void SetBmpRightClickJump(ScenarioState&, const char* label) { StoreName(g_GameState.bmpRightClickLabel, label); }

void StopAtBmpMenu(ScenarioState& state)
{
    // With bmpMenuMode 1, DrawAdventureWindow and UpdateAdventureInput stand aside; the 100 glyph
    // slots are moved off screen and the bar hidden.
    g_GameState.bmpMenuMode = 1;
    for (int g = 0; g < 100; ++g)
        if (state.glyphs[g])
            state.glyphs[g]->posX = GLYPH_OFF_SCREEN;
    if (state.windowSprite)
        state.windowSprite->alpha = 0.0f;
}

void NavigateBmpMenu(ScenarioState& state, u32* latch)
{
    plat::RECT rects[BMP_MENU_ITEMS];
    int count = 0;
    for (const BmpMenuItem& item : g_GameState.bmpHoverItems) {
        // Hover items with a slot out of range or an unloaded image are not navigation targets.
        if (item.image < 0 || item.image >= BMP_IMAGE_SLOTS || !state.bmpImages[item.image])
            continue;
        const i32 x = static_cast<i32>(item.x), y = static_cast<i32>(item.y);
        // The position is truncated first and the size added in floats: x 10.7 with width 20.6
        // gives 10 to 30.
        rects[count++] = {x, y, static_cast<i32>(static_cast<f32>(x) + item.width),
                          static_cast<i32>(static_cast<f32>(y) + item.height)};
    }
    NavigateButtons(latch, rects, count, state.mouseX, state.mouseY);
}
