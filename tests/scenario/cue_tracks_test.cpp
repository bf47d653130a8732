// The cue tracks played frame by frame on an injected clock, the runner's forced end, the
// animation layers, faces and voices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/memory.h"
#include "platform/time/clock.h"
#include "scenario/cue_tracks.h"
#include "scene/animation.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/model.h"
#include "scene/morph.h"
#include "sound/sound_object.h"
#include "tests/scenario/script_fixture.h"
#include "tools/mdt/mdt_writer.h"

namespace {

// The test moves this clock forward by hand, so every frame's length in milliseconds is exact.
u32 g_Now = 0;
u32 TestClock() { return g_Now; }

// Each test starts the clock at 1000 ms and installs TestClock as the platform's millisecond
// source, so TickFrameClock measures the time the test adds.
struct CueTracks : ScriptTest {
    void SetUp() override
    {
        ScriptTest::SetUp();
        g_Now = 1000;
        plat::SetMillisecondSource(TestClock);
    }

    // The statements go first, followed by two message lines with a blank line between them. Step
    // runs the statements so their keys are recorded, and the frame clock is then reset. The 100
    // ms added after the reset never reaches the scene clock: nine 250 ms frames leave it at 2.25
    // in the first test.
    void Run(const std::string& statements)
    {
        LoadScript(statements + "\nあ\n\nい\n");
        Step();
        ResetFrameClock();
        g_Now += 100;  // the reference lies 100 ms ahead
    }

    // One drawn frame of ms milliseconds.
    void Frame(u32 ms)
    {
        // The clock has to move before the tick, or the frame would measure nothing.
        // UpdateCueTracks then reads the new frame delta.
        g_Now += ms;
        TickFrameClock();
        UpdateCueTracks(state);
    }

    // A model with one layer of its own time over 0 to 10 (it starts at 5).
    void WriteLayeredModel(const std::string& path)
    {
        // The single key is ANIM_KEY_UNUSED with its time set to 0 and its position, scale and
        // rotation switched on, so it is a rest pose at unit scale. The same key is used for the
        // model's motion and for its one layer.
        MdtFile file;
        file.root.id = 1;
        file.root.name = "Root";
        AnimKey key = ANIM_KEY_UNUSED;
        key.time = 0.0f;
        key.hasPosition = key.hasScale = key.hasRotation = 1;
        key.scale = {1, 1, 1};
        file.motion.tracks = {{"Root", 1, {key}}};
        MdtLayer layer;
        layer.set.tracks = {{"Root", 1, {key}}};
        layer.mode = 1;
        layer.maxTime = 10.0f;
        file.layers = {layer};
        MotionEntry motion{};
        motion.end = 10.0f;
        motion.speed = 1.0f;
        // The trailer gets ten motion entries, each running from 0 to 10 at speed 1.
        file.trailer.motions.assign(10, motion);
        std::vector<u8> bytes;
        // ASSERT_TRUE inside this helper returns only from the helper; the test that called it
        // keeps running.
        ASSERT_TRUE(WriteMdtFile(file, &bytes));
        WriteFile(path, std::string(bytes.begin(), bytes.end()));
    }

