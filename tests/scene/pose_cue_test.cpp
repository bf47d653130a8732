// Pose cues firing across frames and the presets they apply; SetModelMorphPose.
#include "core/memory.h"
#include "scene/model_build.h"
#include "scene/morph.h"
#include "tests/scene/model_fixture.h"

namespace {

struct PoseCues : ModelTest {
    // A looping motion 0..20 at 10 units a second and three morph sets in groups 0, 1, 0
    // with four poses each.
    ModelObject* MakeModel()
    {
        MotionEntry loop = MakeMotion("Loop", 0, 20, 10);
        loop.loop = 1;
        ModelObject* model = Load(TimelineModel({loop}));
        CreateMorphController(&model->morphController);
        for (i32 group : {0, 1, 0}) {
            MorphSetObject* set;
            CreateMorphSet(&set);
            set->presetGroup = group;
            set->poseCount = 4;
            set->poses = static_cast<MorphPose*>(MemAlloc(4 * sizeof(MorphPose)));
            AddMorphSet(model->morphController, set);
            ReleaseObject(set);
        }
        return model;
    }
    static void SetPresets(ModelObject* model, i32 group, std::initializer_list<std::vector<i32>> presets)
    {
        MorphControllerObject* c = model->morphController;
        c->presets[group] = static_cast<PosePreset*>(MemAlloc(static_cast<u32>(presets.size() * sizeof(PosePreset))));
        for (const std::vector<i32>& poses : presets) {
            PosePreset& p = c->presets[group][c->presetCounts[group]++];
            p.group = group;
            for (size_t i = 0; i < poses.size(); ++i)
                p.poses[i] = poses[i];
        }
    }
    static void SetCues(ModelObject* model, i32 group, std::initializer_list<PoseCue> cues)
    {
        model->poseCues[group] = static_cast<PoseCue*>(MemAlloc(static_cast<u32>(cues.size() * sizeof(PoseCue))));
        for (const PoseCue& cue : cues)
            model->poseCues[group][model->poseCueCounts[group]++] = cue;
    }
    static i32 Pose(ModelObject* model, i32 set) { return model->morphController->sets[set]->currentPose; }
    static i32 Previous(ModelObject* model, i32 set) { return model->morphController->sets[set]->previousPose; }
};

TEST_F(PoseCues, FireOnTheFrameThatPassesThem)
{
    ModelObject* model = MakeModel();
    SetPresets(model, 0, {{1, 2}, {3, 1}});
    SetPresets(model, 1, {{2}});
    SetCues(model, 0, {{12, 1}, {17, 5}});  // preset 5 does not exist: never fires
    SetCues(model, 1, {{15, 0}});

    UpdateModel(model, 0.5f);  // 0 -> 5
    UpdateModel(model, 0.5f);  // 5 -> 10
    EXPECT_EQ(Pose(model, 0), 0);
    UpdateModel(model, 0.5f);  // 10 -> 15: the cue at 12 and the one at 15
    EXPECT_EQ(Pose(model, 0), 3);
    EXPECT_EQ(Previous(model, 0), 0);
    EXPECT_EQ(Pose(model, 2), 1);  // the preset's second index: the group's second set
    EXPECT_EQ(Pose(model, 1), 2);  // group 1's own list
    UpdateModel(model, 0.5f);      // 15 -> 20: the cue at 15 again (its time is the boundary)
    EXPECT_EQ(Pose(model, 1), 2);
    EXPECT_EQ(Pose(model, 0), 3);
}

// Truncated times: 11.9 -> 12.4 encloses 12; a wrap back to the start fires nothing, and
// the frame after it fires the cues from the start on.
TEST_F(PoseCues, TruncatedTimesAndWraps)
{
    ModelObject* model = MakeModel();
    SetPresets(model, 0, {{1, 1}, {2, 2}});
    SetCues(model, 0, {{0, 1}, {12, 0}});
    model->time = 11.9f;
    UpdateModel(model, 0.05f);
    EXPECT_EQ(Pose(model, 0), 1);

    model->time = 19.0f;
    UpdateModel(model, 0.5f);  // past 20: back to 0, no cue
    EXPECT_EQ(model->time, 0.0f);
    EXPECT_EQ(Pose(model, 0), 1);
    UpdateModel(model, 0.1f);  // 0 -> 1: the cue at 0
    EXPECT_EQ(Pose(model, 0), 2);
}

// Versions 11 to 13 keep one cue list: indices of group 0's presets (those whose group is 0)
// stay in group 0, the others below twice its count go to group 1, less that count. From
// 14 each list keeps the cues below its group's preset count.
TEST_F(PoseCues, CueListsFromTheTrailer)
{
    ModelObject* model = MakeModel();
    SetPresets(model, 0, {{1}, {2}, {3}});
    model->morphController->presets[0][2].group = 1;
    SetPresets(model, 1, {{1}});
    MdtTrailer trailer;
    trailer.poseCues[0] = {{1, 0}, {2, 2}, {3, 4}, {4, 6}, {5, -1}};
    ApplyTrailer(model, trailer, 13);
    ASSERT_EQ(model->poseCueCounts[0], 1);
    EXPECT_EQ(model->poseCues[0][0], (PoseCue{1, 0}));
    ASSERT_EQ(model->poseCueCounts[1], 2);
    EXPECT_EQ(model->poseCues[1][0], (PoseCue{2, -1}));  // kept, but names no preset
    EXPECT_EQ(model->poseCues[1][1], (PoseCue{3, 1}));

    trailer.poseCues[0] = {{1, 2}, {2, 3}};
    trailer.poseCues[1] = {{3, 0}, {4, 1}};
    trailer.poseCues[5] = {{5, 0}};
    ApplyTrailer(model, trailer, 14);
    EXPECT_EQ(model->poseCueCounts[0], 1);
    EXPECT_EQ(model->poseCueCounts[1], 1);
    EXPECT_EQ(model->poseCueCounts[5], 0);
    EXPECT_EQ(model->poseCues[1][0], (PoseCue{3, 0}));
}

TEST_F(PoseCues, SetModelMorphPose)
{
    ModelObject* model = MakeModel();
    model->morphController->sets[1]->poseCount = 2;
    SetModelMorphPose(model, 3);
    EXPECT_EQ(Pose(model, 0), 3);
    EXPECT_EQ(Pose(model, 1), 0);  // has only two poses
    EXPECT_EQ(Previous(model, 0), 0);
    SetModelMorphPose(model, -2);  // counts as 0
    EXPECT_EQ(Pose(model, 0), 0);
    EXPECT_EQ(Previous(model, 0), 3);
}

}  // namespace
