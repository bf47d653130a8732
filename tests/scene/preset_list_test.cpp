// Pose presets into the controller's group lists, by the file's version.
#include <gtest/gtest.h>

#include <vector>

#include "core/object.h"
#include "scene/model_build.h"
#include "scene/morph.h"

namespace {

struct PresetLists : ::testing::Test {
    void SetUp() override
    {
        CreateObjectRegistry();
        CreateMorphController(&controller);
    }
    void TearDown() override
    {
        ReleaseObject(controller);
        DestroyObjectRegistry();
    }
    std::vector<i32> Poses(i32 group, i32 preset, size_t count) const
    {
        const PosePreset& p = controller->presets[group][preset];
        return std::vector<i32>(p.poses, p.poses + count);
    }
    MorphControllerObject* controller = nullptr;
};

MdtFile WithSets(i32 version, std::initializer_list<i32> groups)
{
    MdtFile file;
    file.version = version;
    for (i32 g : groups) {
        MdtMorphSet set;
        set.presetGroup = g;
        file.morphSets.push_back(set);
    }
    return file;
}

// Versions 11 and 12: one list; each group takes its presets with the indices of other
// groups' sets taken out; presets of groups outside 0..9 go nowhere.
TEST_F(PresetLists, SingleListIsSortedIntoGroups)
{
    MdtFile file = WithSets(12, {0, 1, 0});
    file.presets[0] = {{"A", {1, 2, 3}, 0}, {"B", {4, 5, 6}, 1}, {"C", {7, 8, 9}, 0}, {"D", {1, 1, 1}, 12}};
    ASSERT_TRUE(BuildPresetLists(file, controller));
    ASSERT_EQ(controller->presetCounts[0], 2);
    EXPECT_STREQ(controller->presets[0][0].name, "A");
    EXPECT_EQ(Poses(0, 0, 2), (std::vector<i32>{1, 3}));
    EXPECT_EQ(Poses(0, 1, 2), (std::vector<i32>{7, 9}));
    ASSERT_EQ(controller->presetCounts[1], 1);
    EXPECT_EQ(Poses(1, 0, 1), (std::vector<i32>{5}));
    EXPECT_EQ(controller->presets[1][0].group, 1);
    for (i32 g = 2; g < PRESET_GROUPS; ++g)
        EXPECT_EQ(controller->presetCounts[g], 0);
}

// Only the first 49 sets are looked at: the indices of later sets stay, moved down.
TEST_F(PresetLists, OldRemovalCoversFortyNineSets)
{
    MdtFile file = WithSets(12, {});
    std::vector<i32> indices;
    for (i32 s = 0; s < 51; ++s) {
        MdtMorphSet set;
        set.presetGroup = s % 2;  // odd sets are in group 1
        file.morphSets.push_back(set);
        indices.push_back(100 + s);
    }
    file.presets[0] = {{"Even", indices, 0}};
    ASSERT_TRUE(BuildPresetLists(file, controller));
    // Sets 0, 2, ..., 48 (25 of them), then sets 49 and 50 whatever their group.
    std::vector<i32> expected;
    for (i32 s = 0; s < 49; s += 2)
        expected.push_back(100 + s);
    expected.push_back(149);
    expected.push_back(150);
    EXPECT_EQ(Poses(0, 0, expected.size()), expected);
}

TEST_F(PresetLists, GroupedListsAsStored)
{
    MdtFile file = WithSets(13, {0, 1});
    file.presets[3] = {{"Three", {4, 5}, 7}};
    ASSERT_TRUE(BuildPresetLists(file, controller));
    ASSERT_EQ(controller->presetCounts[3], 1);
    EXPECT_EQ(Poses(3, 0, 2), (std::vector<i32>{4, 5}));
    EXPECT_EQ(controller->presets[3][0].group, 7);

    MdtFile old = WithSets(10, {0});
    old.presets[0] = {{"Ignored", {1}, 0}};
    MorphControllerObject* fresh;
    CreateMorphController(&fresh);
    ASSERT_TRUE(BuildPresetLists(old, fresh));
    EXPECT_EQ(fresh->presetCounts[0], 0);
    ReleaseObject(fresh);
}

}  // namespace
