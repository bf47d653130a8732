// Morph playback on a mesh made in code: shapes approached by weight, the key lookup, the
// play modes (lip sync, group timers, cycles, eyes on the camera) and the pose fades, with
// the frame time, the random numbers and the speech level injected.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/frame_clock.h"
#include "core/memory.h"
#include "core/random.h"
#include "scene/mesh.h"
#include "scene/model.h"
#include "scene/morph.h"
#include "sound/sound_object.h"
#include "tests/scene/scene_fixture.h"

namespace {

constexpr u32 VERTICES = 3;

f32 g_level = 0.0f;
int InjectedLevel(SoundObject*, float* level)
{
    *level = g_level;
    return 1;
}

i32 g_random = 0;
i32 InjectedRandom() { return g_random; }

// Target k puts every vertex at x = 10 (k + 1); the mesh starts at x = 0. Vertex i keeps
// y = i, so a moved y would show a vertex written to the wrong place.
struct MorphPlayback : SceneTest {
    void SetUp() override
    {
        SceneTest::SetUp();
        SetRandomSource(InjectedRandom);
        SetSpeechLevelSource(InjectedLevel);
        g_random = 0;
        g_level = 0.0f;
        g_FrameDelta = 0.05;
        ASSERT_EQ(CreateMorphController(&controller), 1);
        mesh = MemAllocRecord<MeshObject>();
        InitObjectHeader(mesh, OBJ_MESH);
        mesh->vertexSize = sizeof(MeshVertex);
        mesh->vertexCount = VERTICES;
        mesh->vertexBufferCurrent = 1;
        mesh->systemVertices = static_cast<u8*>(MemAlloc(VERTICES * sizeof(MeshVertex)));
        for (u32 i = 0; i < VERTICES; ++i)
            Vertex(i)->position = {0.0f, static_cast<f32>(i), 0.0f};
    }
    void TearDown() override
    {
        ReleaseObject(controller);
        ReleaseObject(mesh);
        SetSpeechLevelSource(nullptr);
        SetRandomSource(nullptr);
        g_FrameDelta = 0.0;
        SceneTest::TearDown();
    }

    MeshVertex* Vertex(u32 i) { return reinterpret_cast<MeshVertex*>(mesh->systemVertices) + i; }
    f32 X(u32 i = 0) { return Vertex(i)->position.x; }

    // A set over every mesh vertex, or over the vertices the map names.
    MorphSetObject* AddSet(i32 mode, std::vector<MorphPose> poses, std::vector<MorphKey> keys, i32 targets = 2,
                           std::vector<u16> map = {0, 1, 2})
    {
        MorphSetObject* set;
        CreateMorphSet(&set);
        SetMorphSetMesh(set, mesh);
        set->mapCount = static_cast<i32>(map.size());
        set->vertexMap = static_cast<u16*>(MemAlloc(static_cast<u32>(map.size() * sizeof(u16))));
        set->vertexIds = static_cast<u32*>(MemAlloc(static_cast<u32>(map.size() * sizeof(u32))));
        std::memcpy(set->vertexMap, map.data(), map.size() * sizeof(u16));
        std::vector<MorphVertex> stored(map.size());
        std::vector<u32> meshIds(map.size(), 0xFFFFFFFF);  // no ID matches: the map stands
        for (i32 k = 0; k < targets; ++k) {
            for (size_t i = 0; i < stored.size(); ++i)
                stored[i].position = {10.0f * (k + 1), static_cast<f32>(map[i] == MORPH_NO_VERTEX ? 0 : map[i]), 0.0f};
            EXPECT_EQ(AddMorphTarget(set, stored.data(), "shape", meshIds.data(), set->mapCount), 1);
        }
        for (const MorphKey& key : keys)
            AddMorphKey(set, key.time, key.target);
        set->playMode = mode;
        set->poseCount = static_cast<i32>(poses.size());
        if (!poses.empty()) {
            set->poses = static_cast<MorphPose*>(MemAlloc(static_cast<u32>(poses.size() * sizeof(MorphPose))));
            std::memcpy(set->poses, poses.data(), poses.size() * sizeof(MorphPose));
        }
        AddMorphSet(controller, set);
        ReleaseObject(set);
        return set;
    }

