// Arrow-key navigation of the confirmation prompt and of the script's picture menu.
#include "core/game_state.h"
#include "scenario/bmp_menu.h"
#include "scenario/prompt.h"
#include "tests/scenario/keys_fixture.h"

using namespace plat;

namespace {

class MenuNavigationTest : public scenariotest::KeysTest {};

// The latch keeps a held arrow from moving the cursor again: once the cursor is moved away, it
// stays put until the key is released and the latch drops to 0.
TEST_F(MenuNavigationTest, ConfirmPromptNavigationOncePerPress)
{
    u32 latch = 0;
    state->mouseX = 295;
    state->mouseY = 295;
    Hold({VK_RIGHT});
    NavigateConfirmPrompt(*state, &latch);
    EXPECT_EQ(Cursor().x, 465);
    PutCursor(0, 0);
    NavigateConfirmPrompt(*state, &latch);
    EXPECT_EQ(Cursor().x, 0);  // still held
    Hold({});
    NavigateConfirmPrompt(*state, &latch);
    EXPECT_EQ(latch, 0u);
}

TEST_F(MenuNavigationTest, BmpMenuNavigatesOnlyItemsWithImages)
{
    // The pointer is only checked against null, never dereferenced, and it is cleared at the end
    // so teardown does not see it.
    auto* image = reinterpret_cast<SpriteObject*>(state);  // only tested for presence
    state->bmpImages[2] = image;
    // Item 1 has no image and item 2's slot 12 is out of range, so the left arrow from x 700 lands
    // on item 0 at 105, 105.
    g_GameState.bmpHoverItems[0] = {2, 100.5f, 100.0f, 50.0f, 40.0f, 0, 0, 0, 0};
    g_GameState.bmpHoverItems[1] = {3, 400.0f, 100.0f, 50.0f, 40.0f, 0, 0, 0, 0};   // no image
    g_GameState.bmpHoverItems[2] = {12, 600.0f, 100.0f, 50.0f, 40.0f, 0, 0, 0, 0};  // bad slot
    u32 latch = 0;
    state->mouseX = 700;
    state->mouseY = 500;
    Hold({VK_LEFT});
    NavigateBmpMenu(*state, &latch);
    EXPECT_EQ(Cursor().x, 105);
    EXPECT_EQ(Cursor().y, 105);
    state->bmpImages[2] = nullptr;
}

}  // namespace
