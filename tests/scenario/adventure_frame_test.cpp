// One adventure frame on the recording device: the wall, the order of the steps, the screen
// filters, the fade colour and bars, the RANGE light and the picture menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/setup_dialog.h"
#include "core/frame_clock.h"
#include "core/graphics.h"
#include "core/settings.h"
#include "platform/gfx/d3d_constants.h"
#include "render/sprite.h"
#include "scenario/adventure_frame.h"
#include "scenario/chip.h"
#include "shading/screen_filters.h"
#include "shading/shading_params.h"
#include "sound/sound_device.h"
#include "sound/sound_object.h"
#include "tests/scenario/script_fixture.h"

namespace {

struct AdventureFrame : ScriptTest {
    // The device calls and the calls into other subsystems, in one sequence of names.
    std::vector<std::string> Steps() const
    {
        std::vector<std::string> out;
        for (const plat::RecordedCall& c : recorder->calls()) {
            if (c.name == "Clear")
                out.push_back(c.args[0] == 2 && c.args[2] == D3DCLEAR_ZBUFFER ? "mask" : "strips");
            else if (c.name == "DrawPrimitiveUP")
                out.push_back("draw");
        }
        return out;
    }
    void SetBmpItem(BmpMenuItem& item, f32 x, f32 y, i32 srcWidth = 8) { item = {0, x, y, 100, 50, 0, 0, srcWidth, 8}; }
};

TEST_F(AdventureFrame, WallIsTheWholeFrame)
{
    state.wallOn = 1;
    state.wallColor = 0xFF3366FF;
    g_GameState.fadeColor = 0xFF000000;
    ClearCalls();
    DrawAdventureFrame(state);
    EXPECT_EQ(state.advanceRequest, 0);  // nothing advances
    ASSERT_EQ(Draws().size(), 3u);
    EXPECT_EQ(FirstVertex(Draws()[0]).x, -10.0f);
    EXPECT_EQ(FirstVertex(Draws()[0]).diffuse, 0xFFFF6633);  // red in the low byte of the sprite colour
    EXPECT_EQ(FirstVertex(Draws()[1]).y, -1.0f);
    EXPECT_EQ(FirstVertex(Draws()[2]).y, 500.0f);
    EXPECT_EQ(AdventureFrames(), 0u);
}

TEST_F(AdventureFrame, LetterboxAndPictureFrameTheScene)
{
    ASSERT_TRUE(CreateBlankSprite(&state.picture, 32, 32, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0));
    ClearCalls();
    DrawAdventureFrame(state);
    EXPECT_EQ(g_GameState.hdrEnabled, 1);
    // The letterbox is masked before the scene; the picture fills the band between the bars;
    // the two bars come last, then the strips are cleared.
    const std::vector<std::string> steps = Steps();
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps.front(), "mask");
    EXPECT_EQ(steps.back(), "strips");
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "draw"), 3);
    EXPECT_EQ(Draws()[0].textures[0], state.picture->texture);
    EXPECT_EQ(FirstVertex(Draws()[0]).y, 49.5f);
    EXPECT_EQ(Draws()[0].renderStates[D3DRS_ZWRITEENABLE], 0u);
    EXPECT_EQ(Draws()[1].renderStates[D3DRS_ZWRITEENABLE], 1u);
}

TEST_F(AdventureFrame, FadeColourAndBarsAndTheWideScreenSides)
{
    struct Case {
        u32 width, height, fadeColor;
        size_t draws;  // colour, two bars, two side bars
        u64 strips;
    } cases[] = {
        {800, 600, 0x00FFFFFF, 2, 2},  // alpha 0: no colour at all
        {800, 600, 0x80FF0000, 3, 2},
        {1024, 640, 0x00000000, 4, 4},  // height / width 0.625
        {1280, 1024, 0x00000000, 2, 2},
    };
    for (const Case& c : cases) {
        g_PresentParams.BackBufferWidth = c.width;
        g_PresentParams.BackBufferHeight = c.height;
        g_GameState.fadeColor = c.fadeColor;
        ClearCalls();
        DrawFadeOverlay(state);
        EXPECT_EQ(Draws().size(), c.draws) << c.width << " " << std::hex << c.fadeColor;
        const std::vector<plat::RecordedCall> all = recorder->calls();
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.back().name, "Clear");
        EXPECT_EQ(all.back().args[0], c.strips);
        if (c.fadeColor >> 24) {
            EXPECT_EQ(FirstVertex(Draws()[0]).diffuse, 0x800000FFu);
        }
        EXPECT_EQ(state.colorSprite->alpha, 1.0f);
    }
    g_PresentParams.BackBufferWidth = 800;
    g_PresentParams.BackBufferHeight = 600;
}

