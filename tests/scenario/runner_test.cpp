/*
 * Exercises the script runner through the shared script fixture: each test loads a script, drives
 * it with Step, TickScript or RunScript, and then checks the global game state, the runner's own
 * state and the first message line on screen. Timing tests set the frame delta and the advance
 * request by hand between ticks to stand in for frames and clicks. Several tests also trace how
 * labels, jumps and statement brackets move the script position before a message is reached.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/screen_mode.h"
#include "render/sprite.h"
#include "scenario/script_runner.h"
#include "tests/scenario/script_fixture.h"

namespace {

// Showing converts the expected UTF-8 text with Sjis and compares it to the excerpt the runner
// stores for the message on screen; PlacedCount counts the glyphs placed for that message.
struct Runner : ScriptTest {
    // The first line of the message on screen, as UTF-8 source text.
    bool Showing(const std::string& utf8) const { return Sjis(utf8, true) == g_GameState.messageExcerpt; }
    int PlacedCount() const { return static_cast<int>(PlacedGlyphs(state).size()); }
};

// With no script loaded, a tick reports the end and a run returns -1.
TEST_F(Runner, NoScriptEndsEveryFrame)
{
    EXPECT_EQ(TickScript(state), SCRIPT_END);
    EXPECT_EQ(RunScript(state), -1);
}

// WAIT=20 sets the timer to 2.0; at a frame delta of 0.5, three ticks leave part of it even with a
// click pending, and the fourth ends it.
TEST_F(Runner, WaitRunsToItsEndAndAClickDoesNotShortenIt)
{
    LoadScript("[WAIT=20]\n\nあいう\n");
    EXPECT_EQ(Step(), SCRIPT_NORMAL);
    EXPECT_FLOAT_EQ(g_GameState.waitTimer, 2.0f);
    g_FrameDelta = 0.5;
    for (int frame = 0; frame < 3; ++frame) {
        state.advanceRequest = 1;  // clicking while the wait runs
        EXPECT_EQ(TickScript(state), SCRIPT_NORMAL);
        EXPECT_FALSE(Showing("あいう"));
    }
    state.advanceRequest = 0;
    TickScript(state);  // the wait ends and asks for the next step itself
    EXPECT_EQ(g_GameState.waitTimer, 0.0f);
    EXPECT_EQ(state.advanceRequest, 1);
    TickScript(state);
    EXPECT_TRUE(Showing("あいう"));
}

// The first advance only completes the reveal and consumes the request; only a second advance
// moves on to the next paragraph.
TEST_F(Runner, FirstAdvanceCompletesTheRevealTheNextGoesOn)
{
    LoadScript("ab\n\n一つ目\n\n二つ目\n");
    Step();
    EXPECT_TRUE(Showing("一つ目"));
    EXPECT_EQ(state.revealProgress, 0.0f);
    state.advanceRequest = 1;
    EXPECT_EQ(TickScript(state), SCRIPT_NORMAL);
    EXPECT_EQ(state.revealProgress, REVEAL_COMPLETE);
    EXPECT_EQ(state.advanceRequest, 0);
    EXPECT_TRUE(Showing("一つ目"));
    state.advanceRequest = 1;
    TickScript(state);
    EXPECT_TRUE(Showing("二つ目"));
}

// The preset tracks are played to their end before being reset: the last camera vector row becomes
// both the camera position and row 0, the current angles become the previous ones, and a face
// track value of -1 is left behind.
TEST_F(Runner, AdvancingFinishesAndClearsTheCueTracks)
{
    LoadScript("[CAMERASPEED=1]\n\nあ\n");
    g_GameState.faceTrack[1][1] = {2.0f, 3.0f};
    g_GameState.fadeSchedule[0] = {1.0f, 0.5f, 0.0f, 0.0f, 0.0f};
    g_GameState.cameraVectors[3][0] = 7.0f;
    g_GameState.cameraAngles[1] = 30.0f;
    Step();
    EXPECT_EQ(g_GameState.fadeColor, 0x7F000000u);  // the tracks played to their end first
    EXPECT_EQ(g_GameState.faceTrack[1][1].value, -1.0f);
    EXPECT_EQ(g_GameState.fadeSchedule[0].alpha, 0.0f);
    EXPECT_EQ(g_GameState.cameraPos[0], 7.0f);
    EXPECT_EQ(g_GameState.cameraVectors[0][0], 7.0f);
    EXPECT_EQ(g_GameState.cameraPrevAngles[1], 30.0f);
    EXPECT_EQ(g_GameState.sceneClock, 0.0f);
}

// BO=2 starts a transition, yet the same step still runs the flag statement and reaches the
// message; a point off the screen still hits the fade's draw.
TEST_F(Runner, TransitionLetsTheRunGoOnToTheMessage)
{
    LoadScript("[BO=2]\n[FLG1=1]\nあい\n");
    EXPECT_EQ(Step(), SCRIPT_TRANSITION);
    EXPECT_NE(DrawAt(-10.0f, -10.0f), nullptr);  // the fade's colour over the frame
    EXPECT_EQ(g_GameState.flags[1], 1);
    EXPECT_TRUE(Showing("あい"));
    EXPECT_EQ(state.advanceRequest, 0);
}

TEST_F(Runner, StatementsSideBySideAndDoubleBrackets)
{
    LoadScript("[FLG1+=1][FLG2+=1][[FLG3+=1]\n[FLG4+=1]あ\n");
    Step();
    EXPECT_EQ(g_GameState.flags[1], 1);
    EXPECT_EQ(g_GameState.flags[2], 1);
    EXPECT_EQ(g_GameState.flags[3], 1);  // run once
    EXPECT_EQ(g_GameState.flags[4], 1);
    // The paragraph starts at its line; the statement there is passed over as a tag.
    EXPECT_TRUE(Showing("あ"));
    EXPECT_EQ(state.messageStart, PositionOf("[FLG4"));
}

// The IF leaves for [End] only once FLG2 reaches 2, so BACKJUMP=Top runs exactly once.
TEST_F(Runner, LabelsArePassedAndJumpsFindThemForwardOrBackward)
{
    LoadScript("[JUMP=top]\n[FLG7=1]\n[FLG1+=1]\n[Top]\n[FLG2+=1]\n[IF(FLG2>=2)End]\n[BACKJUMP=Top]\n[End]\n終わり\n");
    Step();
    // "top" is not "Top"; once through, then back to [Top] once more.
    EXPECT_EQ(g_GameState.flags[7], 1);
    EXPECT_EQ(g_GameState.flags[1], 1);
    EXPECT_EQ(g_GameState.flags[2], 2);
    EXPECT_TRUE(Showing("終わり"));
}

// Trace: FLG9 becomes 1, the IF fails, JUMP=Back finds no label ahead, FLG8 is set, BACKJUMP=Ahead
// finds no label behind, and the run reaches the message.
TEST_F(Runner, JumpsAreLimitedToTheirDirection)
{
    LoadScript("[Back]\n[FLG9+=1]\n[IF(FLG9>1)Out]\n[JUMP=Back]\n[FLG8=1]\n[BACKJUMP=Ahead]\n[Ahead]\n[Out]\n済\n");
    Step();
    // JUMP=Back searches forward only: not found, the run goes on after it.
    EXPECT_EQ(g_GameState.flags[9], 1);
    EXPECT_EQ(g_GameState.flags[8], 1);
    EXPECT_TRUE(Showing("済"));
}

TEST_F(Runner, LabelsWithTrailBytesThatLookLikeBrackets)
{
    // "ゾ" is 0x83 0x5D: its trail byte is "]".
    LoadScript("[JUMP=ゾB]\n違う\n[ゾA]\nだめ\n[ゾB]\nはい\n");
    Step();
    EXPECT_TRUE(Showing("はい"));
}

// The lowercase end still stops the run before FLG2 and requests a restart of the screen mode.
TEST_F(Runner, EndStatementInAnyCaseEndsTheScenario)
{
    LoadScript("[FLG1=1]\n[end]\n[FLG2=1]\n");
    EXPECT_EQ(Step(), SCRIPT_END);
    EXPECT_EQ(g_ScreenMode, SCREEN_REQUEST_RESTART);
    EXPECT_EQ(g_GameState.flags[2], 0);
    // An end statement at the very start leaves a valid position.
    LoadScript("[END]");
    EXPECT_EQ(Step(), SCRIPT_END);
    EXPECT_EQ(state.scriptPos, 0);
}

// An unknown statement, an empty pair and an unterminated bracket are all passed over, so the run
// reaches the end of the text and the resume position is set to its length.
TEST_F(Runner, UnknownStatementsAndBracketsAreSkippedLikeLabels)
{
    LoadScript("[NOSUCH=a,b]\n[]\n[unterminated\n");
    EXPECT_EQ(Step(), SCRIPT_NORMAL);
    EXPECT_EQ(state.scriptPos, state.scriptLength);
    EXPECT_EQ(g_GameState.resumePos, state.scriptLength);
}

// 60 paragraphs leave 51 entries, newest at 0, so entry 50 holds paragraph 59 - 50 = 9.
TEST_F(Runner, BacklogKeepsTheLast51ParagraphsNewestFirst)
{
    std::string script;
    for (int i = 0; i < 60; ++i)
        script += "voice,名前," + std::to_string(i) + "番目のとても長い台詞" + std::string(100, 'x') + "\n\n";
    LoadScript(script);
    for (int i = 0; i < 60; ++i)
        Step();
    std::string newest(state.backlog[0].text, sizeof state.backlog[0].text);
    std::string oldest(state.backlog[50].text, sizeof state.backlog[50].text);
    EXPECT_EQ(newest.rfind(Sjis("voice,名前,59番"), 0), 0u);
    EXPECT_EQ(oldest.rfind(Sjis("voice,名前,9番"), 0), 0u);
    // Cut at 180 bytes: the text continues past it, the entry does not.
    EXPECT_EQ(newest.size(), 180u);
    EXPECT_EQ(std::memcmp(state.backlog[0].text, state.scriptText + state.messageStart, 180), 0);
}

// The last paragraph ends at the end of the text, and the entry is zero-filled from there to its
// last byte.
TEST_F(Runner, BacklogEntryOfTheLastParagraphIsZeroPastTheEnd)
{
    LoadScript("ab\n\n最後");
    Step();
    EXPECT_EQ(std::string(state.backlog[0].text), Sjis("最後"));
    EXPECT_EQ(state.backlog[0].text[179], '\0');
}

// (A plain script cannot begin with a double-byte character: a first byte of 0x80 or more
// marks a scrambled file.)
TEST_F(Runner, MessageOnTheFirstLineKeepsItsFirstBytes)
{
    // The whole first line is the paragraph: the backlog keeps it from byte 0, voice and speaker
    // fields included.
    LoadScript("v1,エマ,あいうえお\n");
    Step();
    EXPECT_TRUE(Showing("あいうえお"));
    EXPECT_EQ(PlacedCount(), 7);
    EXPECT_EQ(state.messageStart, 0);
    EXPECT_EQ(std::string(state.backlog[0].text, 3), "v1,");
}

// A 70-character paragraph: the first step places 60 glyphs, the second places the remaining 10,
// and only the third goes on to the next paragraph.
TEST_F(Runner, ParagraphLongerThanTheWindowGoesOnWhereItStopped)
{
    std::string line;
    for (int i = 0; i < 70; ++i)
        line += i < 60 ? "あ" : "い";
    LoadScript("ab\n\n" + line + "\n\n次\n");
    Step();
    EXPECT_EQ(PlacedCount(), 60);
    Step();
    EXPECT_EQ(PlacedCount(), 10);
    EXPECT_TRUE(Showing("いいいいいいいいいい"));
    Step();
    EXPECT_TRUE(Showing("次"));
}

// While the picture menu mode is 1, a run executes nothing and the position stays at 0.
TEST_F(Runner, PictureMenuWaitingRunsNothing)
{
    LoadScript("ab\nあ\n");
    g_GameState.bmpMenuMode = 1;
    EXPECT_EQ(RunScript(state), SCRIPT_NORMAL);
    EXPECT_EQ(state.scriptPos, 0);
    // A jump while it waits counts as the menu's choice.
    JumpToLabel(state, "x");
    EXPECT_EQ(g_GameState.bmpMenuMode, 2);
}

// NEXT returns SCRIPT_RUN_AGAIN with an advance pending, so the next tick runs the new script;
// objects, the camera and the motion tracks are reset, while flags and the title carry over.
TEST_F(Runner, NextLoadsTheOtherScenarioAndRunsItNextFrame)
{
    WriteFile("TEXT\\Second.txt", Sjis("ab\n\n二番目\n"));
    LoadScript("[TITLE=第一章][FLG5=3]\n[NEXT=TEXT\\Second.txt]\n残り\n");
    std::strcpy(g_GameState.objectModelFile[3], "MDT\\a.MDT");
    g_GameState.objectPos[3][1] = 2.0f;
    g_GameState.cameraPos[0] = 4.0f;
    g_GameState.motionTrack[0][0] = {1.0f, 1.0f};
    EXPECT_EQ(Step(), SCRIPT_RUN_AGAIN);
    EXPECT_EQ(state.advanceRequest, 1);
    EXPECT_STREQ(state.scriptPath, "TEXT\\Second.txt");
    EXPECT_STREQ(g_GameState.scenarioFile, "TEXT\\Second.txt");
    EXPECT_EQ(state.scriptPos, 0);
    EXPECT_EQ(g_GameState.objectModelFile[3][0], '\0');
    EXPECT_EQ(g_GameState.objectPos[3][1], 0.0f);
    EXPECT_EQ(g_GameState.cameraPos[0], 0.0f);
    EXPECT_EQ(g_GameState.motionTrack[0][0].time, -1.0f);
    EXPECT_EQ(g_GameState.flags[5], 3);
    EXPECT_EQ(std::string(g_GameState.title), Sjis("第一章"));
    EXPECT_EQ(TickScript(state), SCRIPT_NORMAL);
    EXPECT_TRUE(Showing("二番目"));
}

// A missing target leaves no script text, so the next tick reports the end.
TEST_F(Runner, NextToAMissingScriptLeavesNoScript)
{
    LoadScript("[NEXT=TEXT\\Missing.txt]\n");
    EXPECT_EQ(Step(), SCRIPT_RUN_AGAIN);
    EXPECT_EQ(state.scriptText, nullptr);
    EXPECT_EQ(TickScript(state), SCRIPT_END);
}

}  // namespace
