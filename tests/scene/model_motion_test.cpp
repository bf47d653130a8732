// The motion table's state machine: end rules, motion choice, cross-fades and layers,
// with a seeded generator for the random repeats.
#include <cmath>

#include "platform/math/quaternion.h"
#include "scene/animation.h"
#include "scene/frame_pose.h"
#include "tests/scene/model_fixture.h"

namespace {

std::mt19937 g_generator;
i32 Seeded() { return static_cast<i32>(g_generator() & 0x7FFFFFFF); }

MotionEntry Loop(f32 start, f32 end, f32 speed, i32 repeats)
{
    MotionEntry e = MakeMotion("Loop", start, end, speed);
    e.loop = 1;
    e.repeatCount = repeats;
    return e;
}

using ModelMotion = ModelTest;

TEST_F(ModelMotion, LoadedModelStartsPosedAtMotionZero)
{
    ModelObject* model = Load(TimelineModel({MakeMotion("Idle", 20, 40, 10)}));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->currentMotion, 0);
    EXPECT_EQ(model->time, 20.0f);  // the first update clamps the time into the motion
    EXPECT_EQ(BodyHeight(model), 20.0f);
}

TEST_F(ModelMotion, SpeedZeroNeverMovesAndStartsAtItsEnd)
{
    ModelObject* model = Load(TimelineModel({MakeMotion("A", 0, 10, 1), MakeMotion("Still", 30, 50, 0)}));
    SetModelMotion(model, 1);
    EXPECT_EQ(model->time, 50.0f);
    for (int i = 0; i < 10; ++i)
        UpdateModel(model, 1.0f);
    EXPECT_EQ(model->time, 50.0f);
    EXPECT_EQ(model->currentMotion, 1);
    EXPECT_EQ(BodyHeight(model), 50.0f);
}

// Loop with three repeats: four runs, then the next rule (here the chain).
TEST_F(ModelMotion, CountedRepeatsThenChain)
{
    MotionEntry dance = Loop(0, 10, 10, 3);
    dance.chain = 1;
    dance.next = 1;
    ModelObject* model = Load(TimelineModel({dance, MakeMotion("After", 50, 60, -10)}));
    int restarts = 0;
    int updates = 0;
    while (model->currentMotion == 0 && updates < 100) {
        f32 before = model->time;
        UpdateModel(model, 0.25f);
        ++updates;
        if (model->currentMotion == 0 && model->time < before)
            ++restarts;
    }
    EXPECT_EQ(restarts, 3);
    EXPECT_EQ(updates, 20);              // four runs of five steps of 2.5: a run ends when it passes 10
    EXPECT_EQ(model->repeatCounter, 0);  // cleared by the chain
    EXPECT_EQ(model->time, 60.0f);       // the next motion plays backward: it starts at its end
}

TEST_F(ModelMotion, EndlessLoopAndHold)
{
    ModelObject* model = Load(TimelineModel({Loop(0, 10, 10, 0), MakeMotion("Hold", 20, 30, 10)}));
    for (int i = 0; i < 40; ++i)
        UpdateModel(model, 0.3f);
    EXPECT_EQ(model->currentMotion, 0);
    EXPECT_LE(model->time, 10.0f);

    SetModelMotion(model, 1);
    for (int i = 0; i < 5; ++i)
        UpdateModel(model, 1.0f);
    EXPECT_EQ(model->currentMotion, 1);
    EXPECT_EQ(model->time, 30.0f);
    EXPECT_NEAR(BodyHeight(model), 30.0f, 1e-4f);
}

// A repeat counter left at 3 makes a motion with three repeats skip them.
TEST_F(ModelMotion, RepeatCounterCarriesOver)
{
    MotionEntry first = Loop(0, 10, 10, 3);
    first.chain = 1;
    first.next = 2;
    MotionEntry second = Loop(20, 30, 10, 3);
    ModelObject* model = Load(TimelineModel({first, MakeMotion("B", 0, 1, 1), second}));
    model->repeatCounter = 3;
    SetModelMotion(model, 2);
    EXPECT_EQ(model->repeatCounter, 3);
    UpdateModel(model, 1.0f);  // reaches the end: no repeat left, no chain, so it holds
    UpdateModel(model, 1.0f);
    EXPECT_EQ(model->time, 30.0f);
}