TEST_F(AdventureFrame, RangeLightFollowsItsPhase)
{
    struct Case {
        bool on;
        f32 phase, speed, dt;
        f32 phaseAfter, level;
    } cases[] = {
        {true, 0.5f, 0.0f, 1.0f, 0.5f, 1.5f},   // speed 0 keeps the phase
        {true, 0.5f, -1.0f, 1.0f, 0.0f, 1.0f},  // driven down to 0 and held
        {true, 0.5f, 1.0f, 0.25f, 0.75f, 1.75f}, {true, 0.9f, 1.0f, 1.0f, 1.0f, 2.0f},
        {false, 0.7f, 1.0f, 1.0f, 0.0f, 0.3f},  // off: phase 0, the level stays
    };
    for (const Case& c : cases) {
        g_GameState.screenFilterMask = c.on ? FILTER_RANGE : 0;
        g_GameState.rangeLightFrom = 1.0f;
        g_GameState.rangeLightTo = 2.0f;
        g_GameState.rangeLightPhase = c.phase;
        g_GameState.rangeLightSpeed = c.speed;
        g_LightLevel = 0.3f;
        g_FrameDelta = c.dt;
        ApplyScreenFilters();
        EXPECT_FLOAT_EQ(g_GameState.rangeLightPhase, c.phaseAfter) << c.phase << " " << c.speed;
        EXPECT_FLOAT_EQ(g_LightLevel, c.level) << c.phase << " " << c.speed;
    }
    g_LightLevel = 1.0f;
}

TEST_F(AdventureFrame, PictureMenuHoverSoundClicksAndRightClick)
{
    LoadScript("[A]\nあ\n[B]\nい\n[R]\nう\n");
    WriteWave("hover.wav", 400000);
    WriteWave("click.wav", 400000);
    CreateSound(&state.hoverSound, "hover.wav");
    CreateSound(&state.clickSound, "click.wav");
    ASSERT_TRUE(CreateBlankSprite(&state.bmpImages[0], 64, 64, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0));
    GameState& game = g_GameState;
    for (int i = 0; i < BMP_MENU_ITEMS; ++i)
        game.bmpItems[i].image = game.bmpHoverItems[i].image = -1;
    SetBmpItem(game.bmpItems[0], 10, 10);
    game.bmpItems[1].image = 12;  // no such slot: skipped
    // Two hover items overlap at (120, 120); the second has an empty source rectangle.
    SetBmpItem(game.bmpHoverItems[0], 100, 100);
    SetBmpItem(game.bmpHoverItems[1], 110, 110, 0);
    game.bmpHoverItems[2].image = -1;
    std::strcpy(game.bmpJumpLabel[0], "A");
    std::strcpy(game.bmpJumpLabel[1], "B");
    std::strcpy(game.bmpRightClickLabel, "R");

    state.mouseX = state.mouseY = 120;
    ClearCalls();
    DrawBmpMenu(state);
    EXPECT_EQ(Draws().size(), 2u);  // the item and the one hover item with a picture
    EXPECT_EQ(IsSoundPlaying(state.hoverSound), 1);
    StopSound(state.hoverSound);
    DrawBmpMenu(state);
    EXPECT_EQ(IsSoundPlaying(state.hoverSound), 0);  // once per entering
    state.mouseX = 500;
    DrawBmpMenu(state);
    state.mouseX = 120;
    DrawBmpMenu(state);
    EXPECT_EQ(IsSoundPlaying(state.hoverSound), 1);

    // One left click runs both jumps in item order and clears both labels.
    state.buttons = 1;
    state.prevButtons = 0;
    DrawBmpMenu(state);
    EXPECT_EQ(state.advanceRequest, 1);
    EXPECT_EQ(state.scriptPos, PositionOf("]\r\nい"));
    EXPECT_EQ(game.bmpJumpLabel[0][0], '\0');
    EXPECT_EQ(game.bmpJumpLabel[1][0], '\0');
    EXPECT_EQ(IsSoundPlaying(state.clickSound), 1);

    // The right click only while the menu waits.
    struct Case {
        i32 mode, modeAfter;
        bool jumps;
    } cases[] = {{0, 0, false}, {1, 2, true}};  // the jump marks a waiting menu chosen
    for (const Case& c : cases) {
        std::strcpy(game.bmpRightClickLabel, "R");
        game.bmpMenuMode = c.mode;
        state.advanceRequest = 0;
        state.buttons = 2;
        DrawBmpMenu(state);
        EXPECT_EQ(state.advanceRequest == 1, c.jumps) << c.mode;
        EXPECT_EQ(game.bmpRightClickLabel[0] == '\0', c.jumps) << c.mode;
        EXPECT_EQ(game.bmpMenuMode, c.modeAfter);
    }
    // A chosen menu is over once no advance is pending.
    game.bmpMenuMode = 2;
    state.advanceRequest = 0;
    state.buttons = 0;
    DrawBmpMenu(state);
    EXPECT_EQ(game.bmpMenuMode, 0);
}

}  // namespace
