/*
 * Tests the game state record in three ways. Clearing the cue tracks sets their time, value and
 * slot fields to -1 and leaves the fields around them alone. A save file holds the record's raw
 * bytes, 18148 of them, and is checked at fixed offsets. Loading a scenario with a filled record
 * rebuilds models, chips, picture, music, sounds, the shown message and a pending choice from it.
 * Last, the scenario state is initialised and released, checking how the glyphs, window, particle
 * models and sounds start and that release empties them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/files.h"
#include "core/game_state.h"
#include "render/sprite.h"
#include "scenario/chip.h"
#include "scenario/scenario_load.h"
#include "scene/animation.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/model.h"
#include "shading/shading_params.h"
#include "sound/sound_object.h"
#include "tests/scenario/script_fixture.h"
#include "tools/chp/chp_writer.h"

namespace {

TEST(GameStateRecord, ClearingTheTracksMarksEveryKeyEmpty)
{
    GameState game;
    // Every byte is filled with 0x5A, so any field the clear does not write still reads
    // 0x5A5A5A5A.
    std::memset(&game, 0x5A, sizeof game);
    // With true, the clear also zeroes position values, rotation angles and fade alpha.
    ClearCueTracks(game, true);
    EXPECT_EQ(game.faceTrack[9][9].time, -1.0f);
    EXPECT_EQ(game.motionTrack[0][0].value, -1.0f);
    EXPECT_EQ(game.eyeModeTrack[4][2].value, -1.0f);
    EXPECT_EQ(game.positionTrack[3][3].time, -1.0f);
    EXPECT_EQ(game.positionTrack[3][3].x, 0.0f);
    EXPECT_EQ(game.rotationTrack[1][1].angle, 0.0f);
    EXPECT_EQ(game.seSchedule[5].slot, -1.0f);
    EXPECT_EQ(game.fadeSchedule[7].time, -1.0f);
    EXPECT_EQ(game.fadeSchedule[7].alpha, 0.0f);
    EXPECT_EQ(game.lastScheduledSe, -1);
    // Fields around the tracks are untouched.
    EXPECT_EQ(game.fadeColor, 0x5A5A5A5Au);
    u32 before;
    // The field is copied as raw bytes, so the check does not depend on the field's type.
    std::memcpy(&before, &game.quakePhase, 4);
    EXPECT_EQ(before, 0x5A5A5A5Au);

    std::memset(&game, 0x5A, sizeof game);
    ClearCueTracks(game, false);
    u32 alpha;
    std::memcpy(&alpha, &game.fadeSchedule[0].alpha, 4);
    // When the statement clears the tracks, the fade alpha keeps the fill pattern.
    EXPECT_EQ(alpha, 0x5A5A5A5Au);  // the statement's clear keeps the colours
}

struct SaveFile : ScriptTest {};

TEST_F(SaveFile, RoundTripsByteForByte)
{
    GameState& game = g_GameState;
    std::strcpy(game.title, "\x91\xE6\x88\xEA\x8F\xCD");  // 第一章
    std::strcpy(game.scenarioFile, "TEXT\\Title.txt");
    game.flags[1023] = -128;
    game.seSchedule[0] = {2.5f, 3.0f};
    game.fadeSchedule[1] = {1.0f, 1.0f, 0.5f, 0.25f, 0.125f};
    game.bmpItems[31] = {2, 1.0f, 2.0f, 3.0f, 4.0f, 5, 6, 7, 8};
    game.lightRot[1] = 45.0f;
    // The struct is written whole. The file's size therefore equals sizeof(GameState), and memcmp
    // compares padding bytes as well.
    WriteWholeFile("save1.sav", &game, sizeof game);
    std::string bytes = ReadFile("save1.sav");
    ASSERT_EQ(bytes.size(), 18148u);
    EXPECT_EQ(std::memcmp(bytes.data(), &game, sizeof game), 0);

    // Spot checks of the little-endian layout a save file holds.
    auto f32At = [&](size_t offset) {
        f32 v;
        std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    };
    // The flags begin at offset 388, so flags[1023] is the byte at 1411.
    EXPECT_EQ(static_cast<i8>(bytes[388 + 1023]), -128);
    EXPECT_EQ(f32At(5500), 2.5f);
    EXPECT_EQ(f32At(5504), 3.0f);      // the slot number as a float
    // Fade key 1 begins at offset 5600, with its time at 5600, its alpha at 5604, blue at 5608 and
    // red at 5616.
    EXPECT_EQ(f32At(5600 + 4), 1.0f);  // key 1: time, alpha, blue, green, red
    EXPECT_EQ(f32At(5600 + 8), 0.5f);
    EXPECT_EQ(f32At(5600 + 16), 0.125f);
    // The last light rotation fills the final four bytes: 18148 - 4 = 18144.
    EXPECT_EQ(f32At(18144), 45.0f);
    EXPECT_EQ(bytes.substr(11616, 40), std::string(40, '\0'));
    EXPECT_EQ(bytes.substr(17464, 4), std::string(4, '\0'));
}

TEST_F(SaveFile, LoadingRebuildsTheSceneFromTheRecord)
{
    WriteFile("TEXT\\Saved.txt", Sjis("[BGM=x]\n\nvoice01,エマ,はじめの言葉\n\n[SELECT=はい,いいえ]\n"));
    GameState& game = g_GameState;
    std::strcpy(game.objectModelFile[2], "MDT\\hero.MDT");
    std::strcpy(game.objectMotionFile[2], "MDT\\hero.MDA");
    game.objectPos[2][0] = 1.0f;
    game.objectRotY[2] = 180.0f;
    game.objectFace[2] = 4;
    game.objectMotion[2] = 7;
    game.layerTime[2][3] = 0.5f;
    std::memset(game.objectModelFile[5], 'x', GAME_NAME_SIZE);  // no terminator: refused
    std::strcpy(game.bgmFile, "BGM\\BGM01.wav");
    WriteWave("BGM\\BGM01.wav");
    WriteWave("se\\door.wav");
    WriteWave("voice01.wav");
    std::strcpy(game.seFile[4], "se\\door.wav");
    std::strcpy(game.chipFile[1], "CHP\\a.chp");
    game.chipPos[1][0] = 400.0f;
    game.chipPos[1][1] = 300.0f;
    std::strcpy(game.pictureFile, "CG\\bg.tga");
    game.cameraVectors[3][2] = -5.0f;
    game.choiceCount = 2;
    game.choiceTimeLeft = -1;
    game.hdrPower = 0.75f;
    game.bmpMenuMode = 1;
    WriteModel("MDT\\hero.MDT", false, 4);
    WriteModel("MDT\\hero.MDA", true);
    ChipFile chip;
    chip.root.keys = {MakeChipKey(0, 0, 0)};
    std::vector<u8> chipBytes = WriteChipFile(chip);
    WriteFile("CHP\\a.chp", std::string(chipBytes.begin(), chipBytes.end()));
    WritePicture("CG\\bg.tga");

    // The first load is done only to find the message and choice offsets in the loaded script
    // text. The second load then reads the record with those offsets set.
    ASSERT_EQ(LoadScenario(state, "TEXT\\Saved.txt"), 1);
    i32 message = static_cast<i32>(std::strstr(state.scriptText, "voice01") - state.scriptText);
    // Adding 7 skips "SELECT=", so the saved choice position points at the first option, as it
    // does after a choice statement runs.
    i32 choice = static_cast<i32>(std::strstr(state.scriptText, "SELECT=") - state.scriptText) + 7;
    // (The record's positions point into the script.)
    game.messageStart = message;
    game.resumePos = message + 10;
    game.choicePos = choice;
    // The reveal value is set before the reload, to show that loading keeps it.
    state.revealProgress = 1234.0f;
    ClearCalls();
    ASSERT_EQ(LoadScenario(state, "TEXT\\Saved.txt"), 1);

    ASSERT_NE(state.objects[2], nullptr);
    EXPECT_STREQ(state.objects[2]->motions[0].name, "Jump");  // the motion file applied
    // Placed at its position under the scene root and turned half round about y.
    FrameObject* root = state.objects[2]->rootFrame;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent, g_SceneRoot);
    const D3DXVECTOR3 at = GetFramePosition(root, g_SceneRoot);
    EXPECT_NEAR(at.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.z, 0.0f, 1e-5f);
    D3DXVECTOR3 facing, up;
    GetFrameAxes(root, g_SceneRoot, &facing, &up);
    // The saved 180 degree turn about y makes the model face -z.
    EXPECT_NEAR(facing.z, -1.0f, 1e-3f);
    EXPECT_NEAR(up.y, 1.0f, 1e-3f);
    EXPECT_EQ(state.objects[2]->currentMotion, 7);
    ASSERT_EQ(state.objects[2]->layerCount, 4);
    EXPECT_EQ(state.objects[2]->layers[3]->set->time, 0.5f);
    // Only slot 2 names a model file that can be loaded. Slot 5's name has no terminator, so that
    // slot stays empty as well.
    for (int o = 0; o < SCENARIO_OBJECTS; ++o) {
        if (o != 2) {
            EXPECT_EQ(state.objects[o], nullptr) << o;
        }
    }
    ASSERT_NE(state.chips[1], nullptr);
    EXPECT_EQ(state.chips[1]->screenX, 400.0f);
    EXPECT_EQ(state.chips[1]->screenY, 300.0f);
    ASSERT_NE(state.picture, nullptr);
    EXPECT_STREQ(state.picture->fileName, "CG\\bg.tga");
    ASSERT_NE(state.music, nullptr);
    EXPECT_EQ(IsSoundPlaying(state.music), 1);
    // After loading, the music is playing but at volume 0.
    EXPECT_EQ(GetSoundVolume(state.music), 0);
    EXPECT_NE(state.seSounds[4], nullptr);
    // The message on screen is laid out again, its voice plays, the reveal keeps its value.
    EXPECT_NE(state.voice, nullptr);
    EXPECT_GE(state.glyphs[0]->posX, 0.0f);
    EXPECT_EQ(state.revealProgress, 1234.0f);
    // The choice comes back from its saved position.
    EXPECT_EQ(state.choicePos, choice);
    EXPECT_EQ(state.choiceCount, 2);
    // Loading resets the menu mode to 0 and the camera move to complete, and copies the record's
    // HDR power into g_HdrPower.
    EXPECT_EQ(game.bmpMenuMode, 0);
    EXPECT_EQ(game.cameraMoveProgress, 1.0f);
    EXPECT_EQ(g_HdrPower, 0.75f);
}

}  // namespace

namespace {

struct Records : ScriptTest {};

TEST_F(Records, InitialisedStateHidesGlyphsAndTheButtonBar)
{
    // The fixture's state is released first, so InitScenarioState builds everything from nothing.
    ReleaseScenarioState(state);
    WritePicture("CHIP\\Wind00.tga");
    WriteModel("CHIP\\p00.MDT");
    WriteModel("CHIP\\p01.MDT");
    WriteWave("se\\se001.ogg");
    EXPECT_EQ(InitScenarioState(state), 1);
    for (SpriteObject* glyph : state.glyphs) {
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->posX, -1000.0f);
        EXPECT_EQ(glyph->pivotX, 10.0f);
        EXPECT_EQ(glyph->pivotY, 20.0f);
    }
    ASSERT_NE(state.windowSprite, nullptr);
    EXPECT_EQ(state.windowSprite->alpha, 0.0f);
    for (ModelObject* particles : state.particleModels) {
        ASSERT_NE(particles, nullptr);
        EXPECT_EQ(particles->rootFrame->hidden, 1u);
    }
    EXPECT_NE(state.clickSound, nullptr);  // the ".ogg" after a missing ".wav"
    // No hover sound file was written, so the hover sound stays null.
    EXPECT_EQ(state.hoverSound, nullptr);
    EXPECT_EQ(state.scriptText, nullptr);
    ASSERT_NE(state.colorSprite, nullptr);
    D3DSURFACE_DESC colour;
    state.colorSprite->texture->GetLevelDesc(0, &colour);
    EXPECT_EQ(colour.Width, 32u);
    EXPECT_EQ(colour.Height, 32u);
    EXPECT_EQ(colour.Format, static_cast<u32>(D3DFMT_X8R8G8B8));

    // Release resets the scene camera mode and number to 0 and clears the glyphs and sounds.
    g_GameState.sceneCameraMode = 1;
    g_GameState.sceneCameraNumber = 3;
    ReleaseScenarioState(state);
    EXPECT_EQ(g_GameState.sceneCameraMode, 0);
    EXPECT_EQ(g_GameState.sceneCameraNumber, 0);
    EXPECT_EQ(state.glyphs[7], nullptr);
    EXPECT_EQ(state.clickSound, nullptr);
    InitScenarioState(state);  // for the fixture's own release
}

}  // namespace
