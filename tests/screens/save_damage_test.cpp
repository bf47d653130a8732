// Save slots of the right size whose bytes were damaged: they are refused before the
// question, like a short file, and the running game goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "core/game_state.h"
#include "scenario/adventure_frame.h"
#include "scenario/script_runner.h"
#include "screens/save_files.h"
#include "screens/save_load.h"
#include "tests/screens/screens_fixture.h"

namespace {

struct SaveDamage : ScreensTest {
    // A real save of a scenario with a message, a choice and a label, made by the game.
    GameState MakeGoodSave()
    {
        LoadScript("[SE=0,Pop.wav]\n一行目\n[SELECT=2,はい,いいえ]\n[A]\n二行目\n", "TEXT\\Saved.txt");
        Step();
        std::strcpy(g_GameState.title, "Chapter");
        GameState saved = g_GameState;
        saved.resumePos = PositionOf("[A]");
        return saved;
    }
    void WriteSave(const char* path, const GameState& game)
    {
        WriteFile(path, std::string(reinterpret_cast<const char*>(&game), sizeof game));
    }
    // The game that runs while a slot is tried: its own script and a record to compare.
    void StartRunningGame()
    {
        LoadScript("[L]\n遊んでいる\n[JUMP=L]\n");
        std::memset(&g_GameState, 0, sizeof g_GameState);
        std::strcpy(g_GameState.scenarioFile, "TEXT\\Test.txt");
        g_GameState.flags[5] = 42;
        running = g_GameState;
    }
    GameState running{};
};

constexpr f32 NaN = std::numeric_limits<f32>::quiet_NaN();
constexpr f32 INF = std::numeric_limits<f32>::infinity();

}  // namespace

TEST_F(SaveDamage, DamagedRecordsAreRefusedAndTheGameGoesOn)
{
    const GameState good = MakeGoodSave();
    const i32 scriptLength = state.scriptLength;
    ASSERT_TRUE(GameStateIsSound(good, scriptLength));

    struct Case {
        const char* name;
        std::function<void(GameState&)> damage;
    } cases[] = {
        {"resume position past the script", [&](GameState& g) { g.resumePos = scriptLength + 1; }},
        {"negative resume position", [](GameState& g) { g.resumePos = -7; }},
        {"message start far away", [](GameState& g) { g.messageStart = 0x7FFFFFFF; }},
        {"choice position negative", [](GameState& g) { g.choicePos = -1; }},
        {"a thousand choice rows", [](GameState& g) { g.choiceCount = 1000; }},
        {"negative choice rows", [](GameState& g) { g.choiceCount = -3; }},
        {"timed choice neither on nor off", [](GameState& g) { g.timedChoice = 77; }},
        {"title without its end", [](GameState& g) { std::memset(g.title, 'A', sizeof g.title); }},
        {"excerpt without its end", [](GameState& g) { std::memset(g.messageExcerpt, 0x82, sizeof g.messageExcerpt); }},
        {"music name without its end", [](GameState& g) { std::memset(g.bgmFile, 'b', sizeof g.bgmFile); }},
        {"last sound name without its end", [](GameState& g) { std::memset(g.seFile[9], 's', GAME_NAME_SIZE); }},
        {"last jump label without its end", [](GameState& g) { std::memset(g.bmpJumpLabel[31], 'j', GAME_NAME_SIZE); }},
        {"model name without its end", [](GameState& g) { std::memset(g.objectModelFile[4], 'm', GAME_NAME_SIZE); }},
        {"eye mode 7", [](GameState& g) { g.objectEyeMode[2] = 7; }},
        {"negative motion", [](GameState& g) { g.objectMotion[0] = -5; }},
        {"layer loop 2", [](GameState& g) { g.layerLoop[9][9] = 2; }},
        {"scene camera mode 3", [](GameState& g) { g.sceneCameraMode = 3; }},
        {"picture menu mode 9", [](GameState& g) { g.bmpMenuMode = 9; }},
        {"sound slot 10 last scheduled", [](GameState& g) { g.lastScheduledSe = 10; }},
        {"scheduled sound slot 12", [](GameState& g) { g.seSchedule[3].slot = 12.0f; }},
        {"unknown screen filter bit", [](GameState& g) { g.screenFilterMask = 0x80; }},
        {"blur of 500 percent", [](GameState& g) { g.blurPercentX = 500; }},
        {"camera at NaN", [](GameState& g) { g.cameraPos[1] = NaN; }},
        {"infinite wait", [](GameState& g) { g.waitTimer = INF; }},
        {"a wait longer than any script gives", [](GameState& g) { g.waitTimer = 1e30f; }},
        {"NaN layer weight", [](GameState& g) { g.layerWeight[3][4] = NaN; }},
        {"NaN fade key", [](GameState& g) { g.fadeSchedule[0].red = NaN; }},
        {"NaN hover item width", [](GameState& g) { g.bmpHoverItems[31].width = NaN; }},
        {"NaN light angle", [](GameState& g) { g.lightRot[1] = NaN; }},
        {"a scenario that does not exist", [](GameState& g) { std::strcpy(g.scenarioFile, "TEXT\\Gone.txt"); }},
    };
    for (const Case& c : cases) {
        GameState damaged = good;
        c.damage(damaged);
        if (std::strcmp(damaged.scenarioFile, good.scenarioFile) == 0) {
            EXPECT_FALSE(GameStateIsSound(damaged, scriptLength)) << c.name;
        }
        WriteSave("save\\save7.sav", damaged);

        StartRunningGame();
        // A yes would be given: the refusal comes before the question.
        AnswerNextPromptYes();
        ClearCalls();
        EXPECT_EQ(LoadGameFile(state, "save\\save7.sav", 0), 0) << c.name;
        EXPECT_EQ(recorder->CountCalls("Present"), 0u) << c.name;  // the prompt never opened
        EXPECT_EQ(std::memcmp(&g_GameState, &running, sizeof running), 0) << c.name;
        EXPECT_STREQ(state.scriptPath, "TEXT\\Test.txt") << c.name;
        // The running script goes on: its message comes round again.
        Step();
        Step();
        EXPECT_GT(state.scriptPos, 0) << c.name;
        EXPECT_NE(state.scriptText, nullptr) << c.name;
    }
}

