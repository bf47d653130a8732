// The adventure screen's shortcut keys with their latch, and its choice-row navigation.
#include "scenario/adventure_keys.h"

#include "core/frame_clock.h"
#include "core/input.h"
#include "core/screen_mode.h"
#include "tests/scenario/keys_fixture.h"

using namespace plat;

namespace {

// Adds nothing to scenariotest::KeysTest; every test below drives its state, Hold, Cursor and
// sys() helpers.
class AdventureKeysTest : public scenariotest::KeysTest {};

TEST_F(AdventureKeysTest, ShortcutKeysSetTheirRequestsOncePerPress)
{
    // Each key is paired with the request field it must set, through a pointer to member, so one
    // loop checks them all; F5 and Page Up both set backlogRequest.
    struct Case {
        int key;
        i32 ScenarioState::*field;
    } cases[] = {
        {VK_ESCAPE, &ScenarioState::systemMenuRequest},
        {VK_F3, &ScenarioState::skipMode},
        {VK_F4, &ScenarioState::autoMode},
        {VK_F5, &ScenarioState::backlogRequest},
        {VK_PRIOR, &ScenarioState::backlogRequest},
        {VK_F6, &ScenarioState::shortcutRequest},
    };
    for (const Case& c : cases) {
        *state = {};
        u32 latch = 0;
        Hold({c.key});
        PollShortcutKeys(*state, &latch);
        EXPECT_EQ(state->*c.field, 1) << c.key;
        EXPECT_EQ(latch, 1u);
        state->*c.field = 0;
        // The field is cleared by hand and the key is still held, so it stays 0 only because the
        // latch is set; releasing every key below returns the latch to 0.
        PollShortcutKeys(*state, &latch);  // held: the latch holds
        EXPECT_EQ(state->*c.field, 0) << c.key;
        Hold({});
        PollShortcutKeys(*state, &latch);
        EXPECT_EQ(latch, 0u);
    }
}

TEST_F(AdventureKeysTest, EscapeWarpsTheCursorToTheSystemMenu)
{
    u32 latch = 0;
    Hold({VK_ESCAPE});
    PollShortcutKeys(*state, &latch);
    // The Escape press alone moves the cursor to (495, 20).
    EXPECT_EQ(Cursor().x, 495);
    EXPECT_EQ(Cursor().y, 20);
}

TEST_F(AdventureKeysTest, PendingRequestBlocksShortcutsButCtrlStillFastForwards)
{
    u32 latch = 0;
    // A pending backlog request makes F3 do nothing, yet Ctrl still sets g_FastForward.
    state->backlogRequest = 1;
    Hold({VK_F3});
    PollShortcutKeys(*state, &latch);
    EXPECT_EQ(state->skipMode, 0);
    Hold({VK_CONTROL});
    PollShortcutKeys(*state, &latch);
    EXPECT_EQ(g_FastForward, 1u);
}

TEST_F(AdventureKeysTest, CtrlAdvancesCompleteTextEveryFrameOutsideChoices)
{
    u32 latch = 0;
    Hold({VK_LCONTROL});
    state->revealProgress = REVEAL_COMPLETE;
    // With the text complete, Ctrl sets advanceRequest on every poll and never sets the latch, so
    // holding it keeps advancing.
    for (int frame = 0; frame < 2; ++frame) {
        state->advanceRequest = 0;
        PollShortcutKeys(*state, &latch);
        EXPECT_EQ(state->advanceRequest, 1);
        EXPECT_EQ(latch, 0u);
    }
    state->advanceRequest = 0;
    state->choiceCount = 2;
    // Cleared because the Ctrl polls above set it; with two choices shown neither the advance nor
    // fast-forward happens.
    g_FastForward = 0;
    PollShortcutKeys(*state, &latch);
    EXPECT_EQ(state->advanceRequest, 0);
    EXPECT_EQ(g_FastForward, 0u);
}

TEST_F(AdventureKeysTest, WheelAwayFromUserOpensTheBacklog)
{
    u32 latch = 0;
    // A wheel value of 1 opens the backlog and is consumed back to 0.
    state->wheel = 1;
    PollShortcutKeys(*state, &latch);
    EXPECT_EQ(state->backlogRequest, 1);
    EXPECT_EQ(state->wheel, 0);
}

TEST_F(AdventureKeysTest, NoKeyActsWithoutFocus)
{
    // Without focus, F3 and Alt+Enter are both ignored, so the screen mode stays windowed.
    sys().focused = false;
    u32 latch = 0;
    Hold({VK_F3, VK_MENU, VK_RETURN});
    PollShortcutKeys(*state, &latch);
    PollScreenModeKeys(&latch);
    EXPECT_EQ(state->skipMode, 0);
    EXPECT_EQ(g_ScreenMode, SCREEN_MODE_WINDOW);
}

TEST_F(AdventureKeysTest, ChoiceRowsMoveOneRowPerArrow)
{
    u32 latch = 0;
    state->choiceCount = 3;  // rows at 150, 210 and 270
    // The cursor sits 22 below a row's top: 232 is on row 210, Down lands on 270 + 22 = 292, and
    // Up from there lands on 150 + 22 = 172.
    state->mouseY = 210 + 22;
    Hold({VK_DOWN});
    NavigateAdventureScreen(*state, &latch, 0);
    EXPECT_EQ(Cursor().x, 185);
    EXPECT_EQ(Cursor().y, 262 - 90 + 120);
    // The arrow is still held, so the latch is reset by hand to let the next arrow count as a new
    // press.
    latch = 0;
    Hold({VK_UP});
    NavigateAdventureScreen(*state, &latch, 0);
    EXPECT_EQ(Cursor().y, 262 - 90);
    latch = 0;
    state->mouseY = 150 + 22;  // Up on the top row stays
    NavigateAdventureScreen(*state, &latch, 0);
    EXPECT_EQ(Cursor().y, 262 - 90);
}

}  // namespace
