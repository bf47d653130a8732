// Damaged scripts: every prefix of a script that uses most of the language, and random
// mutations of it, run through the loader and the runner. Under the sanitizers this checks
// that nothing reads or writes outside the text and the records.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/game_state.h"
#include "core/screen_mode.h"
#include "scenario/scenario_load.h"
#include "scenario/script_runner.h"
#include "tests/scenario/script_fixture.h"

namespace {

const char* const CORPUS =
    "// タイトル画面\n"
    "[TITLE=第一章「はじまり」][BGM=BGM\\BGM01][SE3=se\\door][FLG1=5][CFLG2+=1]\n"
    "[BMP0=CG\\menu][BMPRECT12=0,100,200,300,50,0,0,300,50][BMPSELJUMP12=開始]\n"
    "[IF(FLG1>=5)開始][JUMP=ゾB]\n"
    "[開始]\n"
    "v001,＠エマ,こんにちは、[rb,世界,せかい]。[c,#0000FF]赤い[c]文字[scl,2]大きく[spd,20]ゆっくり▼\n"
    "\n"
    "ミナ,[pos,10,-5]ずれた文字と、とても長い行があります。とても長い行があります。とても長い行があります。\n"
    "二行目です。\n"
    "三行目は見えません。\n"
    "\n"
    "[SELECT3=はい,いいえ,時間切れ]\n"
    "[はい][OBJ1=MDT\\a][OBJPOS1=1,2,3][OBJWKEY1=15,3][BLPOW1=1,0.5][CAMERAPOS=1,2,3]\n"
    "[FEADWAIT=10,255,0,0,255][BLUR=1,0,150][COLOR=1,#00FF00,2][RANGE=1,50,100,2][SHADOW=0.35,1]\n"
    "[WIPE12=5][BO=2][GS][BB=1][3BO=2][WAIT=5][QUEAK]\n"
    "[ゾB]\n"
    "はい、と答えた。\n"
    "\n"
    "[DEMO][LOADMODE][OPTIONMODE][EXIT][MENUOFF][MENUON][BWALL][NOWALL]\n"
    "[NEXT=TEXT\\Missing.txt]\n"
    "[END]\n";

struct Robustness : ScriptTest {
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Every picture of the interface present.
        ReleaseScenarioState(state);
        for (const char* name : {"Wind00", "Wind01", "Wind01B", "Wind02", "Wind03", "Wind05", "Wind06", "Wind07",
                                 "Wind08", "figure", "rain", "snow", "heart"})
            WritePicture(std::string("CHIP\\") + name + ".tga");
        InitScenarioState(state);
        WriteWave("v001.wav");
        WriteModel("MDT\\a.MDT");
    }

    // Loads the bytes as a script and runs steps until it ends or stops moving.
    void Feed(const std::string& bytes)
    {
        WriteFile("TEXT\\Fuzz.txt", bytes);
        g_ScreenMode = 1;
        LoadScenario(state, "TEXT\\Fuzz.txt");
        for (int step = 0; step < 40 && state.scriptText; ++step) {
            g_GameState.waitTimer = 0.0f;
            g_GameState.bmpMenuMode = 0;
            i32 r = Step();
            if (r == SCRIPT_END || r == SCRIPT_QUIT || state.scriptPos >= state.scriptLength)
                break;
        }
    }
};

TEST_F(Robustness, EveryPrefixOfAScript)
{
    std::string script = Sjis(CORPUS);
    for (size_t length = 0; length <= script.size(); ++length)
        Feed(script.substr(0, length));
    // Cut in the middle of a double-byte character.
    Feed(script.substr(0, script.find(Sjis("こんにちは")) + 1));
}

TEST_F(Robustness, RandomMutations)
{
    std::string script = Sjis(CORPUS);
    const char noise[] = {'[', ']', ',', '\r', '\n', '\0', '\x83', '\x5D', '\x5C', '=', '/', '9', '-', '.', '@'};
    std::mt19937 random(1234);
    for (int round = 0; round < 400; ++round) {
        std::string mutated = script;
        int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            size_t at = random() % mutated.size();
            switch (random() % 3) {
            case 0:
                mutated[at] = noise[random() % sizeof noise];
                break;
            case 1:
                mutated.insert(at, 1, noise[random() % sizeof noise]);
                break;
            default:
                mutated.erase(at, 1 + random() % 20);
                break;
            }
            if (mutated.empty())
                mutated = "x";
        }
        // Transitions run real frames now, so rounds that answer a prompt (and let frames
        // be presented) are the expensive ones.
        if (round % 8 == 1)
            AnswerNextPromptYes();
        Feed(mutated);
    }
}

TEST_F(Robustness, AbsurdNumbersAndPositions)
{
    Feed(Sjis("[FLG99999999999999=99999999999999][WAIT=1e999][BLUR=1,-99999999999,99999999999]"
              "[SELECT9=" +
              std::string(2000, 'x') + "][FEADWAIT=" + std::string(500, '9') + "]\n"));
    // A saved game whose positions point anywhere.
    g_GameState.messageStart = 1 << 30;
    g_GameState.resumePos = -5;
    g_GameState.choiceCount = 3;
    g_GameState.choicePos = 1 << 29;
    Feed(Sjis("あいう\n"));
    SUCCEED();
}

}  // namespace