    // A morph controller on the model: sets of preset groups 0, 1, 0; group 0 holds three
    // presets (poses 10 + 2i and 11 + 2i), group 1 one (pose 5).
    MorphControllerObject* AddFaces(ModelObject* model)
    {
        MorphControllerObject* controller = nullptr;
        CreateMorphController(&controller);
        // The three sets get preset groups 0, 1 and 0, in that order. The test drops its own
        // reference once each set is added.
        for (i32 group : {0, 1, 0}) {
            MorphSetObject* set = nullptr;
            CreateMorphSet(&set);
            set->presetGroup = group;
            AddMorphSet(controller, set);
            ReleaseObject(set);
        }
        // For i = 2 the group 0 preset holds poses 14 and 15. These are the poses face 2 puts on
        // sets 0 and 2 in the faces test.
        controller->presets[0] = static_cast<PosePreset*>(MemAlloc(3 * sizeof(PosePreset)));
        controller->presetCounts[0] = 3;
        for (int i = 0; i < 3; ++i) {
            controller->presets[0][i].group = 0;
            controller->presets[0][i].poses[0] = 10 + 2 * i;
            controller->presets[0][i].poses[1] = 11 + 2 * i;
        }
        controller->presets[1] = static_cast<PosePreset*>(MemAlloc(sizeof(PosePreset)));
        controller->presetCounts[1] = 1;
        controller->presets[1][0].group = 1;
        controller->presets[1][0].poses[0] = 5;
        // SetObjectFace finds the controller through this model field.
        model->morphController = controller;
        return controller;
    }
};

TEST_F(CueTracks, KeysFireFrameByFrameOnTheSceneClock)
{
    WriteModel("MDT\\a.MDT");
    WriteWave("se\\a.wav", 16000);
    // The move, motion, eye-mode and face times here count tenths of a second. The motion keys 5
    // and 15 land on the 0.5 s and 1.5 s frames, and the face and eye-mode keys at 10 land on 1 s.
    // The rotation from 0 to 90 over one second gives 22.5 at 0.25 s. The x value goes from 0 at 1
    // s to 10 at 2 s, so it is 2.5 at 1.25 s. The fade goes from 0 to 255 over one second: 255 x
    // 0.25 = 63.75 is truncated to 0x3F.
    Run("[OBJ1=MDT\\a][OBJMPOS1=1,0,0,0][OBJMPOS1=2,10,0,0][OBJMROT1=0,0][OBJMROT1=1,90]"
        "[OBJWKEY1=5,3][OBJWKEY1=15,5][OBJWEYEMODE1=10,OFF][OBJWFACE1=10,2][SE4=se\\a][SEWPLAY=0.5,4]"
        "[FEADWAIT=0,0,0,0,0][FEADWAIT=10,255,255,0,0]");
    ModelObject* model = state.objects[1];
    ASSERT_NE(model, nullptr);
    GameState& g = g_GameState;
    struct Expect {
        f32 x, angle;
        i32 motion, eyeMode, face, lastSe;
        u32 fade;
    } frames[] = {
        {0, 22.5f, 0, 0, 0, -1, 0x3F00003F},  // 0.25 s: before the first move key it stays there
        {0, 45, 3, 0, 0, 4, 0x7F00007F},      // 0.5 s: the first motion key and the sound
        {0, 67.5f, 3, 0, 0, 4, 0xBF0000BF},  {0, 90, 3, 1, 2, 4, 0xFF0000FF},  // 1 s: eye mode, face, the last fade key
        {2.5f, 90, 3, 1, 2, 4, 0xFF0000FF},  {5, 90, 5, 1, 2, 4, 0xFF0000FF},  {7.5f, 90, 5, 1, 2, 4, 0xFF0000FF},
        {10, 90, 5, 1, 2, 4, 0xFF0000FF},    {10, 90, 5, 1, 2, 4, 0xFF0000FF},  // past the last key: held
    };
    int n = 0;
    for (const Expect& e : frames) {
        Frame(250);
        ++n;
        EXPECT_FLOAT_EQ(g.objectPos[1][0], e.x) << "frame " << n;
        EXPECT_FLOAT_EQ(GetFramePosition(model->rootFrame, g_SceneRoot).x, e.x) << "frame " << n;
        EXPECT_FLOAT_EQ(g.objectRotY[1], e.angle) << "frame " << n;
        EXPECT_EQ(g.objectMotion[1], e.motion) << "frame " << n;
        EXPECT_EQ(model->currentMotion, e.motion) << "frame " << n;
        EXPECT_EQ(g.objectEyeMode[1], e.eyeMode) << "frame " << n;
        EXPECT_EQ(g.objectFace[1], e.face) << "frame " << n;
        EXPECT_EQ(g.lastScheduledSe, e.lastSe) << "frame " << n;
        EXPECT_EQ(g.fadeColor, e.fade) << "frame " << n;
        // The sound key at 0.5 s falls on the second 250 ms frame, so slot 4 must be playing right
        // then.
        if (n == 2) {
            EXPECT_EQ(IsSoundPlaying(state.seSounds[4]), 1);
        }
    }
    // Nine frames of 0.25 s each: 9 x 0.25 = 2.25.
    EXPECT_FLOAT_EQ(g.sceneClock, 2.25f);
}

TEST_F(CueTracks, TheNextStepPlaysEveryTrackToItsEnd)
{
    WriteModel("MDT\\a.MDT");
    WriteWave("se\\a.wav", 16000);
    Run("[OBJ1=MDT\\a][OBJMPOS1=1,0,0,4][OBJMPOS1=2,0,0,8][OBJMROT1=3,45]"
        "[OBJWKEY1=5,3][OBJWKEY1=15,5][OBJWEYEMODE1=10,OFF][OBJWFACE1=10,2][OBJWFACE1=20,6]"
        "[SE4=se\\a][SEWPLAY=0.5,4][FEADWAIT=20,255,0,0,255]");
    // A second Step taken before any frame forces every track to its last key at once.
    Step();
    GameState& g = g_GameState;
    EXPECT_EQ(g.objectPos[1][2], 8.0f);
    EXPECT_EQ(g.objectRotY[1], 45.0f);
    EXPECT_EQ(g.objectMotion[1], 5);
    EXPECT_EQ(state.objects[1]->currentMotion, 5);
    EXPECT_EQ(g.objectEyeMode[1], 1);
    EXPECT_EQ(g.objectFace[1], 6);
    EXPECT_EQ(g.fadeColor, 0xFFFF0000u);  // alpha, then blue, green, red
    EXPECT_EQ(IsSoundPlaying(state.seSounds[4]), 1);
    // Then the tracks are empty, and the clock starts again.
    EXPECT_LT(g.positionTrack[1][0].time, 0.0f);
    EXPECT_EQ(g.sceneClock, 0.0f);
}

TEST_F(CueTracks, ScheduleNeverPlaysASlotTwiceInARow)
{
    WriteWave("se\\a.wav", 16000);
    WriteWave("se\\b.wav", 16000);
    struct Case {
        const char* schedule;
        int plays;
    } cases[] = {
        {"[SEWPLAY=0.125,4][SEWPLAY=0.25,4]", 1},
        {"[SEWPLAY=0.125,4][SEWPLAY=0.25,5][SEWPLAY=0.375,4]", 3},
        {"[SEWPLAY=0.25,7]", 0},  // an empty slot
    };
    // Each 125 ms frame covers one eighth of a second, so every key falls in a frame of its own.
    // Slot 4 twice in a row plays once. Alternating slots 4, 5 and 4 plays three times. Slot 7 has
    // no sound loaded and plays nothing.
    for (const Case& c : cases) {
        Run(std::string("[SE4=se\\a][SE5=se\\b]") + c.schedule);
        int plays = 0;
        for (int frame = 0; frame < 6; ++frame) {
            Frame(125);
            // Every playing sound is counted and then stopped, so the next frame shows only sounds
            // started again.
            for (SoundObject* sound : {state.seSounds[4], state.seSounds[5]}) {
                plays += IsSoundPlaying(sound);
                StopSound(sound);
            }
        }
        EXPECT_EQ(plays, c.plays) << c.schedule;
    }
}

TEST_F(CueTracks, FadeColourFromItsKeys)
{
    struct Case {
        const char* keys;
        f32 clock;
        u32 colour;
    } cases[] = {
        {"[FEADWAIT=20,255,255,0,0]", 0.5f, 0xFF0000FF},                       // one key: at once
        {"[FEADWAIT=10,0,0,0,0][FEADWAIT=20,255,0,255,0]", 0.5f, 0x00000000},  // before the first
        {"[FEADWAIT=10,0,0,0,0][FEADWAIT=20,255,0,255,0]", 1.5f, 0x7F007F00},
        {"[FEADWAIT=10,0,0,0,0][FEADWAIT=20,255,0,255,0]", 3.0f, 0xFF00FF00},
        {"[FEADWAIT=10,400,0,0,0]", 1.0f, 0xFF000000},  // parts above 1 are held at 255
        {"", 1.0f, 0x12345678},                         // no keys: the colour stays
    };
    for (const Case& c : cases) {
        Run(c.keys);
        // The colour starts at a known pattern, so the case with no keys can show that it is left
        // untouched.
        g_GameState.fadeColor = 0x12345678;
        g_GameState.sceneClock = c.clock;
        // With a zero frame delta the colour is read at exactly c.clock. In the third case, 1.5 s
        // lies halfway between the keys at 1 s and 2 s: 127.5 becomes 0x7F for both alpha and
        // green.
        g_FrameDelta = 0.0;
        UpdateCueTracks(state);
        EXPECT_EQ(g_GameState.fadeColor, c.colour) << c.keys << " at " << c.clock;
    }
}

TEST_F(CueTracks, LayersRunInTheirRangeAndBlendTheirWeight)
{
    WriteLayeredModel("MDT\\l.MDT");
    struct Case {
        const char* statements;
        f32 start;
        std::vector<f32> times;  // after each frame of 0.5 s
    } cases[] = {
        {"[BLSPEED3=0,0.5][BLRNGE3=0,2,4][BLLOOP3=0,TRUE]", 3.5f, {3.75f, 2, 2.25f}},
        {"[BLSPEED3=0,0.5][BLRNGE3=0,2,4][BLLOOP3=0,FALSE]", 3.5f, {3.75f, 4, 4}},
        {"[BLSPEED3=0,-0.5][BLRNGE3=0,2,4][BLLOOP3=0,TRUE]", 2.5f, {2.25f, 4, 3.75f}},
        {"[BLSPEED3=0,-0.5][BLRNGE3=0,2,4][BLLOOP3=0,FALSE]", 2.5f, {2.25f, 2, 2}},
        {"[BLSPEED3=0,2][BLLOOP3=0,TRUE]", 8.5f, {9.5f, 0, 1}},  // no range: the layer's own bounds
        {"[BLSPEED3=0,0]", 3.0f, {3, 3}},
    };
    // Speed 0.5 over a 0.5 s frame moves the time by 0.25. From 3.5 it goes to 3.75 and then
    // reaches 4, the range's end. A looping layer then jumps to the start, 2, and a non-looping
    // one stays at 4. Speed 2 with no range goes 8.5, 9.5, then 10.5, which passes the layer's own
    // end of 10 and restarts at 0, not at 0.5.
    for (const Case& c : cases) {
        Run(std::string("[OBJ3=MDT\\l]") + c.statements);
        AnimLayer* layer = state.objects[3]->layers[0];
        // The layer's time is set directly, so each case begins from its chosen start.
        layer->set->time = c.start;
        g_FrameDelta = 0.5;
        for (size_t i = 0; i < c.times.size(); ++i) {
            UpdateAnimationLayers(state);
            EXPECT_FLOAT_EQ(layer->set->time, c.times[i]) << c.statements << " frame " << i;
        }
        // The run flag is still 1 even for a non-looping layer held at its end.
        EXPECT_EQ(layer->runFlag, 1);
    }

    // A new weight is reached after one second of frames.
    Run("[OBJ3=MDT\\l][BLPOW3=0,0.5][BLPOW3=0,1]");
    AnimLayer* layer = state.objects[3]->layers[0];
    g_FrameDelta = 0.25;
    // The weight goes from 0.5 to 1 over one second. Each 0.25 s frame adds 0.125, so the weight
    // reaches 1 on the fourth frame and holds there on the fifth.
    for (f32 weight : {0.625f, 0.75f, 0.875f, 1.0f, 1.0f}) {
        UpdateAnimationLayers(state);
        EXPECT_FLOAT_EQ(layer->weight, weight);
    }
    // The eye mode reaches the layers every frame.
    g_GameState.objectEyeMode[3] = 1;
    UpdateCueTracks(state);
    EXPECT_EQ(layer->centreFlag, 1);
}

TEST_F(CueTracks, FacesApplyEachPresetListThatHoldsThem)
{
    WriteModel("MDT\\a.MDT");
    Run("[OBJ1=MDT\\a][OBJ2=MDT\\a]");
    MorphControllerObject* controller = AddFaces(state.objects[1]);
    MorphSetObject** sets = controller->sets;
    // Face 2 picks preset 2 of group 0, which holds poses 14 and 15. Set 0 takes the first pose
    // and set 2, the other group 0 set, takes the second. Set 1 is in group 1, which has only
    // preset 0, so it stays at 0.
    SetObjectFace(state, 1, 2);  // group 1 holds one preset only
    EXPECT_EQ(sets[0]->currentPose, 14);
    EXPECT_EQ(sets[0]->previousPose, 0);
    EXPECT_EQ(sets[1]->currentPose, 0);
    EXPECT_EQ(sets[2]->currentPose, 15);
    SetObjectFace(state, 1, 0);
    EXPECT_EQ(sets[0]->currentPose, 10);
    EXPECT_EQ(sets[0]->previousPose, 14);
    EXPECT_EQ(sets[1]->currentPose, 5);
    sets[0]->previousPose = 3;
    SetObjectFace(state, 1, 0);  // the same face again: the cross-fade is not restarted
    EXPECT_EQ(sets[0]->previousPose, 3);
    // Faces -1 and 3 are outside group 0's three presets and leave set 0 at pose 10.
    for (int face : {-1, 3})
        SetObjectFace(state, 1, face);
    EXPECT_EQ(sets[0]->currentPose, 10);
    // These last two calls cover a model without a morph controller and an index with no object;
    // nothing is checked after them.
    SetObjectFace(state, 2, 0);   // no controller
    SetObjectFace(state, 10, 0);  // no such object
}

}  // namespace
