/*
 * Checks the confirmation prompt as a state machine. StartPromptMachine resets the machine, and
 * StepPromptOpenness advances openness by a time step, returning true once the open-close cycle
 * ends. StepPromptChoice turns the hovered button and the button states into a phase, an answer
 * and sounds to play. FinishPrompt turns the answer and the prompt kind into a result and any
 * g_ScreenMode request. The tests also run ConfirmPrompt whole on a recording screen whose
 * presents fail, and check the inclusive button bounds from PromptButtonAt.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/graphics.h"
#include "core/screen_mode.h"
#include "platform/gfx/d3d_constants.h"
#include "scenario/prompt.h"
#include "scenario/scenario_state.h"
#include "tests/bench/bench_fixture.h"

namespace {

// Button bit masks for the buttons arguments; 3 sets both bits at once.
constexpr i32 LEFT = 1, RIGHT = 2;

// Runs the openness until the loop ends; the seconds it took.
f32 RunUntilClosed(PromptMachine& m)
{
    // The ten-second cap ends the loop even if the prompt never closes.
    f32 seconds = 0.0f;
    while (!StepPromptOpenness(m, 0.01f) && seconds < 10.0f)
        seconds += 0.01f;
    return seconds;
}

}  // namespace

TEST(Prompt, OpensInAQuarterSecondAndClosesByNo)
{
    PromptMachine m;
    StartPromptMachine(m);
    EXPECT_EQ(PromptSheetAlpha(m), 0.0f);
    // Twenty-five steps of 0.01 bring openness to 0.5 in a quarter second; the sheet is fully
    // shown at that point and the darkening is at half.
    for (int i = 0; i < 25; ++i)
        StepPromptOpenness(m, 0.01f);
    EXPECT_NEAR(m.openness, 0.5f, 1e-5f);
    EXPECT_NEAR(PromptSheetAlpha(m), 1.0f, 1e-5f);
    EXPECT_NEAR(PromptDarkAlpha(m), 0.5f, 1e-5f);

    const PromptSounds s = StepPromptChoice(m, PROMPT_NO, LEFT, 0, 0);
    EXPECT_TRUE(s.click);
    EXPECT_EQ(m.phase, PROMPT_CLOSING);
    EXPECT_NEAR(RunUntilClosed(m), 0.25f, 0.02f);
    EXPECT_EQ(PromptDarkAlpha(m), 0.0f);  // the darkening clears again
    g_ScreenMode = 1;
    // Answering no to the quit prompt leaves the screen-mode word unchanged.
    EXPECT_EQ(FinishPrompt(m, PROMPT_QUIT, false), PROMPT_NO);
    EXPECT_EQ(g_ScreenMode, 1);
}

TEST(Prompt, PressesThatCountAndThatDoNot)
{
    struct Case {
        const char* name;
        i32 hover, buttons, prevButtons;
        i32 phase, answer;
    };
    // The answer follows the hovered button even when the press is not counted. A left press
    // counts only on the frame it begins and only over a button, while a right press answers no
    // anywhere. Both bits together stay waiting.
    const Case cases[] = {
        {"left held since before", PROMPT_YES, LEFT, LEFT, PROMPT_WAITING, PROMPT_YES},
        {"Enter away from the buttons", -1, LEFT, 0, PROMPT_WAITING, -1},
        {"Esc anywhere answers no", -1, RIGHT, 0, PROMPT_CLOSING, PROMPT_NO},
        {"Esc over yes answers no", PROMPT_YES, RIGHT, 0, PROMPT_CLOSING, PROMPT_NO},
        {"click on yes", PROMPT_YES, LEFT, 0, PROMPT_CLOSING_DARK, PROMPT_YES},
        {"middle button", PROMPT_YES, 3, 0, PROMPT_WAITING, PROMPT_YES},
    };
    for (const Case& c : cases) {
        PromptMachine m;
        StartPromptMachine(m);
        StepPromptChoice(m, c.hover, c.buttons, c.prevButtons, 0);
        EXPECT_EQ(m.phase, c.phase) << c.name;
        EXPECT_EQ(m.answer, c.answer) << c.name;
    }
}

// The hover sound plays only when the pointer moves from outside onto a button, not when it passes
// straight from one button to the other.
TEST(Prompt, HoverSoundOnlyWhenComingFromOutside)
{
    PromptMachine m;
    StartPromptMachine(m);
    EXPECT_FALSE(StepPromptChoice(m, -1, 0, 0, 0).hover);
    EXPECT_TRUE(StepPromptChoice(m, PROMPT_YES, 0, 0, 0).hover);
    EXPECT_FALSE(StepPromptChoice(m, PROMPT_YES, 0, 0, 0).hover);
    EXPECT_FALSE(StepPromptChoice(m, PROMPT_NO, 0, 0, 0).hover);  // straight from yes to no
    EXPECT_FALSE(StepPromptChoice(m, -1, 0, 0, 0).hover);
    EXPECT_TRUE(StepPromptChoice(m, PROMPT_NO, 0, 0, 0).hover);
}

TEST(Prompt, YesToTitleOrQuitEndsDarkAndSetsTheRequest)
{
    struct Case {
        int kind;
        i32 screenMode;
    };
    // Yes to title or quit closes on a black screen and sets g_ScreenMode to -2 or -1.
    for (const Case& c : {Case{PROMPT_TITLE, -2}, Case{PROMPT_QUIT, -1}}) {
        PromptMachine m;
        StartPromptMachine(m);
        // Openness 0.5 is the fully open state reached in the opening test.
        m.openness = 0.5f;
        StepPromptChoice(m, PROMPT_YES, LEFT, 0, c.kind / 2);
        EXPECT_EQ(m.phase, PROMPT_CLOSING_DARK);
        EXPECT_NEAR(RunUntilClosed(m), 0.25f, 0.02f);
        EXPECT_EQ(PromptDarkAlpha(m), 1.0f);  // a black screen
        EXPECT_EQ(PromptSheetAlpha(m), 0.0f);
        EXPECT_EQ(PromptCursorAlpha(m), 0.0f);
        g_ScreenMode = 1;
        EXPECT_EQ(FinishPrompt(m, c.kind, false), PROMPT_YES);
        EXPECT_EQ(g_ScreenMode, c.screenMode);
    }
    // Yes to the save-data questions closes like no and leaves the request word alone.
    for (int kind : {PROMPT_OVERWRITE, PROMPT_LOAD, PROMPT_QUICK_LOAD}) {
        PromptMachine m;
        StartPromptMachine(m);
        StepPromptChoice(m, PROMPT_YES, LEFT, 0, kind / 2);
        EXPECT_EQ(m.phase, PROMPT_CLOSING) << kind;
        g_ScreenMode = 1;
        EXPECT_EQ(FinishPrompt(m, kind, false), PROMPT_YES) << kind;
        EXPECT_EQ(g_ScreenMode, 1) << kind;
    }
}

TEST(Prompt, EndedByAFailedPresentAnswersNo)
{
    PromptMachine m;
    StartPromptMachine(m);
    StepPromptChoice(m, PROMPT_YES, 0, 0, 0);  // the pointer rests on yes
    g_ScreenMode = -2;                         // a restart already pending
    // A failed present overrides a yes under the pointer and keeps a restart already pending.
    EXPECT_EQ(FinishPrompt(m, PROMPT_QUIT, true), PROMPT_NO);
    EXPECT_EQ(g_ScreenMode, -2);

    // The whole prompt: its first present fails (twice, and the device cannot be reset), so
    // it answers no at once.
    RecordingScreen screen;
    u32 multisample = 0;
    g_Device->GetRenderState(D3DRS_MULTISAMPLEANTIALIAS, &multisample);
    auto state = std::make_unique<ScenarioState>();
    state->mouseX = 300;
    state->mouseY = 300;
    g_ScreenMode = 1;
    EXPECT_EQ(ConfirmPrompt(*state, PROMPT_QUIT), PROMPT_NO);
    EXPECT_EQ(g_ScreenMode, 1);
    // The two Present calls are the failed first present and its one retry.
    EXPECT_EQ(screen.recorder->CountCalls("Present"), 2u);
    // The multisample state comes back.
    u32 after = 0;
    g_Device->GetRenderState(D3DRS_MULTISAMPLEANTIALIAS, &after);
    EXPECT_EQ(after, multisample);
}

// The cases put yes at x 250 to 340 and no at 460 to 550, both spanning y 280 to 332, with both
// edges counted as inside.
TEST(Prompt, ButtonBoundsAreInclusive)
{
    // The layout is 800 x 600 until a device exists.
    struct Case {
        f32 x, y;
        i32 button;
    };
    const Case cases[] = {{250, 280, PROMPT_YES}, {340, 332, PROMPT_YES}, {341, 300, -1}, {460, 300, PROMPT_NO},
                          {550, 280, PROMPT_NO},  {300, 279, -1},         {500, 333, -1}, {400, 300, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(PromptButtonAt(c.x, c.y), c.button) << c.x << "," << c.y;
}
