#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/settings.h"
#include "render/sprite.h"
#include "screens/option_screen.h"
#include "screens/system_menu.h"
#include "sound/sound_device.h"
#include "sound/sound_object.h"
#include "tests/screens/screens_fixture.h"

using OptionScreen = ScreensTest;

namespace {

constexpr i32 LEFT = 1;

WidgetInput At(i32 x, i32 y, i32 buttons, i32 prevButtons) { return {x, y, buttons, prevButtons}; }

}  // namespace

TEST_F(OptionScreen, SliderJumpsDragsAndClamps)
{
    // The slider at (221, 109): track x 270 to 656, y 116 to 136 at 800 x 600.
    struct Step {
        WidgetInput in;
        f32 value;
        i32 drag;
    };
    struct Case {
        const char* name;
        f32 start;
        std::vector<Step> steps;
    } cases[] = {
        {"click at the track's right end", 0.2f, {{At(656, 126, LEFT, 0), 1.0f, 1}}},
        {"drag beyond the bar keeps 1", 0.2f, {{At(656, 126, LEFT, 0), 1.0f, 1}, {At(790, 300, LEFT, LEFT), 1.0f, 1}}},
        {"drag back to the start", 1.0f, {{At(656, 126, LEFT, 0), 1.0f, 1}, {At(100, 126, LEFT, LEFT), 0.0f, 1}}},
        {"the drag ends on release",
         0.5f,
         {{At(463, 126, LEFT, 0), 0.5f, 1}, {At(463, 126, 0, LEFT), 0.5f, 0}, {At(270, 126, 0, 0), 0.5f, 0}}},
        {"a click beside the track", 0.3f, {{At(660, 126, LEFT, 0), 0.3f, 0}}},
        {"a held button moved onto the track", 0.3f, {{At(500, 126, LEFT, LEFT), 0.3f, 0}}},
        {"the middle of the track", 0.0f, {{At(463, 126, LEFT, 0), 0.5f, 1}}},
    };
    for (const Case& c : cases) {
        f32 value = c.start;
        i32 drag = 0;
        for (const Step& s : c.steps) {
            UpdateOptionSlider(nullptr, 221, 109, &value, &drag, s.in);
            EXPECT_NEAR(value, s.value, 1e-5f) << c.name;
            EXPECT_EQ(drag, s.drag) << c.name;
        }
    }
}

TEST_F(OptionScreen, TogglesSwitchOnlyToTheOtherSide)
{
    struct Case {
        const char* name;
        i32 x;
        u32 start, end;
        bool click;
    } cases[] = {
        {"small ON while off", 160, 0, 1, true}, {"small ON while on", 160, 1, 1, false},
        {"small OFF while on", 190, 1, 0, true}, {"the gap between", 177, 1, 1, false},
        {"ON's left edge", 148, 0, 0, false},
    };
    for (const Case& c : cases) {
        u32 setting = c.start;
        i32 hover = -1;
        UpdateOptionToggle(state, nullptr, 148, 116, &setting, At(c.x, 125, LEFT, 0), &hover);
        EXPECT_EQ(setting, c.end) << c.name;
    }
    // The large pair: OFF 70 units right, parts 46 x 30.
    u32 setting = 1;
    i32 hover = -1;
    UpdateOptionToggleAt(state, nullptr, 390, 250, &setting, At(470, 265, LEFT, 0), &hover, 0, 0);
    EXPECT_EQ(setting, 0u);
    EXPECT_EQ(hover, 1);
    UpdateOptionToggleAt(state, nullptr, 390, 250, &setting, At(437, 265, LEFT, 0), &hover, 0, 0);
    EXPECT_EQ(setting, 0u);  // between the parts
    EXPECT_EQ(hover, -1);

    EXPECT_EQ(UpdateOptionButton(nullptr, 710, 110, At(730, 120, LEFT, 0)), 1);
    EXPECT_EQ(UpdateOptionButton(nullptr, 710, 110, At(730, 120, LEFT, LEFT)), 0);
    EXPECT_EQ(UpdateOptionButton(nullptr, 710, 110, At(756, 120, LEFT, 0)), 0);
}

