#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/settings.h"
#include "render/sprite.h"
#include "scenario/message.h"
#include "scenario/message_layout.h"
#include "scenario/read_bits.h"
#include "scene/model_load.h"
#include "sound/sound_object.h"
#include "tests/scenario/script_fixture.h"

namespace {

// The first corner of a sprite draw (x, y) and its vertex colour.
void ExpectFirstCorner(const plat::RecordedDraw& draw, f32 x, f32 y, u32 diffuse)
{
    f32 position[2];
    u32 colour;
    std::memcpy(position, draw.vertices.data(), sizeof position);
    std::memcpy(&colour, draw.vertices.data() + 16, sizeof colour);
    EXPECT_FLOAT_EQ(position[0], x);
    EXPECT_FLOAT_EQ(position[1], y);
    EXPECT_EQ(colour, diffuse);
}

struct Message : ScriptTest {
    // Shows the message that starts at the UTF-8 piece.
    void ShowAt(const std::string& utf8)
    {
        state.scriptPos = PositionOf(utf8);
        ShowNextMessage(state);
    }
};

TEST_F(Message, ReadMessagesTakeTheReadColourAndUnreadOnesEndSkipMode)
{
    LoadScript("ab\n\n最初\n\n二番目\n");
    MarkMessageRead(1);
    state.skipMode = 1;
    ShowAt("最初");
    EXPECT_EQ(state.glyphs[0]->color, READ_MESSAGE_COLOR);
    EXPECT_EQ(state.skipMode, 1);
    EXPECT_EQ(g_SystemBlock.messageLine, 1);

    ShowAt("二番目");
    EXPECT_EQ(state.glyphs[0]->color, UNREAD_MESSAGE_COLOR);
    EXPECT_EQ(state.skipMode, 0);
    EXPECT_TRUE(IsMessageRead(2));  // marked once it is laid out
    EXPECT_EQ(state.revealProgress, 0.0f);

    g_SystemBlock.skipUnread = 1;
    state.skipMode = 1;
    std::memset(g_SystemBlock.readBits, 0, sizeof g_SystemBlock.readBits);
    ShowAt("二番目");
    EXPECT_EQ(state.skipMode, 1);
}

TEST_F(Message, ParagraphWithoutGlyphsIsNotMarkedRead)
{
    LoadScript("ab\n\nonly single bytes\n");
    state.scriptPos = PositionOf("only");
    ShowNextMessage(state);
    EXPECT_FALSE(IsMessageRead(1));
}

TEST_F(Message, VoiceIsTriedAsWrittenThenWithExtensions)
{
    LoadScript("ab\n\nvoice\\v001,＠エマ,こんにちは\n\nvoice\\v002,ミナ,またね\n\n"
               "voice\\v003,誰か,ふむ\n\nvoice\\none,誰か,ふむ\n");
    WriteWave("voice\\v001.wav", 64000);  // four seconds: still playing when tested
    WriteWave("voice\\v002.wav", 200);
    WriteWave("voice\\v002.ogg", 100);
    WriteWave("voice\\v003", 300);
    WriteWave("voice\\v003.wav", 400);
    // The whole scene is one model: the speaker's code goes to it.
    WriteModel("MDT\\stage.MDT");
    LoadModelFile("MDT\\stage.MDT", &state.objects[0]);
    g_GameState.sceneCameraMode = 1;

    ShowAt("voice\\v001");
    EXPECT_EQ(SoundBytes(state.voice), 64000u);
    EXPECT_EQ(GetSoundVolume(state.voice), 0);
    EXPECT_EQ(IsSoundPlaying(state.voice), 1);
    // "＠" hides the name: glyph 0 is already text.
    EXPECT_FLOAT_EQ(state.glyphs[0]->posY, 547.0f);

    ClearCalls();
    g_SystemBlock.voiceVolume = 0.5f;
    g_SystemBlock.speakerVoiceVolume[4] = 0.75f;
    g_SystemBlock.voiceOn = 0;
    ShowAt("voice\\v002");
    EXPECT_EQ(SoundBytes(state.voice), 200u);  // ".wav" before ".ogg"
    EXPECT_EQ(GetSoundVolume(state.voice), -7500);
    EXPECT_EQ(IsSoundPlaying(state.voice), 0);

    ShowAt("voice\\v003");
    EXPECT_EQ(SoundBytes(state.voice), 300u);  // the name as written comes first

    ClearCalls();
    ShowAt("voice\\none");
    EXPECT_EQ(state.voice, nullptr);  // the previous voice is released, nothing loads
}

TEST_F(Message, SpeakerKeyIsTheNameAfterTheLastAtSign)
{
    EXPECT_EQ(FindSpeaker(g_SpeakerNames[5]), 5);
    EXPECT_EQ(FindSpeaker(Sjis("＠ソラ").c_str()), 5);
    EXPECT_EQ(FindSpeaker(Sjis("だれ@ユウさん").c_str()), 3);  // begins with the entry
    EXPECT_EQ(FindSpeaker(Sjis("ソ").c_str()), -1);
    EXPECT_EQ(FindSpeaker(""), -1);
}

TEST_F(Message, RevealDrawsGlyphsByWeightWithAShadow)
{
    LoadScript("ab\n\nあい[spd,20]うえ\n");
    ShowAt("あい");
    g_FrameDelta = 0.1;  // (0.5 x 5 + 1) x 0.1 x 10 = 3.5 per frame
    ClearCalls();
    DrawMessageText(state);
    // Weights 1, 1, 20 weigh 1.2, 1.2 and 5: the third glyph needs 7.4 of reveal.
    ASSERT_EQ(Draws().size(), 4u);
    // Each glyph twice: its black shadow a pixel down and right, then the glyph in its colour.
    const SpriteObject& first = *state.glyphs[0];
    const f32 toCorner[2] = {first.pivotX * first.scale, first.pivotY * first.scale};
    ExpectFirstCorner(Draws()[0], 41 - toCorner[0], 548 - toCorner[1], 0xFF000000);
    ExpectFirstCorner(Draws()[1], 40 - toCorner[0], 547 - toCorner[1], 0xFFFFFFFF);
    ClearCalls();
    DrawMessageText(state);  // 7.0
    EXPECT_EQ(Draws().size(), 4u);
    ClearCalls();
    DrawMessageText(state);  // 10.5
    EXPECT_EQ(Draws().size(), 6u);
    // All glyphs shown: the reveal completes at the first glyph not laid out.
    for (int frame = 0; frame < 3; ++frame)
        DrawMessageText(state);
    EXPECT_EQ(state.revealProgress, REVEAL_COMPLETE);
}

TEST_F(Message, SkipAndAutoModesAskForTheNextStep)
{
    LoadScript("ab\n\nあい\n");
    ShowAt("あい");
    g_FrameDelta = 0.2;
    state.skipMode = 1;
    DrawMessageText(state);  // the reveal is forced complete; the timer starts next frame
    EXPECT_EQ(state.revealProgress, REVEAL_COMPLETE);
    EXPECT_EQ(state.advanceRequest, 0);
    DrawMessageText(state);  // (0.5 x 5 + 1) x 0.2 = 0.7
    EXPECT_EQ(state.advanceRequest, 0);
    DrawMessageText(state);
    EXPECT_EQ(state.advanceRequest, 1);
    EXPECT_EQ(state.skipAutoTimer, 0.0f);

    state.skipMode = 0;
    state.autoMode = 1;
    state.advanceRequest = 0;
    g_FrameDelta = 2.0;
    int frames = 0;
    while (state.advanceRequest == 0 && frames < 100) {
        DrawMessageText(state);
        ++frames;
    }
    // autoWait 0.5 waits 25 units at 3.5 a second: four frames of 2 seconds.
    EXPECT_EQ(frames, 4);

    // With choices on screen neither mode advances.
    state.advanceRequest = 0;
    state.choiceCount = 2;
    for (int frame = 0; frame < 20; ++frame)
        DrawMessageText(state);
    EXPECT_EQ(state.advanceRequest, 0);
}

TEST_F(Message, NothingIsDrawnWhileAPictureMenuWaitsOrTheMenuIsOff)
{
    LoadScript("ab\n\nあい\n");
    ShowAt("あい");
    state.revealProgress = REVEAL_COMPLETE;
    g_GameState.bmpMenuMode = 1;
    ClearCalls();
    DrawMessageText(state);
    g_GameState.bmpMenuMode = 0;
    state.menuOff = 1;
    DrawMessageText(state);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(recorder->CountCalls("BeginScene"), 0u);
}

}  // namespace
