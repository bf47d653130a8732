// Mouse polling, the key pollers with their latches, and the arrow-key navigation.
#include "core/input.h"
#include "render/cursor_navigation.h"
#include "scenario/adventure_keys.h"
#include "scenario/bmp_menu.h"
#include "scenario/prompt.h"
#include "screens/backlog.h"
#include "screens/option_screen.h"
#include "screens/save_load.h"

#include <functional>
#include <vector>

#include "core/graphics.h"
#include "render/layout.h"

#include "tests/app/app_fixture.h"

using namespace plat;
using apptest::AppTest;

namespace {

class InputTest : public AppTest {};

TEST_F(InputTest, MouseButtonsFromKeysAndFocus)
{
    InitMouse();
    // Each case holds keys and sets the button bits, then expects PollMouse's button mask with the
    // cursor at (100, 50). Buttons 3 is both bits, and Enter with Escape sets both masks.
    struct Case {
        std::initializer_list<int> keys;
        u32 buttons;
        i32 expected;
    } cases[] = {
        {{}, 0, 0},
        {{}, 1, MOUSE_LEFT},
        {{}, 2, MOUSE_RIGHT},
        {{}, 3, MOUSE_RIGHT},  // the last held wins
        {{VK_RETURN}, 0, MOUSE_LEFT},
        {{VK_RETURN, VK_MENU}, 0, 0},  // Alt+Enter toggles the mode instead
        {{VK_ESCAPE}, 0, MOUSE_RIGHT},
        {{VK_RETURN, VK_ESCAPE}, 0, MOUSE_LEFT | MOUSE_RIGHT},
    };
    for (const Case& c : cases) {
        Hold(c.keys);
        sys().buttons = c.buttons;
        PutCursor(100, 50);
        // Seeded with -1 so the checks below prove PollMouse writes the position in every case.
        i32 x = -1, y = -1, wheel = 0;
        EXPECT_EQ(PollMouse(&x, &y, &wheel), c.expected);
        EXPECT_EQ(x, 100);
        EXPECT_EQ(y, 50);
    }
    ReleaseMouse();
}

TEST_F(InputTest, MouseOutsideOrUnfocusedReadsNoButtonsButKeepsPosition)
{
    InitMouse();
    sys().buttons = 1;
    // x 900 lies outside the window here, so the held button reads as none while the position
    // still comes back.
    PutCursor(900, 50);
    i32 x, y, wheel = 0;
    EXPECT_EQ(PollMouse(&x, &y, &wheel), 0);
    EXPECT_EQ(x, 900);

    PutCursor(10, 10);
    sys().InjectWheel(2);
    // Unfocused, the caller's 5 is cleared to 0 and the 2 injected steps are not added.
    wheel = 5;
    sys().focused = false;
    EXPECT_EQ(PollMouse(&x, &y, &wheel), 0);
    EXPECT_EQ(wheel, 0);
    EXPECT_EQ(x, 10);
    sys().focused = true;
    SetFocus(g_MainWindow);
    // Focused again, 1 plus this poll's 3 gives 4. The 2 steps injected while unfocused are gone
    // rather than giving 6.
    wheel = 1;
    sys().InjectWheel(3);
    PollMouse(&x, &y, &wheel);
    EXPECT_EQ(wheel, 4);  // the steps of this poll are added
    ReleaseMouse();
}

TEST_F(InputTest, WithoutMouseDeviceButtonsComeFromKeyState)
{
    // With the mouse device released, the button bits still come through: bit 2 reads as
    // MOUSE_RIGHT.
    ReleaseMouse();
    sys().buttons = 2;
    PutCursor(5, 5);
    i32 x, y, wheel = 0;
    EXPECT_EQ(PollMouse(&x, &y, &wheel), MOUSE_RIGHT);
}

// A held Alt+Enter toggles on every other call. A call that finds the latch set clears it instead
// of toggling, so the sequence is full, then blocked, then window again.
TEST_F(InputTest, ScreenModeKeysToggleOnceAndBlockOnlyTheNextCall)
{
    u32 latch = 0;
    Hold({VK_MENU, VK_RETURN});
    PollScreenModeKeys(&latch);
    EXPECT_EQ(g_ScreenMode, SCREEN_MODE_FULL);
    EXPECT_EQ(g_SystemBlock.windowMode, 0u);
    EXPECT_EQ(latch, 1u);
    PollScreenModeKeys(&latch);  // blocked
    EXPECT_EQ(g_ScreenMode, SCREEN_MODE_FULL);
    EXPECT_EQ(latch, 0u);
    PollScreenModeKeys(&latch);  // still held: toggles again
    EXPECT_EQ(g_ScreenMode, SCREEN_MODE_WINDOW);

    g_ScreenMode = SCREEN_REQUEST_QUIT;
    latch = 0;
    PollScreenModeKeys(&latch);
    EXPECT_EQ(g_ScreenMode, SCREEN_REQUEST_QUIT);  // a request stays

    latch = 0;
    // Right Control alone sets g_FastForward to 1 through the same poll.
    Hold({VK_RCONTROL});
    PollScreenModeKeys(&latch);
    EXPECT_EQ(g_FastForward, 1u);
}

TEST_F(InputTest, ShortcutKeysSetTheirRequestsOncePerPress)
{
    // Each key is paired, through a pointer to member, with the ScenarioState member it sets. F5
    // and Page Up share backlogRequest.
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
    // Each case starts from a cleared state, because a request already pending blocks the shortcut
    // keys, as a later test shows.
    for (const Case& c : cases) {
        *state = {};
        u32 latch = 0;
        Hold({c.key});
        PollShortcutKeys(*state, &latch);
        EXPECT_EQ(state->*c.field, 1) << c.key;
        EXPECT_EQ(latch, 1u);
        // Zeroed so the second poll shows whether the held key sets it again; the latch keeps it
        // at 0.
        state->*c.field = 0;
        PollShortcutKeys(*state, &latch);  // held: the latch holds
        EXPECT_EQ(state->*c.field, 0) << c.key;
        // A poll with no key held clears the latch.
        Hold({});
        PollShortcutKeys(*state, &latch);
        EXPECT_EQ(latch, 0u);
    }
}

TEST_F(InputTest, EscapeWarpsTheCursorToTheSystemMenu)
{
    u32 latch = 0;
    Hold({VK_ESCAPE});
    PollShortcutKeys(*state, &latch);
    EXPECT_EQ(Cursor().x, 495);
    EXPECT_EQ(Cursor().y, 20);
}

TEST_F(InputTest, PendingRequestBlocksShortcutsButCtrlStillFastForwards)
{
    u32 latch = 0;
    state->backlogRequest = 1;
    Hold({VK_F3});
    PollShortcutKeys(*state, &latch);
    EXPECT_EQ(state->skipMode, 0);
    Hold({VK_CONTROL});
    PollShortcutKeys(*state, &latch);
    EXPECT_EQ(g_FastForward, 1u);
}

TEST_F(InputTest, CtrlAdvancesCompleteTextEveryFrameOutsideChoices)
{
    u32 latch = 0;
    // With the text fully revealed, held Control sets advanceRequest on each poll and leaves the
    // latch at 0, so it repeats every frame instead of once per press. With two choices shown it
    // sets neither that nor fast-forward.
    Hold({VK_LCONTROL});
    state->revealProgress = REVEAL_COMPLETE;
    for (int frame = 0; frame < 2; ++frame) {
        state->advanceRequest = 0;
        PollShortcutKeys(*state, &latch);
        EXPECT_EQ(state->advanceRequest, 1);
        EXPECT_EQ(latch, 0u);
    }
    state->advanceRequest = 0;
    state->choiceCount = 2;
    g_FastForward = 0;
    PollShortcutKeys(*state, &latch);
    EXPECT_EQ(state->advanceRequest, 0);
    EXPECT_EQ(g_FastForward, 0u);
}

TEST_F(InputTest, WheelAwayFromUserOpensTheBacklog)
{
    u32 latch = 0;
    // A wheel step of 1 becomes a backlog request, and the step is used up, so wheel comes back 0.
    state->wheel = 1;
    PollShortcutKeys(*state, &latch);
    EXPECT_EQ(state->backlogRequest, 1);
    EXPECT_EQ(state->wheel, 0);
}

TEST_F(InputTest, NoKeyActsWithoutFocus)
{
    sys().focused = false;
    u32 latch = 0;
    Hold({VK_F3, VK_MENU, VK_RETURN});
    PollShortcutKeys(*state, &latch);
    PollScreenModeKeys(&latch);
    EXPECT_EQ(state->skipMode, 0);
    EXPECT_EQ(g_ScreenMode, SCREEN_MODE_WINDOW);
}

TEST_F(InputTest, BacklogEndScrollsWhileEntriesHaveText)
{
    // Ten entries have text, and End gives scroll 5, 9 or 45 depending on the mode argument.
    for (int i = 0; i < 10; ++i)
        state->backlog[i].text[0] = 'a';
    struct Case {
        int mode;
        i32 expected;
    } cases[] = {{0, 5}, {1, 9}, {2, 45}};
    for (const Case& c : cases) {
        u32 latch = 0;
        i32 scroll = 0;
        Hold({VK_END});
        PollBacklogKeys(*state, &latch, &scroll, c.mode);
        EXPECT_EQ(scroll, c.expected) << c.mode;
        // Home right after End does nothing because End's latch is still set. A poll with no key
        // clears the latch, and Home then scrolls to 0.
        Hold({VK_HOME});
        PollBacklogKeys(*state, &latch, &scroll, c.mode);
        EXPECT_EQ(scroll, c.expected) << "latched";
        Hold({});
        PollBacklogKeys(*state, &latch, &scroll, c.mode);
        Hold({VK_HOME});
        PollBacklogKeys(*state, &latch, &scroll, c.mode);
        EXPECT_EQ(scroll, 0);
    }
}

// Two rows of three buttons in layout units.
const RECT kGrid[] = {{100, 100, 200, 150}, {300, 100, 400, 150}, {500, 100, 600, 150},
                      {100, 300, 200, 350}, {300, 300, 400, 350}, {500, 300, 600, 350}};

TEST_F(InputTest, WarpMovesToTheNeighbourInTheArrowsDirection)
{
    // Each case starts at the centre of button `from`, presses the arrow given by dx and dy, and
    // expects the cursor 5 units inside the top-left corner of button `to`. For example, {0, 0, 1,
    // 3} goes from (150, 125) down to (105, 305).
    struct Case {
        int from, dx, dy, to;
    } cases[] = {
        {0, 1, 0, 1},  {1, 1, 0, 2}, {2, 1, 0, 2},                  // right-most stays
        {1, -1, 0, 0}, {0, 0, 1, 3}, {4, 0, -1, 1}, {1, 0, -1, 1},  // top row stays
        {5, -1, 0, 4},
    };
    for (const Case& c : cases) {
        const RECT& r = kGrid[c.from];
        u32 latch = 0;
        WarpCursorToButton(c.dx, c.dy, &latch, kGrid, 6, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // Even a press that finds no neighbour sets the latch.
        EXPECT_EQ(latch, 1u);
        EXPECT_EQ(Cursor().x, kGrid[c.to].left + 5) << c.from << " " << c.dx << " " << c.dy;
        EXPECT_EQ(Cursor().y, kGrid[c.to].top + 5);
    }
}

TEST_F(InputTest, WarpFromNowhereGoesToTheNearestCentreAndRespectsTheLatch)
{
    u32 latch = 0;
    // (480, 330) is on no button. The centres of buttons 4 and 5 are (350, 325) and (550, 325),
    // 130 and 70 units away, so the cursor lands on button 5 at (505, 305).
    WarpCursorToButton(0, 1, &latch, kGrid, 6, 480, 330);
    EXPECT_EQ(Cursor().x, 505);
    EXPECT_EQ(Cursor().y, 305);

    // The warp above left the latch at 1, so this call leaves the cursor where it was put.
    PutCursor(1, 1);
    WarpCursorToButton(0, 1, &latch, kGrid, 6, 1, 1);  // latched: nothing
    EXPECT_EQ(Cursor().x, 1);
    latch = 0;
    WarpCursorToButton(0, 0, &latch, kGrid, 6, 1, 1);  // no direction: nothing
    EXPECT_EQ(latch, 0u);
    EXPECT_EQ(Cursor().x, 1);
}

TEST_F(InputTest, ConfirmPromptNavigationOncePerPress)
{
    u32 latch = 0;
    // (295, 295) is the middle of the first prompt button, {250, 280, 340, 310}. Right lands 5
    // inside the second button: 460 + 5 = 465.
    state->mouseX = 295;
    state->mouseY = 295;
    Hold({VK_RIGHT});
    NavigateConfirmPrompt(*state, &latch);
    EXPECT_EQ(Cursor().x, 465);
    // The cursor is moved away so that a second move would show; the held key's latch keeps it at
    // 0.
    PutCursor(0, 0);
    NavigateConfirmPrompt(*state, &latch);
    EXPECT_EQ(Cursor().x, 0);  // still held
    Hold({});
    NavigateConfirmPrompt(*state, &latch);
    EXPECT_EQ(latch, 0u);
}

TEST_F(InputTest, ChoiceRowsMoveOneRowPerArrow)
{
    u32 latch = 0;
    state->choiceCount = 3;  // rows at 150, 210 and 270
    // 232 is 22 below the middle row's 210. Down puts the cursor at 292, the last row's 270 plus
    // 22, and Up from the same row puts it at 172, the first row's 150 plus 22.
    state->mouseY = 210 + 22;
    Hold({VK_DOWN});
    NavigateAdventureScreen(*state, &latch, 0);
    EXPECT_EQ(Cursor().x, 185);
    EXPECT_EQ(Cursor().y, 262 - 90 + 120);
    latch = 0;
    Hold({VK_UP});
    NavigateAdventureScreen(*state, &latch, 0);
    EXPECT_EQ(Cursor().y, 262 - 90);
    latch = 0;
    state->mouseY = 150 + 22;  // Up on the top row stays
    NavigateAdventureScreen(*state, &latch, 0);
    EXPECT_EQ(Cursor().y, 262 - 90);
}

TEST_F(InputTest, BmpMenuNavigatesOnlyItemsWithImages)
{
    auto* image = reinterpret_cast<SpriteObject*>(state);  // only tested for presence
    state->bmpImages[2] = image;
    g_GameState.bmpHoverItems[0] = {2, 100.5f, 100.0f, 50.0f, 40.0f, 0, 0, 0, 0};
    g_GameState.bmpHoverItems[1] = {3, 400.0f, 100.0f, 50.0f, 40.0f, 0, 0, 0, 0};   // no image
    g_GameState.bmpHoverItems[2] = {12, 600.0f, 100.0f, 50.0f, 40.0f, 0, 0, 0, 0};  // bad slot
    u32 latch = 0;
    // Slot 12, marked bad, and slot 3, without an image, are passed over although they lie nearer
    // (700, 500). Left lands on item 0 at 105, which is 100.5 plus 5 with the fraction dropped.
    state->mouseX = 700;
    state->mouseY = 500;
    Hold({VK_LEFT});
    NavigateBmpMenu(*state, &latch);
    EXPECT_EQ(Cursor().x, 105);
    EXPECT_EQ(Cursor().y, 105);
    // Cleared so the image table holds no pointer into the state itself after the test.
    state->bmpImages[2] = nullptr;
}

// On the wide 1024 x 640 back buffer (layout x shifted right by 85 pixels, scaled by the
// height) every arrow press of each navigator, from the middle of each of its buttons and
// from nowhere, puts the cursor strictly inside one of its buttons, as their hover tests see
// them.
TEST_F(InputTest, WideBackBufferNavigationLandsOnTheButtons)
{
    // Saved and restored at the end so the wide back buffer does not reach later tests; the window
    // is moved to the same size.
    const D3DPRESENT_PARAMETERS saved = g_PresentParams;
    g_PresentParams.BackBufferWidth = 1024;
    g_PresentParams.BackBufferHeight = 640;
    plat::MoveWindow(g_MainWindow, 0, 0, 1024, 640);
    using Rects = std::vector<plat::RECT>;
    // There are 19 rects here; the load screen called from the script (mode 2) navigates only the
    // first 17.
    const Rects saveLoad = {{530, 70, 565, 120},  {575, 70, 610, 120},  {620, 70, 655, 120},  {665, 70, 700, 120},
                            {710, 70, 745, 120},  {35, 338, 410, 393},  {35, 403, 410, 458},  {35, 468, 410, 523},
                            {35, 533, 410, 588},  {415, 143, 790, 198}, {415, 208, 790, 263}, {415, 273, 790, 328},
                            {415, 338, 790, 393}, {415, 403, 790, 458}, {415, 468, 790, 523}, {415, 533, 790, 588},
                            {710, 10, 750, 20},   {540, 10, 580, 20},   {640, 10, 680, 20}};
    const Rects option0 = {{773, 197, 800, 317}, {773, 334, 800, 454}, {710, 5, 770, 20},    {270, 109, 656, 129},
                           {270, 163, 656, 183}, {270, 389, 656, 409}, {270, 426, 656, 446}, {390, 250, 420, 280},
                           {490, 250, 520, 280}, {390, 286, 420, 316}, {490, 286, 520, 316}, {390, 525, 420, 555},
                           {490, 525, 520, 555}};
    const Rects option1 = {{773, 60, 800, 180},  {773, 334, 800, 454}, {710, 5, 770, 20},    {270, 110, 656, 130},
                           {270, 150, 656, 170}, {270, 190, 656, 210}, {270, 320, 656, 340}, {270, 367, 656, 387},
                           {270, 417, 656, 437}, {270, 467, 656, 487}, {270, 520, 656, 540}, {148, 116, 178, 146},
                           {198, 116, 228, 146}, {148, 156, 178, 186}, {198, 156, 228, 186}, {148, 196, 178, 226},
                           {198, 196, 228, 226}, {172, 235, 202, 265}, {222, 235, 252, 265}};
    const Rects option2 = {{773, 60, 800, 180},  {773, 197, 800, 317}, {710, 5, 770, 20},    {390, 112, 420, 142},
                           {490, 112, 520, 142}, {390, 150, 420, 180}, {490, 150, 520, 180}, {263, 248, 336, 293},
                           {354, 248, 427, 293}, {445, 248, 518, 293}, {536, 248, 609, 293}, {627, 248, 700, 293}};
    struct Navigator {
        const char* name;
        std::function<void(u32*)> step;
        Rects rects;
    };
    ScenarioState& s = *state;
    // Each navigator is paired with its buttons in layout units; only the cursor it leaves is
    // checked.
    const Navigator navigators[] = {
        {"prompt", [&](u32* l) { NavigateConfirmPrompt(s, l); }, {{250, 280, 340, 310}, {460, 280, 550, 310}}},
        {"shortcut", [&](u32* l) { NavigateShortcutScreen(s, l); }, {{675, 536, 773, 581}}},
        {"save and load", [&](u32* l) { NavigateSaveLoadScreen(s, l, 0); }, saveLoad},
        {"load from the script", [&](u32* l) { NavigateSaveLoadScreen(s, l, 2); },
         Rects(saveLoad.begin(), saveLoad.begin() + 17)},
        {"option tab 0", [&](u32* l) { NavigateOptionScreen(s, l, 0); }, option0},
        {"option tab 1", [&](u32* l) { NavigateOptionScreen(s, l, 1); }, option1},
        {"option tab 2", [&](u32* l) { NavigateOptionScreen(s, l, 2); }, option2},
    };
    // The comparisons on the converted edges are strict, so a cursor exactly on a button's edge
    // counts as off it.
    auto inside = [](const plat::RECT& r, plat::POINT p) {
        return LayoutToScreenXf(static_cast<f32>(r.left)) < p.x && p.x < LayoutToScreenXf(static_cast<f32>(r.right)) &&
               LayoutToScreenY(static_cast<f32>(r.top)) < p.y && p.y < LayoutToScreenY(static_cast<f32>(r.bottom));
    };
    for (const Navigator& n : navigators) {
        SCOPED_TRACE(n.name);
        // (0, 0) stands for starting from nowhere; each button's centre, converted to screen
        // pixels, is added after it.
        std::vector<plat::POINT> starts = {{0, 0}};
        for (const plat::RECT& r : n.rects)
            starts.push_back({static_cast<i32>(LayoutToScreenXf((r.left + r.right) / 2.0f)),
                              static_cast<i32>(LayoutToScreenY((r.top + r.bottom) / 2.0f))});
        for (const plat::POINT& start : starts)
            for (int arrow : {plat::VK_UP, plat::VK_DOWN, plat::VK_LEFT, plat::VK_RIGHT}) {
                // The navigators take the start from the state's mouse position, not from the
                // cursor.
                s.mouseX = start.x;
                s.mouseY = start.y;
                // The cursor is parked off every button, so a press that moves nothing fails the
                // check instead of passing by chance.
                PutCursor(-50, -50);
                // A fresh latch for each press so the previous arrow cannot block this one.
                u32 latch = 0;
                Hold({arrow});
                n.step(&latch);
                const plat::POINT p = Cursor();
                bool onButton = false;
                // Landing inside any of the navigator's buttons passes.
                for (const plat::RECT& r : n.rects)
                    onButton = onButton || inside(r, p);
                EXPECT_TRUE(onButton) << "from (" << start.x << ", " << start.y << ") arrow " << arrow << " to (" << p.x
                                      << ", " << p.y << ")";
            }
    }
    Hold({});
    g_PresentParams = saved;
}

}  // namespace
