// The adventure window: the button bar's fade and drawing, the system menu's drawing, and
// the adventure input with its requests, system buttons, skip, advancing and prompts.
#include <gtest/gtest.h>

#include <string>

#include "core/frame_clock.h"
#include "core/screen_mode.h"
#include "platform/gfx/d3d_constants.h"
#include "platform/time/clock.h"
#include "render/frame_ops.h"
#include "render/sprite.h"
#include "scenario/adventure_window.h"
#include "scenario/navigation_tables.h"
#include "scenario/prompt.h"
#include "sound/sound_device.h"
#include "sound/sound_object.h"
#include "tests/scenario/script_fixture.h"

namespace {

u32 g_Now = 0;
u32 Now() { return g_Now; }

struct AdventureWindow : ScriptTest {
    void SetUp() override
    {
        ScriptTest::SetUp();
        g_Now = 1000;
        plat::SetMillisecondSource(Now);
        g_HoverSystemButton = -1;
        ASSERT_TRUE(CreateBlankSprite(&state.windowSprite, 512, 256, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0));
    }
    // The centre of system button b in back-buffer pixels (800 x 600: layout units).
    static plat::POINT ButtonCentre(int b)
    {
        const plat::RECT& r = g_SystemButtonSourceRects[b];
        return {g_SystemButtonPositions[b][0] + (r.right - r.left) / 2, 25};
    }
    int Input(plat::POINT at, i32 buttons, i32 prev)
    {
        state.mouseX = at.x;
        state.mouseY = at.y;
        return UpdateAdventureInput(state, at.x, at.y, buttons, prev);
    }
};

TEST_F(AdventureWindow, BarFadesInNearTheTopAndOutElsewhere)
{
    state.windowSprite->alpha = 0.0f;
    g_FrameDelta = 0.1;
    state.mouseX = 400;
    state.mouseY = 49;
    FadeButtonBar(state);
    EXPECT_FLOAT_EQ(state.windowSprite->alpha, 0.5f);  // 0.2 seconds to appear
    FadeButtonBar(state);
    FadeButtonBar(state);
    EXPECT_FLOAT_EQ(state.windowSprite->alpha, 1.0f);
    state.mouseY = 50;
    FadeButtonBar(state);
    EXPECT_FLOAT_EQ(state.windowSprite->alpha, 0.8f);  // 0.5 seconds to vanish
}

TEST_F(AdventureWindow, SkipButtonStartsSkipAndTheNextClickOnlyStopsIt)
{
    WriteWave("click.wav");
    CreateSound(&state.clickSound, "click.wav");
    EXPECT_EQ(Input(ButtonCentre(2), 1, 0), 0);
    EXPECT_EQ(state.skipMode, 1);
    EXPECT_EQ(state.advanceRequest, 0);
    EXPECT_EQ(g_HoverSystemButton, 2);
    EXPECT_EQ(IsSoundPlaying(state.clickSound), 1);
    EXPECT_EQ(state.choiceClockStamp, 1000u);

    Input({400, 300}, 0, 1);
    EXPECT_EQ(g_HoverSystemButton, 2);  // skip mode took the frame
    Input({400, 300}, 1, 0);
    EXPECT_EQ(state.skipMode, 0);
    EXPECT_EQ(state.advanceRequest, 0);
    Input({400, 300}, 1, 0);
    EXPECT_EQ(state.advanceRequest, 1);
    EXPECT_EQ(g_HoverSystemButton, -1);

    // Buttons 0 and 1 light up but take no clicks.
    state.advanceRequest = 0;
    Input(ButtonCentre(0), 1, 0);
    EXPECT_EQ(state.quickSaveRequest, 0);
    EXPECT_EQ(state.advanceRequest, 1);
}

TEST_F(AdventureWindow, WheelTowardTheUserAdvances)
{
    struct Case {
        i32 wheel, prevWheel, advance;
    } cases[] = {{-1, 0, 1}, {-1, -1, 0}, {1, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        state.advanceRequest = 0;
        state.wheel = c.wheel;
        state.prevWheel = c.prevWheel;
        Input({400, 300}, 0, 0);
        EXPECT_EQ(state.advanceRequest, c.advance) << c.wheel << " after " << c.prevWheel;
    }
}

TEST_F(AdventureWindow, RequestsRunTheirScreensOneAFrame)
{
    struct Case {
        i32 word;
        const char* call;
        int result;
    } cases[] = {
        {5, "RunSystemMenu", 1},    {0, "QuickSave", 0},          {1, "OpenSaveLoadMenu", 0},
        {4, "RunBacklogScreen", 1}, {11, "RunShortcutScreen", 1},
    };
    for (const Case& c : cases) {
        ClearCalls();
        state.requests[c.word] = 1;
        g_Now += 100;
        EXPECT_EQ(Input({400, 300}, 1, 0), c.result) << c.call;
        EXPECT_EQ(state.requests[c.word], 0) << c.call;
        EXPECT_EQ(state.choiceClockStamp, g_Now) << c.call;
        EXPECT_EQ(state.advanceRequest, 0) << c.call;  // the click went to the screen
    }
    // One request a frame, the system menu first.
    state.saveLoadMenuRequest = state.systemMenuRequest = 1;
    Input({400, 300}, 0, 0);
    EXPECT_EQ(state.systemMenuRequest, 0);
    EXPECT_EQ(state.saveLoadMenuRequest, 1);
    Input({400, 300}, 0, 0);
    EXPECT_EQ(state.saveLoadMenuRequest, 0);

    // Picture menus and a hidden window take no input.
    g_GameState.bmpMenuMode = 1;
    state.backlogRequest = 1;
    EXPECT_EQ(Input({400, 300}, 1, 0), 0);
    EXPECT_EQ(state.backlogRequest, 1);
    EXPECT_EQ(state.advanceRequest, 0);
}

TEST_F(AdventureWindow, QuitRequestAsksFirst)
{
    AnswerNextPromptYes();
    state.quitPromptRequest = 1;
    EXPECT_EQ(Input({400, 300}, 0, 0), 1);
    EXPECT_EQ(state.quitPromptRequest, 0);
    EXPECT_EQ(g_ScreenMode, -1);

    // Even over a picture menu the prompt runs and the frame is not presented.
    g_ScreenMode = 1;
    PresentFramesUntilFailure(0);
    g_GameState.bmpMenuMode = 1;
    state.titlePromptRequest = 1;
    EXPECT_EQ(Input({400, 300}, 0, 0), 1);
    EXPECT_EQ(state.titlePromptRequest, 0);
    EXPECT_EQ(g_ScreenMode, 1);  // no answered
}

TEST_F(AdventureWindow, BarDrawsEachButtonInTwoPassesAndTheOnCells)
{
    state.windowSprite->alpha = 1.0f;
    state.skipMode = 1;
    state.mouseX = ButtonCentre(4).x;
    state.mouseY = ButtonCentre(4).y;
    g_FrameDelta = 0.1;
    ClearCalls();
    DrawAdventureWindow(state, 0);
    ASSERT_EQ(Draws().size(), 13u);  // six buttons twice, the skip button's "on" cell
    EXPECT_FLOAT_EQ(state.buttonHover[4], 0.5f);
    // Word 0: the hover cell first, the normal cell over it; word 1 the other way round.
    const f32 cellV = 42.0f / 256.0f;
    EXPECT_FLOAT_EQ(FirstVertex(Draws()[8]).v, cellV);  // button 4, pass 0: hover cell
    EXPECT_EQ(FirstVertex(Draws()[9]).v, 0.0f);
    EXPECT_EQ(FirstVertex(Draws()[4]).v, 0.0f);  // button 2 (skip on), pass 0: normal cell
    EXPECT_FLOAT_EQ(FirstVertex(Draws()[5]).v, cellV);
    const QuadVertex on = FirstVertex(Draws()[12]);
    EXPECT_EQ(on.x, 332.0f);
    EXPECT_FLOAT_EQ(on.v, 2.0f * cellV);
    EXPECT_EQ(on.diffuse >> 24, 255u);

    // The system menu: the panel, seven items in two cells, their labels.
    ASSERT_TRUE(CreateBlankSprite(&state.systemMenuPanel, 32, 32, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0));
    ASSERT_TRUE(CreateBlankSprite(&state.systemMenuItems, 1024, 1024, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0));
    state.menuItemFlags[1] = 1;  // word 9: item 0 pressed
    ClearCalls();
    DrawAdventureWindow(state, 1);
    ASSERT_EQ(Draws().size(), 1u + 14u + 7u + 1u);
    EXPECT_EQ(FirstVertex(Draws()[1]).y, 414.0f);  // item 6 first
    const QuadVertex label = FirstVertex(Draws()[15]);
    EXPECT_EQ(label.x, 570.0f - 205.0f);  // ends at the item's left edge
    const QuadVertex pressed = FirstVertex(Draws().back());
    EXPECT_EQ(pressed.y, 72.0f);
    EXPECT_FLOAT_EQ(pressed.v, 124.0f / 1024.0f);

    g_GameState.bmpMenuMode = 1;
    ClearCalls();
    DrawAdventureWindow(state, 0);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(AdventureWindow, NavigationTablesEndAfterTheirButtons)
{
    int buttons = 0, items = 0;
    while (g_SystemButtonPositions[buttons][0] > 0)
        ++buttons;
    while (g_SystemMenuPositions[items][0] > 0)
        ++items;
    EXPECT_EQ(buttons, SYSTEM_BUTTONS);
    EXPECT_EQ(items, SYSTEM_MENU_ITEMS);
}

}  // namespace