TEST_F(OptionScreen, MusicFollowsTheSoundTabAtOnce)
{
    WriteWave("m.wav");
    CreateSound(&state.music, "m.wav");
    ASSERT_NE(state.music, nullptr);
    PlaySound(state.music, plat::DSBPLAY_LOOPING);
    g_SystemBlock.bgmOn = 1;
    // Tab 1's selector (773, 197)-(800, 317), then the music's OFF (180..207, 156..174).
    PlayKeyFrames(
        {{1, {400, 300, 0}}, {41, {786, 250, 1}}, {42, {786, 250, 0}}, {51, {195, 165, 1}}, {52, {195, 165, 0}}});
    PresentFramesUntilFailure(52);
    RunOptionScreen(state, nullptr);
    EXPECT_EQ(g_SystemBlock.bgmOn, 0u);
    EXPECT_FALSE(IsSoundPlaying(state.music));
}

TEST_F(OptionScreen, RightClickClosesOptionAtOnceButShortcutsOnlyWhenShown)
{
    // A right press in the second frame: the option screen closes (about 1/3 s back to black),
    // the shortcut screen is still fading in and ignores it.
    PlayFrames({{400, 300, 0}, {400, 300, 2}, {400, 300, 0}});
    PresentFramesUntilFailure(1000);
    RunOptionScreen(state, nullptr);
    EXPECT_LT(Polls(), 40);

    PlayFrames({{400, 300, 0}, {400, 300, 2}, {400, 300, 0}});
    PresentFramesUntilFailure(100);
    RunShortcutScreen(state, nullptr);
    EXPECT_GE(Polls(), 100);  // ended only by the presents
}

TEST_F(OptionScreen, SystemMenuClickAreas)
{
    struct Case {
        i32 x, y;
        int item;
    } cases[] = {
        {600, 100, -1},                 // save: drawn, not clicked
        {600, 160, -1},                 // load
        {600, 220, 2},  {580, 196, 2},  // top-left corner, edges included
        {765, 238, 2},  {579, 220, -1}, {766, 220, -1}, {600, 270, 3},
        {600, 330, 4},  {600, 390, 5},  {600, 450, 6},  {600, 480, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemMenuItemAt(c.x, c.y), c.item) << c.x << "," << c.y;
}

TEST_F(OptionScreen, SystemMenuTakesNoSaveClickAndClosesByItsCloseItem)
{
    // Slid in after a third of a second; a click on the save item does nothing, the close
    // item slides the menu out again.
    PlayKeyFrames(
        {{1, {600, 100, 0}}, {31, {600, 100, 1}}, {32, {600, 100, 0}}, {41, {600, 330, 1}}, {42, {600, 330, 0}}});
    PresentFramesUntilFailure(1000);
    RunSystemMenu(state);
    EXPECT_GT(Polls(), 45);
    EXPECT_LT(Polls(), 80);
    EXPECT_EQ(state.systemMenuRequest, 0);
    for (f32 hover : state.buttonHover)
        EXPECT_EQ(hover, 0.0f);
}

TEST_F(OptionScreen, SystemMenuComesInAsItSlides)
{
    // The panel is drawn at 1 - slide: clear at first, opaque once slid in, fading again
    // while it slides out; the button bar underneath goes the other way.
    ASSERT_TRUE(CreateBlankSprite(&state.systemMenuPanel, 64, 64, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0));
    ASSERT_TRUE(CreateBlankSprite(&state.windowSprite, 64, 64, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0));
    PlayKeyFrames({{1, {10, 500, 0}}, {40, {10, 500, 2}}, {41, {10, 500, 0}}});
    PresentFramesUntilFailure(1000);
    RunSystemMenu(state);
    std::vector<u32> panel, bar;
    for (const plat::RecordedDraw& d : Draws()) {
        if (d.textures[0] == state.systemMenuPanel->texture)
            panel.push_back(FirstVertex(d).diffuse >> 24);
        else if (d.textures[0] == state.windowSprite->texture)
            bar.push_back(FirstVertex(d).diffuse >> 24);
    }
    ASSERT_GT(panel.size(), 20u);
    EXPECT_LT(panel.front(), 40u);
    const auto top = std::max_element(panel.begin(), panel.end());
    EXPECT_EQ(*top, 255u);
    EXPECT_TRUE(std::is_sorted(panel.begin(), top));                     // coming in
    EXPECT_TRUE(std::is_sorted(top, panel.end(), std::greater<u32>()));  // going out
    EXPECT_LT(panel.back(), 40u);
    ASSERT_FALSE(bar.empty());
    EXPECT_GT(*std::max_element(bar.begin(), bar.end()), 200u);  // the bar fades out under it
}
