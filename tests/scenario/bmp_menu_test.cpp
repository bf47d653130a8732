/*
 * These tests load scripts whose picture-menu statements fill the shared picture-menu records in
 * g_GameState, then check them. Each [BMPRECT], [BMPSELRECT] and jump statement writes one indexed
 * slot, and [BMPSTOP] puts the menu in waiting mode 1. Loading [BMP2=NULL] empties image slot 2
 * and clears every item and jump label that showed it. A jump taken while the menu waits moves it
 * to mode 2.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/game_state.h"
#include "render/sprite.h"
#include "scenario/script_runner.h"
#include "tests/screens/screens_fixture.h"

using BmpMenu = ScreensTest;

TEST_F(BmpMenu, StatementsFillTheMenuRecords)
{
    WritePicture("CG\\menu.tga");
    // Nine numbers follow each rect: here image 2, x 100, height 50 and source top 10, as checked
    // below. The 80-byte label tests truncation.
    LoadScript("[BMP2=CG\\menu.tga][BMPRECT12=2,100,200,300,50,0,10,300,50][BMPSELRECT3=2,1,2,3,4,5,6,7,8]"
               "[BMPSELJUMPNOSE3=Start][BMPSELJUMP31=" +
               std::string(80, 'L') +
               "][BMPRCLICKJUMP=Back]"
               "[BMPRECT1=2,1,2,3,4,5,6,7,8][BMPRECT40=2,1,2,3,4,5,6,7,8][BMPSELJUMP32=Far][BMPSTOP]\n済\n");
    // The glyph is placed on screen first, so the check at the end shows [BMPSTOP] moving it to
    // -1000.
    state.glyphs[5]->posX = 40.0f;
    EXPECT_EQ(Step(), SCRIPT_NORMAL);

    const GameState& game = g_GameState;
    ASSERT_NE(state.bmpImages[2], nullptr);
    EXPECT_STREQ(game.bmpImageFile[2], "CG\\menu.tga");
    const BmpMenuItem& item = game.bmpItems[12];
    EXPECT_EQ(item.image, 2);
    EXPECT_EQ(item.x, 100.0f);
    EXPECT_EQ(item.height, 50.0f);
    EXPECT_EQ(item.srcTop, 10);
    EXPECT_EQ(game.bmpHoverItems[3].srcHeight, 8);
    EXPECT_EQ(game.bmpItems[1].y, 2.0f);  // one digit before the "=" as well as two
    EXPECT_STREQ(game.bmpJumpLabel[3], "Start");
    EXPECT_EQ(game.bmpNoSound[3], 1);
    EXPECT_EQ(std::strlen(game.bmpJumpLabel[31]), 62u);  // the first 62 bytes
    EXPECT_EQ(game.bmpNoSound[31], 0);
    EXPECT_STREQ(game.bmpRightClickLabel, "Back");
    EXPECT_EQ(game.bmpMenuMode, 1);  // waiting; the run stopped
    EXPECT_EQ(state.glyphs[5]->posX, -1000.0f);
    // With the menu waiting, running the script again returns 0.
    EXPECT_EQ(RunScript(state), 0);
}

TEST_F(BmpMenu, ReloadingAnImageHidesWhatShowedIt)
{
    WritePicture("CG\\a.tga");
    // Items 0 and 4 show image 2, while items 1 and 5 show image 3, which is never loaded; only
    // the image-2 items lose their picture and jump label after the reload.
    LoadScript("[BMP2=CG\\a.tga][BMPRECT0=2,0,0,1,1,0,0,1,1][BMPRECT1=3,0,0,1,1,0,0,1,1]"
               "[BMPSELRECT4=2,0,0,1,1,0,0,1,1][BMPSELJUMP4=Go][BMPSELRECT5=3,0,0,1,1,0,0,1,1][BMPSELJUMP5=Stay]\n"
               "済\n\n[BMP2=NULL]\n次\n");
    Step();
    SpriteObject* first = state.bmpImages[2];
    ASSERT_NE(first, nullptr);
    Step();
    const GameState& game = g_GameState;
    EXPECT_EQ(state.bmpImages[2], nullptr);  // "NULL" only empties the slot
    EXPECT_STREQ(game.bmpImageFile[2], "NULL");
    EXPECT_EQ(game.bmpItems[0].image, -1);
    EXPECT_EQ(game.bmpItems[1].image, 3);
    EXPECT_EQ(game.bmpHoverItems[4].image, -1);
    EXPECT_EQ(game.bmpJumpLabel[4][0], '\0');
    EXPECT_STREQ(game.bmpJumpLabel[5], "Stay");
}

TEST_F(BmpMenu, AJumpFromAWaitingMenuCountsAsChosen)
{
    LoadScript("[BMPSTOP]\n済\n[Go]\nここ\n");
    Step();
    ASSERT_EQ(g_GameState.bmpMenuMode, 1);
    // Jumping while the menu waits in mode 1 marks it chosen as mode 2 and moves past the label.
    JumpToLabel(state, "Go");
    EXPECT_EQ(g_GameState.bmpMenuMode, 2);
    EXPECT_GT(state.scriptPos, PositionOf("[Go]"));
}