    void Update(f32 t = 0.0f) { UpdateMorphController(controller, &model, t); }
    void Reset()
    {
        for (u32 i = 0; i < VERTICES; ++i)
            Vertex(i)->position.x = 0.0f;
    }

    MorphControllerObject* controller = nullptr;
    MeshObject* mesh = nullptr;
    ModelObject model{};
};

TEST_F(MorphPlayback, KeysAroundATime)
{
    MorphSetObject* set = AddSet(0, {}, {});
    const MorphKey* a;
    const MorphKey* b;
    EXPECT_EQ(FindMorphKeys(set, 5.0f, &a, &b), 0);
    EXPECT_EQ(a, nullptr);
    // Given out of order: the lookups still find them in time order.
    for (MorphKey key : {MorphKey{20, 1}, MorphKey{0, 0}, MorphKey{10, 1}})
        AddMorphKey(set, key.time, key.target);
    struct Case {
        f32 time;
        f32 a;  // -1: none
        f32 b;
    } cases[] = {{-5, 0, -1}, {0, 0, -1}, {4, 0, 10}, {10, 10, -1}, {15, 10, 20}, {20, 20, -1}, {99, 20, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(FindMorphKeys(set, c.time, &a, &b), 1);
        ASSERT_NE(a, nullptr) << c.time;
        EXPECT_EQ(a->time, c.a) << c.time;
        EXPECT_EQ(b ? b->time : -1.0f, c.b) << c.time;
    }
}

TEST_F(MorphPlayback, WeightsApproachTheShapeOverFrames)
{
    // Keys: x = 10 at 0, x = 20 at 10; the fourth vertex slot moves no mesh vertex.
    MorphSetObject* set = AddSet(0, {}, {{0, 0}, {10, 1}}, 2, {0, 1, MORPH_NO_VERTEX});
    for (int frame = 0; frame < 3; ++frame)
        ApplyMorph(set, 5.0f, 0.5f);
    EXPECT_FLOAT_EQ(X(0), 15.0f * 0.875f);  // half the rest each frame toward 15
    EXPECT_FLOAT_EQ(X(2), 0.0f);
    for (u32 i = 0; i < VERTICES; ++i)
        EXPECT_EQ(Vertex(i)->position.y, static_cast<f32>(i));
    EXPECT_EQ(mesh->vertexBufferCurrent, 0u) << "the next draw must upload";

    ApplyMorph(set, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(X(1), 20.0f);
    ApplyMorph(set, -3.0f, 1.0f);  // before the first key: that key's shape
    EXPECT_FLOAT_EQ(X(1), 10.0f);

    // One key shows its target at every time; a key naming no target leaves the mesh alone.
    MorphSetObject* single = AddSet(0, {}, {{0, 1}});
    ApplyMorph(single, 123.0f, 1.0f);
    EXPECT_FLOAT_EQ(X(0), 20.0f);
    for (i32 bad : {2, -1}) {
        MorphSetObject* stray = AddSet(0, {}, {{0, bad}});
        ApplyMorph(stray, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(X(0), 20.0f) << bad;
    }
}

TEST_F(MorphPlayback, LipSyncFollowsTheLevel)
{
    // The pose's keys run from x = 10 (closed, time 0) to x = 20 (open, time 10); rate 200 %.
    struct Case {
        const char* what;
        f32 level;
        f32 times[3];  // lip time after each frame, 10 per second toward the goal
    } cases[] = {
        {"loud: the gain opens it fully", 0.5f, {5.0f, 7.5f, 8.75f}},
        {"louder still: clamped to the pose's end", 3.0f, {5.0f, 7.5f, 8.75f}},
        {"a quarter: half open", 0.25f, {2.5f, 3.75f, 4.375f}},
        {"silent", 0.0f, {0.0f, 0.0f, 0.0f}},
    };
    auto* sound = MemAllocRecord<SoundObject>();
    InitObjectHeader(sound, OBJ_SOUND);
    for (const Case& c : cases) {
        MorphSetObject* set = AddSet(1, {{0, 10, 200}}, {{0, 0}, {10, 1}});
        AttachSoundToMorphSets(controller, sound);
        g_level = c.level;
        for (f32 expected : c.times) {
            Update();
            EXPECT_FLOAT_EQ(set->time, expected) << c.what;
            EXPECT_FLOAT_EQ(X(0), 10.0f + expected) << c.what;
        }
        set->playMode = 0;  // out of the way of the next case
    }
    // Without a sound the mouth shuts at once.
    MorphSetObject* last = controller->sets[controller->setCount - 1];
    last->playMode = 1;
    g_level = 0.5f;
    Update();
    EXPECT_GT(last->time, 0.0f);
    AttachSoundToMorphSets(controller, nullptr);
    Update();
    EXPECT_EQ(last->time, 0.0f);
    ReleaseObject(sound);
}

TEST_F(MorphPlayback, SetsHoldTheirMeshAndSound)
{
    auto* sound = MemAllocRecord<SoundObject>();
    InitObjectHeader(sound, OBJ_SOUND);
    MorphSetObject* set = AddSet(1, {{0, 10, 100}}, {{0, 0}});
    AddRefObject(set);
    EXPECT_EQ(mesh->header.refCount, 2);
    AttachSoundToMorphSets(controller, sound);
    AttachSoundToMorphSets(controller, sound);
    EXPECT_EQ(sound->header.refCount, 2);
    // The owner gives its references back; the set keeps both until it goes.
    ReleaseObject(sound);
    ReleaseObject(controller);
    controller = nullptr;
    g_level = 0.5f;
    ApplyMorph(set, 0.0f, 1.0f);
    EXPECT_EQ(set->sound->header.refCount, 1);
    EXPECT_EQ(mesh->header.refCount, 2);
    ReleaseObject(set);
    EXPECT_EQ(mesh->header.refCount, 1);
}

TEST_F(MorphPlayback, GroupTimersPlayTogetherThenWait)
{
    // Two blink sets of group 3 whose poses end at 10 and 20; the timers start at -0.5 s.
    g_FrameDelta = 0.125;
    g_random = 5;
    ReleaseObject(controller);
    CreateMorphController(&controller);
    MorphSetObject* shortSet = AddSet(2, {{0, 10, 3.7f}}, {{0, 0}, {20, 1}});
    MorphSetObject* longSet = AddSet(2, {{0, 20, 3.2f}}, {{0, 0}, {20, 1}});
    g_random = 37;
    const f32 expected[][2] = {{0, 0},         {0, 0},      {0, 0},       {0, 0},  // timer -0.375 .. 0
                               {6.25f, 6.25f}, {10, 12.5f}, {10, 18.75f}, {10, 20}};
    for (const auto& times : expected) {
        Update();
        EXPECT_FLOAT_EQ(shortSet->time, times[0]);
        EXPECT_FLOAT_EQ(longSet->time, times[1]);
    }
    // Both reached their ends: the group waits 3.7 s; other groups run on.
    EXPECT_FLOAT_EQ(controller->groupTimers[3], -3.7f);
    EXPECT_FLOAT_EQ(controller->groupTimers[4], 0.5f);
    Update();
    EXPECT_EQ(shortSet->time, 0.0f);
    EXPECT_FLOAT_EQ(X(0), 10.0f);  // the shape at the pose's start
}

TEST_F(MorphPlayback, CyclesAndOnceRunAtThePoseRate)
{
    g_FrameDelta = 0.1;
    struct Case {
        i32 mode;
        MorphPose pose;
        f32 times[5];  // shown after each frame
    } cases[] = {
        {3, {0, 10, 40}, {4, 8, 10, 4, 8}},
        {4, {0, 10, 40}, {4, 8, 10, 10, 10}},
        {3, {20, 30, 40}, {24, 28, 30, 24, 28}},  // the time runs from the pose's start
    };
    for (const Case& c : cases) {
        MorphSetObject* set = AddSet(c.mode, {c.pose}, {{0, 0}, {40, 1}});
        for (f32 expected : c.times) {
            Update();
            EXPECT_FLOAT_EQ(X(0), 10.0f + expected / 4.0f) << c.mode;
        }
        set->playMode = 0;
        set->keyCount = 0;
    }
}

TEST_F(MorphPlayback, PoseChangesFade)
{
    // Pose 0 starts at time 0 (x = 10), pose 1 at time 10 (x = 20).
    struct Case {
        const char* what;
        i32 mode;
        double dt;
        int frames;  // until the fade ends
        f32 firstX;  // the current pose's start, the old one laid over by 1 - blend
    } cases[] = {
        {"lip sync over 0.1 s", 1, 0.05, 2, 20.0f - 10.0f * 0.5f},
        {"group timer over a third of a second", 2, 0.1, 4, 20.0f - 10.0f * 0.7f},
    };
    for (const Case& c : cases) {
        g_FrameDelta = c.dt;
        Reset();
        MorphSetObject* set = AddSet(c.mode, {{0, 10, 0}, {10, 20, 0}}, {{0, 0}, {10, 1}});
        for (f32& timer : controller->groupTimers)
            timer = -100.0f;  // group sets stay at their pose's start
        Update();
        set->currentPose = 1;
        for (int frame = 1; frame <= c.frames; ++frame) {
            Update();
            if (frame == 1) {
                EXPECT_FLOAT_EQ(X(0), c.firstX) << c.what;
            }
            EXPECT_EQ(set->previousPose, frame < c.frames ? 0 : 1) << c.what << " frame " << frame;
        }
        Update();
        EXPECT_FLOAT_EQ(X(0), 20.0f) << c.what;
        set->playMode = 0;
        set->keyCount = 0;
    }
}

TEST_F(MorphPlayback, EyesFollowTheCamera)
{
    // The eye frame is the mesh owner's first child, at the origin; the owner stands 100 to
    // the right. The pose maps the direction's 0..1 onto times 0..40 (x = 10 .. 20).
    FrameObject* head = Make(nullptr, "Head");
    FrameObject* eye = Make(head, "Eye");
    SetFramePosition(head, g_SceneRoot, 100, 0, 0);
    UpdateFrameWorld(g_SceneRoot);
    SetFramePosition(eye, head, -100, 0, 0);
    UpdateFrameWorld(g_SceneRoot);
    mesh->ownerFrame = head;
    struct Case {
        i32 mode;
        D3DXVECTOR3 camera;
        f32 f;
    } cases[] = {
        {5, {0, 0, -100}, 0.5f},                               // straight ahead
        {5, {-25, 0, -100}, 0.25f}, {5, {80, 0, -100}, 1.0f},  // clamped
        {5, {100, 0, 0}, 0.5f},                                // no depth
        {6, {0, 50, -100}, 1.0f},   {6, {0, -10, 100}, 0.4f},  // behind: the depth counts without its sign
    };
    for (const Case& c : cases) {
        Reset();
        SetFramePosition(g_CameraFrame, g_SceneRoot, c.camera);
        UpdateFrameWorld(g_SceneRoot);
        MorphSetObject* set = AddSet(c.mode, {{0, 40, 1}}, {{0, 0}, {40, 1}});
        Update();
        EXPECT_FLOAT_EQ(set->time, 40.0f * c.f) << c.mode << " " << c.camera.x;
        EXPECT_FLOAT_EQ(X(0), (10.0f + 10.0f * c.f) * 0.5f) << "half the way in one frame";
        for (int frame = 0; frame < 30; ++frame)
            Update();
        EXPECT_NEAR(X(0), 10.0f + 10.0f * c.f, 1e-4f);
        set->playMode = 0;
        set->keyCount = 0;
    }
    mesh->ownerFrame = nullptr;
}

TEST_F(MorphPlayback, ModesThatReadAPoseWithoutOne)
{
    // Lip sync without a pose plays the motion time; the others have no time to play.
    for (i32 mode = 1; mode <= 6; ++mode) {
        Reset();
        MorphSetObject* set = AddSet(mode, {}, {{0, 0}});
        set->currentPose = 4;
        set->previousPose = 2;
        Update();
        Update();
        EXPECT_EQ(X(0), mode == 1 ? 10.0f : 0.0f) << mode;
        set->playMode = 0;
        set->keyCount = 0;
    }
}

}  // namespace
