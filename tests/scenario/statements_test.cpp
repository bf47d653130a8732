#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/graphics.h"
#include "core/screen_mode.h"
#include "core/settings.h"
#include "render/render_targets.h"
#include "render/sprite.h"
#include "scenario/script_runner.h"
#include "scene/model_load.h"
#include "shading/shading_params.h"
#include "sound/sound_device.h"
#include "tests/scenario/script_fixture.h"

namespace {

struct Statements : ScriptTest {
    // Loads a script of one statement line followed by a message, and runs one step.
    i32 Run(const std::string& statement)
    {
        LoadScript(statement + "\n済\n");
        return Step();
    }
    bool ReachedMessage() const { return Sjis("済", true) == g_GameState.messageExcerpt; }
};

// What one frame of a transition shows on the device (each present fails, so every
// transition draws one frame): the live scene, the colour over the whole screen (vertex
// colour, alpha in the top byte), the letterbox bars, draws of the grabbed screen and the
// size of a wipe mask that was loaded.
std::string TransitionSignature(const Statements& t, const SpriteObject* grabbed)
{
    char part[64];
    std::string out = t.AdventureFrames() ? "live" : "";
    if (const plat::RecordedDraw* colour = t.DrawAt(-10.0f, -10.0f)) {
        std::snprintf(part, sizeof part, " colour %08X", FirstVertex(*colour).diffuse);
        out += part;
    }
    if (t.DrawAt(0.0f, 500.0f))
        out += " bars";
    if (size_t n = t.DrawsWithTexture(grabbed->texture)) {
        std::snprintf(part, sizeof part, " grab %zu", n);
        out += part;
    }
    for (const plat::RecordedCall& c : t.recorder->calls()) {
        if (c.name == "CreateTexture" && c.args[0] < 32) {
            std::snprintf(part, sizeof part, " mask %llux%llu", static_cast<unsigned long long>(c.args[0]),
                          static_cast<unsigned long long>(c.args[1]));
            out += part;
        }
    }
    return out;
}

TEST_F(Statements, TransitionsEndTheFrameAndLetTheRunGoOn)
{
    // A grabbed screen, the work textures a wipe needs, and two masks of telling sizes.
    ASSERT_TRUE(CreateBlankSprite(&state.grabbedScreen, 64, 64, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0));
    ASSERT_EQ(g_Device->CreateTexture(800, 600, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                      &g_ScreenWorkTexture1),
              S_OK);
    ASSERT_EQ(g_Device->CreateTexture(800, 600, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                      &g_ScreenWorkTexture2),
              S_OK);
    g_ScreenWorkTexture1->GetSurfaceLevel(0, &g_ScreenWorkSurface1);
    g_ScreenWorkTexture2->GetSurfaceLevel(0, &g_ScreenWorkSurface2);
    WritePicture("Wipe\\12.bmp", 0xFF808080, 16, 4);
    WritePicture("Wipe\\03.bmp", 0xFF808080, 4, 8);
    WritePicture("Wipe\\Scroll.bmp", 0xFF808080, 8, 2);
    WritePicture("Wipe\\00.bmp", 0xFF808080, 2, 8);
    struct Case {
        const char* statement;
        const char* signature;
    } cases[] = {
        {"[BO=2]", "live colour 00000000 bars"},
        {"[BI=2]", "live colour FF000000 bars"},
        {"[WO=2]", "live colour 00FFFFFF bars"},
        {"[WI=2]", "live colour FFFFFFFF bars"},
        {"[BOW=0.5]", "live colour 00000000"},
        {"[BIW=2]", "live colour FF000000"},
        {"[WOW=2]", "live colour 00FFFFFF"},
        {"[WIW=2]", "live colour FFFFFFFF"},
        {"[BB=3]", "live grab 1"},
        {"[BS=3]", "live grab 800"},
        {"[WIPE12]", "live bars grab 1 mask 16x4"},
        {"[WIPE12=5]", "live bars grab 1 mask 16x4"},
        {"[WIPEW3=2]", "live grab 1 mask 4x8"},
        {"[3BO=2]", " colour FF000000 bars grab 3"},
        {"[3WO=2]", " colour FFFFFFFF bars grab 3"},
        {"[3BB=2]", "live grab 3"},
        // Mask numbers outside the table are clamped to its ends.
        {"[WIPE40=2]", "live bars grab 1 mask 8x2"},
        {"[WIPEW-3=2]", "live grab 1 mask 2x8"},
    };
    for (const Case& c : cases) {
        LoadScript(std::string(c.statement) + "\n済\n");
        ClearCalls();
        EXPECT_EQ(Step(), SCRIPT_TRANSITION) << c.statement;
        EXPECT_EQ(TransitionSignature(*this, state.grabbedScreen), c.signature) << c.statement;
        EXPECT_TRUE(ReachedMessage());
    }
    plat::SafeRelease(g_ScreenWorkSurface1);
    plat::SafeRelease(g_ScreenWorkSurface2);
    plat::SafeRelease(g_ScreenWorkTexture1);
    plat::SafeRelease(g_ScreenWorkTexture2);
}

TEST_F(Statements, GameFlagArithmeticKeepsTheLowByte)
{
    struct Case {
        int flag;
        i8 before;
        const char* statement;
        i8 after;
    } cases[] = {
        {12, 0, "[flg12+=3]", 3},    {12, 9, "[FLG12=flg3]", 0},  {12, 9, "[FLG12=FLG3]", 5},
        {7, 127, "[FLG7+=1]", -128}, {7, -128, "[FLG7-=1]", 127}, {7, 10, "[FLG7/=256]", 10},
        {7, -56, "[FLG7/=2]", -28},  {7, 100, "[FLG7*=3]", 44},   {7, 0, "[FLG7=300]", 44},
        {7, 10, "[FLG7/=0]", 10},    {5, 9, "[FLG5]", 0},         {5, 9, "[FLG5=]", 0},
        {1023, 0, "[FLG2000=1]", 1}, {0, 0, "[FLG-5=1]", 1},      {7, 0, "[FLG7=CFLG2]", -56},
        {7, 0, "[FLG7 = 4]", 0},
    };
    for (const Case& c : cases) {
        std::memset(g_GameState.flags, 0, sizeof g_GameState.flags);
        g_GameState.flags[3] = 5;
        g_SystemBlock.systemFlags[2] = 200;
        g_GameState.flags[c.flag] = c.before;
        Run(c.statement);
        EXPECT_EQ(g_GameState.flags[c.flag], c.after) << c.statement;
        EXPECT_TRUE(ReachedMessage()) << c.statement;
    }
}

TEST_F(Statements, SystemFlagsAreUnsignedAndStayInsideTheirBytes)
{
    Run("[CFLG5=200][CFLG5/=2]");
    EXPECT_EQ(g_SystemBlock.systemFlags[5], 100);
    Run("[CFLG6=-1]");
    EXPECT_EQ(g_SystemBlock.systemFlags[6], 255);
    // Indexes 124 to 1023 neither write into the read bits nor read them.
    LoadScript("[CFLG130=1][CFLG900+=3][CFLG5=CFLG200][IF(CFLG134==7)L]\n[FLG100=1]\n[L]\n");
    std::memset(g_SystemBlock.readBits, 0x5A, sizeof g_SystemBlock.readBits);
    g_SystemBlock.readBits[10] = 7;
    Step();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(g_SystemBlock.readBits[i], i == 10 ? 7 : 0x5A) << i;
    EXPECT_EQ(g_SystemBlock.systemFlags[5], 0);
    EXPECT_EQ(g_GameState.flags[100], 1);
}

TEST_F(Statements, ConditionsCompareSignedBytes)
{
    struct Case {
        i8 flag3;
        u8 system3;
        const char* statement;
        bool jumps;
    } cases[] = {
        {5, 0, "[IF(FLG3<=5)L]", true},    {5, 0, "[IF(FLG3<5)L]", false},   {5, 0, "[IF(FLG3>=5)L]", true},
        {5, 0, "[IF(FLG3>5)L]", false},    {5, 0, "[IF(FLG3==5)L]", true},   {5, 0, "[if(flg3!=5)L]", false},
        {-1, 0, "[IF(FLG3>200)L]", false}, {5, 0, "[IF(FLG3)L]", false},     {-5, 0, "[IF(FLG3)L]", true},
        {0, 0, "[IF(FLG2000<1)L]", false}, {0, 200, "[IF(CFLG3<0)L]", true}, {5, 0, "[IF(FLG3==5)]", false},
        {5, 0, "[IF(FLG3==5)M]", false},
    };
    for (const Case& c : cases) {
        std::memset(g_GameState.flags, 0, sizeof g_GameState.flags);
        g_GameState.flags[3] = c.flag3;
        g_SystemBlock.systemFlags[3] = c.system3;
        Run(std::string(c.statement) + "\n[FLG100=1]\n[L]");
        EXPECT_EQ(g_GameState.flags[100] == 0, c.jumps) << c.statement;
        EXPECT_TRUE(ReachedMessage()) << c.statement;
    }
}

TEST_F(Statements, LabelsThatBeginWithAKeywordRunIt)
{
    g_GameState.flags[0] = 5;
    Run("[FLGON]");
    EXPECT_EQ(g_GameState.flags[0], 0);
    Run("[GSTART]");
    EXPECT_EQ(AdventureFrames(), 1u);
    Run("[DEMOEND]");
    // The benchmark run's loading screen, then the score screen of the dancerless run's 0
    // (depth and target).
    EXPECT_EQ(recorder->CountCalls("Clear"), 3u);
    Run("[MENUOFFSET]");
    EXPECT_EQ(state.menuOff, 1);
    Run("[BMPSTOPPER]");
    EXPECT_EQ(g_GameState.bmpMenuMode, 1);
    // Labels that only resemble keywords stay labels.
    for (const char* label : {"[SELECTION]", "[SEA]", "[OBJ]", "[EXITS]", "[NEXT]", "[WAITING]", "[SE3]"}) {
        ClearCalls();
        EXPECT_EQ(Run(label), SCRIPT_NORMAL) << label;
        EXPECT_TRUE(ReachedMessage()) << label;
        EXPECT_EQ(recorder->CountCalls("Present"), 0u) << label;  // no prompt
    }
}

TEST_F(Statements, ScreenSettings)
{
    Run("[FEADWAIT=10,255,0,0,255][FEADWAIT=5,51,102,153,204]");
    const FadeKey& blue = g_GameState.fadeSchedule[0];
    EXPECT_FLOAT_EQ(blue.time, 1.0f);
    EXPECT_FLOAT_EQ(blue.alpha, 1.0f);
    EXPECT_FLOAT_EQ(blue.blue, 1.0f);
    EXPECT_FLOAT_EQ(blue.red, 0.0f);
    EXPECT_FLOAT_EQ(g_GameState.fadeSchedule[1].green, 0.6f);
    EXPECT_FLOAT_EQ(g_GameState.fadeSchedule[1].red, 0.4f);

    Run("[BWALL]");
    EXPECT_EQ(g_GameState.wallColor, 0xFF000000u);
    EXPECT_EQ(state.wallOn, 1);
    Run("[WWALL][NOWALL]");
    EXPECT_EQ(g_GameState.wallOn, 0);
    EXPECT_EQ(state.wallColor, 0xFFFFFFFFu);

    Run("[MENUOFF]");
    EXPECT_EQ(state.menuOff, 1);
    Run("[MENUON]");
    EXPECT_EQ(state.menuOff, 0);

    Run("[BLUR=1,0,150][CHROMA=1][OPPOSITE=1][OPPOSITE=0]");
    EXPECT_EQ(g_GameState.blurPercentX, 1);
    EXPECT_EQ(g_GameState.blurPercentY, 99);
    EXPECT_EQ(g_GameState.screenFilterMask, 4u | 1u);
    Run("[BRIGHT=1,30,70][GAMMA=0,120]");
    EXPECT_EQ(g_GameState.brightOverlayLevel, 30);
    EXPECT_EQ(g_GameState.brightFilterLevel, 70);
    EXPECT_EQ(g_GameState.gammaFilterLevel, 120);
    EXPECT_EQ(g_GameState.screenFilterMask, 4u | 1u | 8u);
    Run("[COLOR=1,#0000FF,2]");
    EXPECT_EQ(g_GameState.colorFilterColor, 0xFFu);
    EXPECT_EQ(g_GameState.colorFilterMode, 2);
    EXPECT_TRUE(g_GameState.screenFilterMask & 32u);
    Run("[COLOR=0]");
    EXPECT_EQ(g_GameState.colorFilterColor, 0u);
    EXPECT_FALSE(g_GameState.screenFilterMask & 32u);

    g_GameState.rangeLightTo = 0.8f;
    g_GameState.rangeLightPhase = 0.3f;
    Run("[RANGE=0,50,100,2]");
    EXPECT_FLOAT_EQ(g_LightLevel, 0.8f);
    EXPECT_FLOAT_EQ(g_GameState.rangeLightFrom, 0.5f);
    EXPECT_FLOAT_EQ(g_GameState.rangeLightTo, 1.0f);
    EXPECT_FLOAT_EQ(g_GameState.rangeLightSpeed, 2.0f);
    EXPECT_EQ(g_GameState.rangeLightPhase, 0.0f);
    Run("[RANGE=1,20]\n[FLG1=9]");
    EXPECT_TRUE(g_GameState.screenFilterMask & 64u);
    EXPECT_FLOAT_EQ(g_GameState.rangeLightTo, 0.0f);  // missing: 0, not the next statement's 9
    EXPECT_EQ(g_GameState.flags[1], 9);
}

TEST_F(Statements, WaitsWeatherQuakeLightAndShadow)
{
    EXPECT_EQ(Run("[WAIT=15]"), SCRIPT_NORMAL);
    EXPECT_FLOAT_EQ(g_GameState.waitTimer, 1.5f);
    EXPECT_FALSE(ReachedMessage());  // the wait stops the run
    g_GameState.waitTimer = 0.0f;

    Run("[EF=3][QUEAK]");
    EXPECT_EQ(g_GameState.weatherKind, 3);
    EXPECT_EQ(g_GameState.quakeTimer, 1.0f);
    Run("[QUEAK=25]");
    EXPECT_FLOAT_EQ(g_GameState.quakeTimer, 2.5f);

    Run("[HDRPOWER=1.5][DEFSHADOW]");
    EXPECT_EQ(g_HdrPower, 1.5f);
    EXPECT_EQ(g_GameState.hdrPower, 1.5f);
    EXPECT_FLOAT_EQ(g_ShadowLightFov, 0.35f);
    EXPECT_EQ(g_ShadowLightFar, 400.0f);
    EXPECT_EQ(g_GameState.shadowParams[0], 0.0f);
    Run("[SHADOW=0.5,2,300,0.01][LIGHTPOS=1,2,3][LIGHTROT=30,-10]");
    EXPECT_FLOAT_EQ(g_ShadowBias, 0.01f);
    EXPECT_FLOAT_EQ(g_GameState.shadowParams[2], 300.0f);
    EXPECT_EQ(g_GameState.lightPos[2], 3.0f);
    EXPECT_EQ(g_GameState.lightRot[1], -10.0f);
}

TEST_F(Statements, TitleKeepsSixtyBytesOfWholeCharacters)
{
    Run("[TITLE=" + std::string(31, 'a') + std::string("漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字]"));
    EXPECT_EQ(std::strlen(g_GameState.title), 59u);  // the 30th character would pass 60
    Run("[TITLE=短い]");
    EXPECT_EQ(std::string(g_GameState.title), Sjis("短い"));
    EXPECT_EQ(g_GameState.title[63], '\0');
    Run("[KEYCHECK=anything]");
    EXPECT_TRUE(ReachedMessage());
}

TEST_F(Statements, ChoicesStopTheRun)
{
    EXPECT_EQ(Run("[SELECT3=はい,いいえ,時間切れ]"), SCRIPT_NORMAL);
    i32 fields = PositionOf("はい");
    EXPECT_EQ(state.choicePos, fields);
    EXPECT_EQ(state.choiceCount, 2);  // the time-out label is no row
    EXPECT_EQ(state.choiceTimeLeft, 3000);
    EXPECT_EQ(g_GameState.choiceTimeLeft, 3000);
    EXPECT_EQ(g_GameState.timedChoice, 1);
    EXPECT_FALSE(ReachedMessage());
    EXPECT_EQ(state.scriptPos, PositionOf("]\r\n"));

    Run("[SELECT=はい,いいえ]");
    EXPECT_EQ(state.choiceTimeLeft, -1);
    EXPECT_EQ(g_GameState.timedChoice, 0);
    EXPECT_EQ(state.choiceClockStamp, 0u);
    EXPECT_FALSE(ReachedMessage());
}

TEST_F(Statements, DemoRunsGuideBenchmarkAndScore)
{
    WriteModel("MDT\\Demo\\Demo.MDT");  // the dancer
    WriteWave("m.wav");
    LoadScript("[DEMO]\n済\n");
    WriteModel("x");
    LoadModelFile("x", &state.objects[4]);
    ASSERT_NE(state.objects[4], nullptr);
    CreateSound(&state.music, "m.wav");
    ASSERT_NE(state.music, nullptr);
    ClearCalls();
    Step();
    EXPECT_EQ(state.objects[4], nullptr);
    EXPECT_EQ(state.music, nullptr);
    // The guide (its picture is missing, so it is skipped), then the run, whose first
    // present fails (twice, and the device cannot be reset): no score screen presents.
    EXPECT_EQ(recorder->CountCalls("Present"), 2u);
    EXPECT_TRUE(ReachedMessage());

    // A dancer that does not load (missing or damaged) ends the run with 0, and the score
    // screen shows that 0: its first present is the one that fails.
    for (const bool damaged : {false, true}) {
        std::remove("MDT/Demo/Demo.MDT");
        if (damaged)
            WriteFile("MDT\\Demo\\Demo.MDT", std::string("MDT") + std::string(200, '\x7f'));
        ClearCalls();
        Run("[DEMO]");
        EXPECT_EQ(g_FastForwardAllowed, 1u);  // the loading screen is over
        EXPECT_EQ(recorder->CountCalls("Present"), 2u);
        EXPECT_TRUE(ReachedMessage());
    }

    // A quit asked for in its screens ends the run there.
    g_ScreenMode = -1;
    EXPECT_EQ(Run("[DEMO]"), SCRIPT_QUIT);
    EXPECT_FALSE(ReachedMessage());
    g_ScreenMode = 1;
}

TEST_F(Statements, ModeStatementsAndTheQuitPrompt)
{
    EXPECT_EQ(Run("[EXIT]"), SCRIPT_NORMAL);  // the prompt's present failed: no
    bool multisampleRead = false;             // the prompt saved the multisample state
    for (const plat::RecordedCall& call : recorder->calls())
        multisampleRead |= call.name == "GetRenderState" && call.args[0] == D3DRS_MULTISAMPLEANTIALIAS;
    EXPECT_TRUE(multisampleRead);
    EXPECT_EQ(g_ScreenMode, 1);
    EXPECT_TRUE(ReachedMessage());

    AnswerNextPromptYes();
    WriteWave("m.wav");
    LoadScript("[EXIT]\n済\n");
    CreateSound(&state.music, "m.wav");
    ASSERT_NE(state.music, nullptr);
    EXPECT_EQ(Step(), SCRIPT_QUIT);
    EXPECT_GE(AdventureFrames(), 1u);  // the fade out over the live scene
    EXPECT_EQ(state.music, nullptr);   // handed to the fade, which is ended and released
    EXPECT_EQ(state.fadeThread, nullptr);
    EXPECT_FALSE(ReachedMessage());
    EXPECT_EQ(g_ScreenMode, -1);  // the yes to quitting
    g_ScreenMode = 1;

    EXPECT_EQ(Run("[LOADMODE]"), SCRIPT_RUN_AGAIN);
    EXPECT_EQ(state.advanceRequest, 1);
    EXPECT_EQ(Run("[OPTIONMODE]"), SCRIPT_NORMAL);
    EXPECT_TRUE(ReachedMessage());
    g_ScreenMode = -1;
    EXPECT_EQ(Run("[OPTIONMODE]"), SCRIPT_QUIT);
    EXPECT_EQ(Run("[LOADMODE]"), SCRIPT_QUIT);

    g_ScreenMode = 1;
    EXPECT_EQ(Run("[BMPSTOP]"), SCRIPT_NORMAL);
    EXPECT_FALSE(ReachedMessage());
}

TEST_F(Statements, GrabScreenReplacesTheGrabbedPicture)
{
    Run("[GS]");
    // The screen is cleared (depth, then colour) before the frame is drawn and grabbed; the
    // frame masks its letterbox strips and clears them at its end.
    std::vector<u64> clears;
    for (const plat::RecordedCall& call : recorder->calls())
        if (call.name == "Clear")
            clears.push_back(call.args[2]);
    EXPECT_EQ(clears, (std::vector<u64>{D3DCLEAR_ZBUFFER, D3DCLEAR_TARGET, D3DCLEAR_ZBUFFER,
                                        D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER}));
    SpriteObject* first = state.grabbedScreen;
    ASSERT_NE(first, nullptr);
    Run("[GS]");
    EXPECT_NE(state.grabbedScreen, nullptr);
    EXPECT_TRUE(ReachedMessage());
}

// A path of exactly that many bytes, in folders of at most 200 bytes each.
std::string PathOfLength(const std::string& top, size_t length, const std::string& extension = "")
{
    std::string path = top;
    while (path.size() + 1 + 200 < length - extension.size())
        path += "\\" + std::string(199, 'd');
    path += "\\";
    path += std::string(length - extension.size() - path.size(), 'n');
    return path + extension;
}

TEST_F(Statements, NamesThatDoNotFitAreCut)
{
    // A name runs to 1,020 bytes; the bytes after that are dropped, not the statement.
    const std::string bgm = PathOfLength("BGM", 1020);
    WriteWave(bgm + ".wav");
    Run("[BGM=" + bgm + "tail]");
    EXPECT_NE(state.music, nullptr);
    EXPECT_TRUE(ReachedMessage());
    // "NEXT=" takes 259 bytes.
    const std::string next = PathOfLength("TEXT", 259);
    WriteFile(next, Sjis("次の台本\n"));
    Run("[NEXT=" + next + "tail]");
    EXPECT_EQ(std::string(state.scriptPath), next);
    // A double-byte character is never split: "ア" at bytes 1,019 and 1,020 is left out whole.
    const std::string cut = PathOfLength("BGM", 1019);
    WriteWave(cut + ".wav");
    LoadScript("x\n");
    Run("[BGM=" + cut + "ア]");
    EXPECT_NE(state.music, nullptr);
    Run("[JUMP=" + std::string(1100, 'n') + "][FLG4=1]");
    EXPECT_EQ(g_GameState.flags[4], 1);
}

}  // namespace