TEST_F(ModelMotion, RandomRepeatsFollowTheGenerator)
{
    SetRandomSource(Seeded);
    for (u32 seed = 1; seed <= 30; ++seed) {
        MotionEntry random = MakeMotion("Random", 0, 10, 10);
        random.random = 1;
        random.randomNext = 2;
        ModelObject* model = Load(TimelineModel({random, MakeMotion("B", 0, 1, 1), MakeMotion("Next", 40, 50, 10)}));

        // What the same numbers must give: runs while the counter is below 10.
        std::mt19937 expected(seed);
        int expectedRuns = 0;
        for (i32 counter = 0; counter < 10; ++expectedRuns)
            counter += static_cast<i32>((expected() & 0x7FFFFFFF) % 5) + 1;

        g_generator.seed(seed);
        int runs = 0;
        while (model->currentMotion == 0 && runs < 50) {
            UpdateModel(model, 1.5f);  // each step runs past the end
            ++runs;
        }
        EXPECT_EQ(runs - 1, expectedRuns) << "seed " << seed;
        EXPECT_GE(runs - 1, 2);
        EXPECT_LE(runs - 1, 10);
        EXPECT_EQ(model->currentMotion, 2);
        EXPECT_EQ(model->randomCounter, 0);
        EXPECT_EQ(model->time, 40.0f);
    }
}

// Chained and random-next indices outside the table are clamped to it.
TEST_F(ModelMotion, OutOfTableIndicesAreClamped)
{
    MotionEntry chain = MakeMotion("Chain", 0, 10, 10);
    chain.chain = 1;
    chain.next = 300;
    MdtFile file = TimelineModel({chain});
    file.trailer.motions.resize(MOTION_TABLE_SIZE, MakeMotion("Filler", 0, 5, 1));
    file.trailer.motions[255] = MakeMotion("Last", 70, 80, 1);
    ModelObject* model = Load(file);
    UpdateModel(model, 1.5f);
    EXPECT_EQ(model->currentMotion, 255);
    EXPECT_EQ(model->time, 70.0f);

    model->motions[255].random = 1;
    model->motions[255].randomNext = -7;
    model->randomCounter = 10;
    model->time = 80.0f;
    UpdateModel(model, 1.0f);
    EXPECT_EQ(model->currentMotion, 0);

    SetModelMotion(model, 300);
    EXPECT_EQ(model->currentMotion, 255);
    SetModelMotion(model, -4);
    EXPECT_EQ(model->currentMotion, 0);
}

TEST_F(ModelMotion, MotionParameters)
{
    MotionEntry e = MakeMotion("P", 5, 15, 2.5f);
    e.repeatCount = 3;
    e.next = 7;
    ModelObject* model = Load(TimelineModel({e}));
    const f32 expected[] = {2.5f, 5.0f, 15.0f, 3.0f, 7.0f, -1.0f, -1.0f, -1.0f};
    for (i32 which = 0; which < 8; ++which) {
        EXPECT_EQ(GetModelMotionParam(model, which, 0), expected[which]) << which;
        EXPECT_EQ(GetCurrentMotionParam(model, which), expected[which]) << which;
    }
    EXPECT_EQ(GetModelMotionParam(model, 0, 999), 0.0f);  // clamped to entry 255, which is empty
}

// Blend time 2 at speed 1: the first frame shows the pose of the switch time, the second
// an even mix of it and the new motion, the third the new motion alone.
TEST_F(ModelMotion, CrossFadeFromTheSwitchTime)
{
    MotionEntry next = MakeMotion("Next", 30, 60, 1);
    next.blendTime = 2;
    ModelObject* model = Load(TimelineModel({MakeMotion("First", 0, 30, 1), next}));
    model->time = 10.0f;
    SetModelMotion(model, 1);
    EXPECT_EQ(model->switchTime, 10.0f);
    UpdateModel(model, 1.0f);
    EXPECT_NEAR(BodyHeight(model), 10.0f, 1e-4f);
    UpdateModel(model, 1.0f);
    EXPECT_NEAR(BodyHeight(model), (32.0f + 10.0f) / 2.0f, 1e-4f);
    UpdateModel(model, 1.0f);
    EXPECT_NEAR(BodyHeight(model), 33.0f, 1e-4f);
    EXPECT_EQ(model->remainingBlend, 0.0f);
}

// A motion played backward fades over its blend time like one played forward (the fade
// would otherwise grow and hold the old pose for good).
TEST_F(ModelMotion, BackwardMotionFadesByItsSpeedsMagnitude)
{
    MotionEntry back = MakeMotion("Back", 30, 60, -1);
    back.blendTime = 2;
    ModelObject* model = Load(TimelineModel({MakeMotion("First", 0, 30, 1), back}));
    model->time = 10.0f;
    SetModelMotion(model, 1);
    for (int i = 0; i < 3; ++i)
        UpdateModel(model, 1.0f);
    EXPECT_EQ(model->remainingBlend, 0.0f);
    EXPECT_NEAR(BodyHeight(model), 57.0f, 1e-4f);
}

