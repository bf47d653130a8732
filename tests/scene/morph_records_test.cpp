// The morph records the model reader makes: targets matched to mesh vertices by ID, keys,
// the controller's group timers and its references.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/memory.h"
#include "core/object.h"
#include "core/random.h"
#include "scene/morph.h"
#include "sound/sound_object.h"

namespace {

struct MorphRecords : ::testing::Test {
    void SetUp() override { CreateObjectRegistry(); }
    void TearDown() override
    {
        DestroyObjectRegistry();
        SetRandomSource(nullptr);
    }
};

MorphVertex At(f32 x)
{
    MorphVertex v{};
    v.position = {x, 0, 0};
    return v;
}

// A set whose vertex IDs and map the caller filled, as the reader does.
MorphSetObject* SetWith(const std::vector<u32>& ids, const std::vector<u16>& map)
{
    MorphSetObject* set;
    CreateMorphSet(&set);
    set->mapCount = static_cast<i32>(ids.size());
    set->vertexIds = static_cast<u32*>(MemAlloc(static_cast<u32>(ids.size() * 4)));
    set->vertexMap = static_cast<u16*>(MemAlloc(static_cast<u32>(map.size() * 2)));
    std::memcpy(set->vertexIds, ids.data(), ids.size() * 4);
    std::memcpy(set->vertexMap, map.data(), map.size() * 2);
    return set;
}

TEST_F(MorphRecords, TargetsMatchMeshVerticesById)
{
    // Set slots name IDs 30, 10, 99; the mesh's vertices have IDs 10, 20, 30, 10.
    MorphSetObject* set = SetWith({30, 10, 99, 20}, {7, 7, 7, 7});
    const u32 meshIds[] = {10, 20, 30, 10};
    const MorphVertex stored[] = {At(0), At(1), At(2), At(3)};
    ASSERT_EQ(AddMorphTarget(set, stored, "Open", meshIds, 4), 1);
    const MorphVertex* target = set->targets[0];
    EXPECT_EQ(target[0].position.x, 2.0f);  // ID 30: mesh vertex 2
    EXPECT_EQ(set->vertexMap[0], 2);
    EXPECT_EQ(target[1].position.x, 3.0f);  // ID 10: the last match, vertex 3
    EXPECT_EQ(set->vertexMap[1], 3);
    EXPECT_EQ(target[2].position.x, 2.0f);  // no match: its own stored vertex, map kept
    EXPECT_EQ(set->vertexMap[2], 7);
    EXPECT_EQ(set->vertexMap[3], 1);
    EXPECT_STREQ(set->targetNames[0], "Open");

    // Another vertex count, or a count that is not the set's, is refused.
    EXPECT_EQ(AddMorphTarget(set, stored, "Short", meshIds, 3), 0);
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(AddMorphTarget(set, stored, "More", meshIds, 4), 1);
    EXPECT_EQ(set->targetCount, 10);
    EXPECT_EQ(set->targetCapacity, 16);
    ReleaseObject(set);
}

TEST_F(MorphRecords, KeysReplaceAtTheSameTime)
{
    MorphSetObject* set;
    CreateMorphSet(&set);
    EXPECT_EQ(set->layerLink, -1);
    for (i32 t = 0; t < 12; ++t)
        AddMorphKey(set, static_cast<f32>(t * 10), t % 3);
    AddMorphKey(set, 50.0f, 9);
    EXPECT_EQ(set->keyCount, 12);
    EXPECT_EQ(set->keys[5].target, 9);
    EXPECT_EQ(set->keyCapacity, 16);
    ReleaseObject(set);
}

i32 Fixed() { return 1234; }

TEST_F(MorphRecords, ControllerTimersAndReferences)
{
    SetRandomSource(Fixed);
    MorphControllerObject* controller;
    ASSERT_EQ(CreateMorphController(&controller), 1);
    EXPECT_EQ(controller->setCapacity, 8);
    for (f32 timer : controller->groupTimers)
        EXPECT_FLOAT_EQ(timer, -3.4f);  // -(1234 % 100) / 10

    MorphSetObject* set;
    CreateMorphSet(&set);
    for (int i = 0; i < 8; ++i)
        AddMorphSet(controller, set);
    EXPECT_EQ(set->header.refCount, 9);
    EXPECT_EQ(controller->setCapacity, 32);
    auto* sound = MemAllocRecord<SoundObject>();
    InitObjectHeader(sound, OBJ_SOUND);
    AttachSoundToMorphSets(controller, sound);
    EXPECT_EQ(set->sound, sound);
    EXPECT_EQ(sound->header.refCount, 2);  // one for the set, however often it is given
    AttachSoundToMorphSets(controller, nullptr);
    EXPECT_EQ(set->sound, nullptr);
    EXPECT_EQ(sound->header.refCount, 1);
    ReleaseObject(sound);
    ReleaseObject(set);
    ReleaseObject(controller);  // gives back the other eight
}

}  // namespace
