// Choice rows: layout on the glyph sprites, the hit bands, choosing with the mouse, the
// countdown of a timed choice and the window's fade.
#include <gtest/gtest.h>

#include <string>

#include "core/frame_clock.h"
#include "platform/gfx/d3d_constants.h"
#include "platform/time/clock.h"
#include "render/frame_ops.h"
#include "render/sprite.h"
#include "scenario/choices.h"
#include "scenario/script_runner.h"
#include "tests/scenario/script_fixture.h"

namespace {

u32 g_Now = 0;
u32 Now() { return g_Now; }

struct Choices : ScriptTest {
    void SetUp() override
    {
        ScriptTest::SetUp();
        g_Now = 1000;
        plat::SetMillisecondSource(Now);
        if (!state.choiceRowImage)
            CreateBlankSprite(&state.choiceRowImage, 32, 32, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0);
    }
    // Loads a script whose first line is the choice statement and runs it.
    void Show(const std::string& statement, const std::string& rest = "")
    {
        LoadScript(statement + "\n" + rest);
        Step();
        state.choiceRowImage->alpha = 1.0f;  // faded in
    }
    i32 RowY(i32 rows, i32 row, f32 below) const { return static_cast<i32>(ChoiceRowTop(rows, row) + below); }
};

TEST_F(Choices, RowsAreLaidOutCentredWithDisabledParts)
{
    Show("[SELECT=はい,＠いいえ,また@ね]");
    ASSERT_EQ(state.choiceCount, 3);
    EXPECT_EQ(g_GameState.choiceCount, 3);
    EXPECT_EQ(state.choicePos, PositionOf("はい"));
    state.scriptPos = state.choicePos;
    EXPECT_EQ(LayoutChoices(state), PositionOf("]") + 1);
    EXPECT_EQ(state.scriptPos, PositionOf("]") + 1);
    EXPECT_EQ(ChoiceRowTop(3, 1), 210.0f);  // the middle plate spans 210 to 259
    EXPECT_EQ(state.choiceText[0], Sjis("はい"));
    EXPECT_EQ(state.choiceText[1], Sjis("いいえ"));
    EXPECT_EQ(state.choiceText[2], Sjis("またね"));
    EXPECT_EQ(state.choiceDisabled, 0b110);

    struct Glyph {
        f32 x, y;
        u32 color;
    } expected[] = {
        {195, 175, CHOICE_ENABLED_COLOR},  {221, 175, CHOICE_ENABLED_COLOR},  {195, 235, CHOICE_DISABLED_COLOR},
        {221, 235, CHOICE_DISABLED_COLOR}, {247, 235, CHOICE_DISABLED_COLOR}, {195, 295, CHOICE_ENABLED_COLOR},
        {221, 295, CHOICE_ENABLED_COLOR},  {247, 295, CHOICE_DISABLED_COLOR},
    };
    for (int i = 0; i < 8; ++i) {
        const SpriteObject* g = state.glyphs[CHOICE_FIRST_GLYPH + i];
        EXPECT_EQ(g->posX, expected[i].x) << i;
        EXPECT_EQ(g->posY, expected[i].y) << i;
        EXPECT_EQ(g->color, expected[i].color) << i;
    }
    EXPECT_LT(state.glyphs[CHOICE_FIRST_GLYPH + 8]->posX, 0.0f);

    // More than nine fields show nine rows; a timed choice's last field is its label.
    Show("[SELECT=あ,い,う,え,お,か,き,く,け,こ,さ]");
    EXPECT_EQ(state.choiceCount, 9);
    Show("[SELECT2=あ,い,時間]");
    EXPECT_EQ(state.choiceCount, 2);
    EXPECT_EQ(state.choiceText[2], Sjis("時間"));
}

TEST_F(Choices, OnlyEnabledRowsAnswerInsideTheirBand)
{
    Show("[SELECT=はい,＠いいえ,また]");
    struct Case {
        i32 x, y, row;
    } cases[] = {
        {400, RowY(3, 0, 0), -1},  {400, RowY(3, 0, 1), 0},   {400, RowY(3, 0, 44), 0},
        {400, RowY(3, 0, 45), -1}, {175, RowY(3, 0, 10), -1}, {176, RowY(3, 0, 10), 0},
        {625, RowY(3, 0, 10), 0},  {626, RowY(3, 0, 10), -1}, {400, RowY(3, 1, 10), -1},  // disabled
        {400, RowY(3, 2, 10), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChoiceRowAt(state, c.x, c.y), c.row) << c.x << "," << c.y;
}

TEST_F(Choices, ClickingARowJumpsToItsLabelOnceFadedIn)
{
    Show("[SELECT=はい,いいえ]", "[はい]\nはいの道\n[いいえ]\nいいえの道\n");
    const i32 y = RowY(2, 1, 20);
    // Still fading in: nothing can be chosen, the clock stamp follows.
    state.choiceRowImage->alpha = 0.5f;
    g_Now = 5000;
    ServeChoiceInput(state, 400, y, 1, 0);
    EXPECT_EQ(state.choiceCount, 2);
    EXPECT_EQ(state.choiceClockStamp, 5000u);

    state.choiceRowImage->alpha = 1.0f;
    state.skipMode = 1;
    ServeChoiceInput(state, 400, y, 0, 0);
    EXPECT_EQ(state.hoverChoice, 1);
    EXPECT_EQ(state.skipMode, 0);
    ServeChoiceInput(state, 400, y, 1, 1);  // held, not pressed
    EXPECT_EQ(state.choiceCount, 2);
    ServeChoiceInput(state, 400, y, 1, 0);
    EXPECT_EQ(state.choiceCount, -2);
    EXPECT_EQ(state.advanceRequest, 1);
    EXPECT_EQ(g_GameState.choiceCount, 0);
    EXPECT_EQ(state.scriptPos, PositionOf("]\r\nいいえの道"));  // at the label's end
    // The chosen row turns red while the window fades out, then the count becomes 0.
    g_FrameDelta = 0.1;
    DrawChoices(state);
    EXPECT_EQ(state.glyphs[CHOICE_FIRST_GLYPH + 2]->color, CHOICE_CHOSEN_COLOR);
    EXPECT_EQ(state.glyphs[CHOICE_FIRST_GLYPH]->color, CHOICE_ENABLED_COLOR);
    for (int frame = 0; frame < 5; ++frame)
        DrawChoices(state);
    EXPECT_EQ(state.choiceCount, 0);
}

TEST_F(Choices, TimedChoiceJumpsToItsTimeOutLabel)
{
    Show("[SELECT2=はい,いいえ,遅い]", "[遅い]\n遅すぎた\n");
    ASSERT_EQ(state.choiceTimeLeft, 2000);
    state.choiceClockStamp = g_Now;
    g_Now += 1500;
    ServeChoiceInput(state, 0, 0, 0, 0);
    EXPECT_EQ(state.choiceTimeLeft, 500);
    EXPECT_EQ(state.choiceCount, 2);
    g_Now += 501;
    ServeChoiceInput(state, 0, 0, 0, 0);
    EXPECT_EQ(state.choiceCount, -2);
    EXPECT_EQ(state.hoverChoice, -1);
    EXPECT_EQ(state.timedChoice, -1);
    EXPECT_EQ(g_GameState.timedChoice, 0);
    EXPECT_EQ(state.scriptPos, PositionOf("]\r\n遅すぎた"));
}

TEST_F(Choices, CountdownShowsTheCurrentAndTheNextDigit)
{
    Show("[SELECT5=はい,いいえ,遅い]");
    ASSERT_TRUE(CreateBlankSprite(&state.countdownDigits, 256, 256, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0));
    state.choiceTimeLeft = 4250;  // q = 0.25 of the second left
    g_FrameDelta = 0.0;
    ClearCalls();
    BeginSceneOnce();
    DrawChoices(state);
    EndSceneOnce();
    std::vector<QuadVertex> digits;
    for (const plat::RecordedDraw& d : Draws())
        if (d.textures[0] == state.countdownDigits->texture)
            digits.push_back(FirstVertex(d));
    ASSERT_EQ(digits.size(), 2u);
    // The 3 flies in from the left, scaled up and nearly transparent; the 4 stands at x 744.
    const f32 q = 0.25f;
    EXPECT_FLOAT_EQ(digits[0].x, 744.0f - 70.0f * q - 24.0f * (1.0f + 3.0f * q));
    EXPECT_EQ(digits[0].diffuse >> 24, static_cast<u32>((1 - q) * (1 - q) * (1 - q) * 255.0f));
    EXPECT_EQ(digits[0].u, 3.0f * 48.0f / 256.0f);  // column 3 of the sheet's texture
    EXPECT_FLOAT_EQ(digits[1].x, 744.0f - 24.0f);
    EXPECT_EQ(digits[1].diffuse >> 24, static_cast<u32>(q * 255.0f));
    // Row 1 of the sheet holds the 4; y = 250 - 1 x 60 + 2 x 60 is the digits' centre.
    EXPECT_FLOAT_EQ(digits[1].y, 310.0f - 24.0f);

    // In the last second only the current 0 is drawn.
    state.choiceTimeLeft = 400;
    ClearCalls();
    BeginSceneOnce();
    DrawChoices(state);
    EndSceneOnce();
    EXPECT_EQ(DrawsWithTexture(state.countdownDigits->texture), 1u);
}

}  // namespace