TEST_F(SaveDamage, ASoundRecordWithUnusualValuesStillLoads)
{
    // Values a script can give are kept: far cameras, a long wait, a closed timed choice.
    GameState good = MakeGoodSave();
    good.cameraPos[0] = -1.0e6f;
    good.waitTimer = 1000.0f;
    good.choiceTimeLeft = -1;
    good.objectFace[1] = 30;
    good.weatherKind = 99;
    good.bmpItems[0].image = -1;
    WriteSave("save\\save8.sav", good);
    StartRunningGame();
    AnswerNextPromptYes();
    EXPECT_EQ(LoadGameFile(state, "save\\save8.sav", 0), 1);
    EXPECT_STREQ(state.scriptPath, "TEXT\\Saved.txt");
    EXPECT_EQ(g_GameState.waitTimer, 1000.0f);
}

TEST_F(SaveDamage, TheLoadScreenRefusesADamagedSlotAndStaysOpen)
{
    GameState damaged = MakeGoodSave();
    damaged.resumePos = 1 << 30;
    WriteSave("save\\save1.sav", damaged);
    // The title script opens the load screen; slot 0 is clicked after the fade, then where
    // the prompt's yes button would be.
    LoadScript("[LOADMODE]\n済\n");
    std::memset(&g_GameState, 0, sizeof g_GameState);
    PlayKeyFrames(
        {{1, {200, 340, 0}}, {81, {200, 340, 1}}, {82, {300, 300, 0}}, {101, {300, 300, 1}}, {102, {300, 300, 0}}});
    PresentFramesUntilFailure(300);
    Step();
    // The screen ran until its presents failed (it did not end on a load), and the title
    // script is still the one running.
    EXPECT_GE(Polls(), 250);
    EXPECT_STREQ(state.scriptPath, "TEXT\\Test.txt");
    EXPECT_NE(g_GameState.resumePos, 1 << 30);
}

TEST_F(SaveDamage, RandomDamageEitherRefusesOrLoadsARunnableGame)
{
    // Bytes anywhere but the scenario name are damaged; whatever loads must draw and run.
    const GameState good = MakeGoodSave();
    std::mt19937 random(22);
    int loaded = 0, refused = 0;
    for (int round = 0; round < 60; ++round) {
        GameState damaged = good;
        u8* bytes = reinterpret_cast<u8*>(&damaged);
        const int hits = 1 + static_cast<int>(random() % 24);
        for (int h = 0; h < hits; ++h) {
            u32 at = random() % GAME_STATE_SIZE;
            if (at >= offsetof(GameState, scenarioFile) && at < offsetof(GameState, flags))
                at = (at + sizeof damaged.scenarioFile) % GAME_STATE_SIZE;
            bytes[at] = static_cast<u8>(random());
        }
        WriteSave("save\\save9.sav", damaged);
        StartRunningGame();
        AnswerNextPromptYes();
        if (LoadGameFile(state, "save\\save9.sav", 0) == 1) {
            ++loaded;
            for (int f = 0; f < 5; ++f) {
                DrawAdventureFrame(state);
                Step();
            }
            EXPECT_GE(state.scriptPos, 0);
            EXPECT_LE(state.scriptPos, state.scriptLength);
        } else {
            ++refused;
            EXPECT_EQ(std::memcmp(&g_GameState, &running, sizeof running), 0);
        }
    }
    // Both kinds turn up, so the check neither lets everything through nor refuses all.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}