// With reset the restarted time is posed at once; without it the end pose shows first.
TEST_F(ModelMotion, ResetPosesTheRestartAtOnce)
{
    for (i32 reset : {0, 1}) {
        MotionEntry loop = Loop(0, 10, 10, 0);
        loop.reset = reset;
        ModelObject* model = Load(TimelineModel({loop}));
        UpdateModel(model, 0.5f);
        UpdateModel(model, 0.6f);  // past the end: back to 0
        EXPECT_EQ(model->time, 0.0f);
        EXPECT_EQ(BodyHeight(model), reset ? 0.0f : 10.0f) << reset;
    }
}

// A model with one layer per mode, each moving "Body" 0 to 10 in z over times 0 to 10,
// played within times 2 to 8.
MdtFile LayeredModel(std::initializer_list<i32> modes)
{
    MdtFile file = TimelineModel({MakeMotion("M", 0, 100, 10)});
    for (i32 mode : modes) {
        MdtLayer layer;
        layer.set.tracks = {{"Body", 2, {MakeKey(0, {0, 0, 0}), MakeKey(10, {0, 0, 10})}}};
        layer.set.blendMode = 1;
        layer.weight = 1.0f;
        layer.mode = mode;
        layer.minTime = 2.0f;
        layer.maxTime = 8.0f;
        file.layers.push_back(layer);
    }
    return file;
}

// Layer modes: 0 follows the model, 1 keeps its own time, 2 is steered toward the camera.
TEST_F(ModelMotion, LayerTimes)
{
    MdtFile file = LayeredModel({0, 1, 2});
    ModelObject* model = Load(file);
    ASSERT_EQ(model->layerCount, 3);
    AnimLayer** layers = model->layers;
    EXPECT_EQ(layers[1]->set->time, 5.0f);  // the middle of its range at load

    SetFramePosition(g_CameraFrame, g_SceneRoot, 100.0f, 0.0f, 0.0f);  // far along +x
    UpdateFrameWorld(g_SceneRoot);
    layers[1]->set->time = 20.0f;
    UpdateModel(model, 0.5f);
    EXPECT_EQ(model->time, 5.0f);
    EXPECT_EQ(layers[0]->set->time, 5.0f);
    EXPECT_EQ(layers[1]->set->time, 8.0f);  // its own time, clamped to the range
    // Goal 8 (camera at +x), from 5 by half the distance.
    EXPECT_NEAR(layers[2]->set->time, 6.5f, 1e-4f);
    layers[2]->centreFlag = 1;
    layers[2]->set->time = 2.0f;
    UpdateModel(model, 0.5f);
    EXPECT_NEAR(layers[2]->set->time, 3.5f, 1e-4f);
}

// Modes 3 and above steer by the camera's height instead: c = minus the y of the camera's
// direction in the target's coordinates (the scene root here).
TEST_F(ModelMotion, LayersOfMode3AndAboveSteerByTheCamerasHeight)
{
    MdtFile file = LayeredModel({2, 3, 7});
    ModelObject* model = Load(file);
    ASSERT_EQ(model->layerCount, 3);
    AnimLayer** layers = model->layers;

    // The camera's direction (0.6, -0.8, 0): mode 2 aims at 2 + (0.3 + 0.5) x 6 = 6.8, modes
    // 3 and 7 at 2 + (0.4 + 0.5) x 6 = 7.4; each moves half the way from 5 in half a second.
    SetFramePosition(g_CameraFrame, g_SceneRoot, 60.0f, -80.0f, 0.0f);
    UpdateFrameWorld(g_SceneRoot);
    UpdateModel(model, 0.5f);
    EXPECT_NEAR(layers[0]->set->time, 5.9f, 1e-4f);
    EXPECT_NEAR(layers[1]->set->time, 6.2f, 1e-4f);
    EXPECT_NEAR(layers[2]->set->time, 6.2f, 1e-4f);

    // From above, the goal is the bottom of the range, clamped at -1.
    SetFramePosition(g_CameraFrame, g_SceneRoot, 0.0f, 100.0f, 0.0f);
    UpdateFrameWorld(g_SceneRoot);
    for (i32 i = 1; i < 3; ++i)
        layers[i]->set->time = 4.0f;
    UpdateModel(model, 0.5f);
    EXPECT_NEAR(layers[1]->set->time, 3.0f, 1e-4f);
    EXPECT_NEAR(layers[2]->set->time, 3.0f, 1e-4f);
}

}  // namespace
