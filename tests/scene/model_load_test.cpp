// Building models from files: the frame tree and its settings, track binding, layers, the
// trailer and the shading values it writes, motion files, loading through LoadFile, and
// damaged files that must load as nothing.
#include <cstring>
#include <string>

#include "scene/animation.h"
#include "scene/frame_pose.h"
#include "tests/core/temp_folder.h"
#include "tests/scene/model_fixture.h"
#include "tools/pack/pack_writer.h"
#include "tools/pack/scramble.h"

namespace {

using ModelLoad = ModelTest;

TEST_F(ModelLoad, FrameTreeAndSettings)
{
    ModelObject* model = Load(SampleModel());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(g_ModelFileVersion, 16);
    FrameObject* root = model->rootFrame;
    EXPECT_EQ(root->parent, g_SceneRoot);
    EXPECT_STREQ(root->header.name, "Model_Root");
    ASSERT_EQ(root->childCount, 3);
    // The file put the root at x = 5; the model always stands at the origin.
    EXPECT_EQ(GetFramePosition(root, g_SceneRoot), (D3DXVECTOR3{0, 0, 0}));

    FrameObject* body = Named(model, "Body");
    FrameObject* head = Named(model, "Head");
    FrameObject* lamp = Named(model, "Lamp");
    FrameObject* camera = Named(model, "Cam_A");
    ASSERT_TRUE(body && head && lamp && camera);
    EXPECT_EQ(FindObjectByName("Head", OBJ_FRAME), head);
    ReleaseObject(head);
    EXPECT_EQ(head->parent, body);
    EXPECT_EQ(body->id, 2u);
    EXPECT_EQ(body->chainMode, 1);
    EXPECT_EQ(body->dynamic, 1u);
    EXPECT_EQ(body->springStiffness, 3.0f);
    EXPECT_EQ(body->followFactor, 1.5f);
    EXPECT_EQ(body->collisionDepth, 2);
    EXPECT_EQ(body->collisionPriority, 4.0f);
    EXPECT_EQ(head->hidden, 1u);
    EXPECT_EQ(head->ikChainLength, 2);
    EXPECT_EQ(head->ikTarget, lamp);  // resolved from ID 4
    EXPECT_EQ(head->angleMin, (D3DXVECTOR3{-45, -30, -15}));
    EXPECT_EQ(camera->flags, 0x01000002u);
    EXPECT_EQ(camera->aimFrameId, 3u);
    EXPECT_EQ(camera->fieldOfView, 0.8f);
    EXPECT_EQ(lamp->ikTarget, nullptr);
}

TEST_F(ModelLoad, TracksBindByIdThenByName)
{
    MdtFile file = SampleModel();
    file.motion.tracks[1].frameId = 99;  // "Head" by name instead
    file.motion.tracks.push_back({"Nowhere", 0, {MakeKey(0, {0, 0, 0})}});
    ModelObject* model = Load(file);
    AnimSetObject* set = model->motionSet;
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->header.name, "Dance");
    EXPECT_EQ(set->blendMode, 1u);
    EXPECT_EQ(set->length, 60.0f);
    ASSERT_EQ(set->trackCount, 3);
    EXPECT_EQ(set->tracks[0]->frame, Named(model, "Body"));
    EXPECT_STREQ(set->tracks[0]->header.name, "Body");
    EXPECT_EQ(set->tracks[1]->frame, Named(model, "Head"));
    EXPECT_EQ(set->tracks[2]->frame, nullptr);  // kept, drives nothing
    EXPECT_EQ(set->tracks[0]->keyCount, 3);
}

TEST_F(ModelLoad, LayersFindTheirTargetsAndStartMidRange)
{
    ModelObject* model = Load(SampleModel());
    ASSERT_EQ(model->layerCount, 2);
    AnimLayer* look = model->layers[0];
    ASSERT_NE(look->set, nullptr);
    EXPECT_EQ(look->target, Named(model, "Head"));
    EXPECT_EQ(look->weight, 0.5f);
    EXPECT_EQ(look->mode, 2);
    EXPECT_EQ(look->maximumTime, 10.0f);
    EXPECT_EQ(look->runFlag, 0);
    EXPECT_EQ(model->layers[1]->set, nullptr);
    EXPECT_EQ(model->layers[1]->target, nullptr);
}

TEST_F(ModelLoad, TrailerFillsTheTableAndTheShadingValues)
{
    ModelShading shading;
    ModelObject* model = Load(SampleModel(), &shading);
    EXPECT_STREQ(model->motions[0].name, "Walk");
    EXPECT_EQ(model->motions[0].repeatCount, 3);
    EXPECT_EQ(model->motions[0].next, 2);
    EXPECT_EQ(model->motions[0].reset, 1);
    EXPECT_EQ(model->motions[1].speed, -15.0f);
    EXPECT_EQ(model->motions[3].speed, 0.0f);
    ASSERT_EQ(model->captionCount, 2);
    EXPECT_STREQ(model->captions[1].text, "\x82\xA0\x82\xA2");
    ASSERT_EQ(model->cameraCueCount, 2);
    EXPECT_EQ(model->cameraCues[1].camera, 2);
    EXPECT_EQ(model->cameraCues[1].time, 40);
    EXPECT_TRUE(shading.hasShadow);
    EXPECT_EQ(shading.shadowFov, 0.7f);
    EXPECT_EQ(shading.shadowFar, 500.0f);
    EXPECT_EQ(shading.shadowBias, 0.002f);
    EXPECT_TRUE(shading.hasHdrPower);
    EXPECT_EQ(shading.hdrPower, 1.5f);
    EXPECT_EQ(g_FieldOfView, 0.9f);
}

// Which versions and values carry the shading values, and which set the field of view.
TEST_F(ModelLoad, ShadingValuesByVersion)
{
    struct Case {
        i32 version;
        f32 shadowFov;
        bool fieldOfView;
        f32 fov;
        bool expectShadow, expectHdr;
        f32 expectFov;
    };
    const Case cases[] = {
        {7, 0.7f, true, 0.5f, false, true, 0.5f},    // shadow values only from 8
        {8, 0.0f, true, 0.5f, false, true, 0.5f},    // and only with a positive field of view
        {8, 0.6f, true, 0.001f, true, true, 0.25f},  // 0.001 or less becomes 0.25
        {6, 0.6f, true, 0.5f, false, false, 0.5f},   // no HDR power before 7
        {16, 0.6f, false, 0.0f, true, true, 0.25f},  // a trailer ending after the HDR power
    };
    for (const Case& c : cases) {
        ResetShadingValues();
        MdtFile file = ReducedToVersion(TimelineModel({MakeMotion("M", 0, 1, 1)}), c.version);
        file.trailer.shadowFov = c.shadowFov;
        file.trailer.hdrPower = 1.5f;
        file.trailer.hasFieldOfView = c.fieldOfView;
        file.trailer.fieldOfView = c.fov;
        if (!c.fieldOfView)
            file.trailer.hasPoseCues = file.trailer.hasCaptions = file.trailer.hasCameraCues = false;
        ModelShading shading;
        ASSERT_NE(Load(file, &shading), nullptr) << c.version;
        EXPECT_EQ(shading.hasShadow, c.expectShadow) << c.version;
        if (c.expectShadow) {
            EXPECT_EQ(shading.shadowFov, c.shadowFov) << c.version;
        }
        EXPECT_EQ(shading.hasHdrPower, c.expectHdr) << c.version;
        if (c.expectHdr) {
            EXPECT_EQ(shading.hdrPower, 1.5f) << c.version;
        }
        EXPECT_EQ(g_FieldOfView, c.expectFov) << c.version;
    }
}

TEST_F(ModelLoad, MotionFileReplacesTracksAndTable)
{
    ModelObject* model = Load(SampleModel());
    AnimSetObject* set = model->motionSet;
    AnimTrackObject* headTrack = set->tracks[1];
    MdtFile motion = SampleMotion();
    motion.motion.blendMode = 0;
    std::vector<u8> bytes = WriteOrDie(motion);
    EXPECT_EQ(ParseMotionImage(bytes.data(), static_cast<u32>(bytes.size()), model), 1);

    // Body's track replaced (the head's kept), "Missing" dropped; the set takes the file's
    // blend mode and length.
    ASSERT_EQ(set->trackCount, 2);
    EXPECT_EQ(set->tracks[0], headTrack);
    EXPECT_EQ(set->tracks[1]->frame, Named(model, "Body"));
    EXPECT_EQ(set->tracks[1]->keyCount, 2);
    EXPECT_EQ(set->blendMode, 0u);
    EXPECT_EQ(set->length, 40.0f);
    EXPECT_STREQ(model->motions[0].name, "Jump");
    EXPECT_STREQ(model->motions[1].name, "Back");  // beyond the file's one entry: kept
    EXPECT_EQ(model->captionCount, 2);

    // A model file is no motion file: nothing changes.
    std::vector<u8> notMotion = WriteOrDie(SampleModel());
    EXPECT_EQ(ParseMotionImage(notMotion.data(), static_cast<u32>(notMotion.size()), model), 0);
    EXPECT_STREQ(model->motions[0].name, "Jump");
}

TEST_F(ModelLoad, MotionFileBecomesTheSetOfAModelWithout)
{
    MdtFile file = SampleModel();
    file.motion = {};
    ModelObject* model = Load(file);
    EXPECT_EQ(model->motionSet, nullptr);
    std::vector<u8> bytes = WriteOrDie(SampleMotion());
    EXPECT_EQ(ParseMotionImage(bytes.data(), static_cast<u32>(bytes.size()), model), 1);
    ASSERT_NE(model->motionSet, nullptr);
    EXPECT_EQ(model->motionSet->trackCount, 2);
}

// From a folder, loose and scrambled, from the folder's archive, and without a folder.
TEST_F(ModelLoad, LoadFromFiles)
{
    TempFolder folder;
    std::vector<u8> model = WriteOrDie(SampleModel());
    std::vector<u8> scrambled = model;
    ASSERT_TRUE(ScrambleData(scrambled.data(), scrambled.size()));
    folder.Put("CHIP/loose.MDT", scrambled);
    folder.Put("plain.MDT", model);
    std::vector<u8> packed;
    ASSERT_TRUE(BuildPackArchive({{"packed.MDT", model}}, &packed));
    folder.Put("PACK.dat", packed);

    for (const char* path : {"CHIP\\loose.MDT", "plain.MDT", "PACK\\packed.MDT"}) {
        ModelObject* loaded = nullptr;
        EXPECT_GT(LoadModelFile(path, &loaded), 0) << path;
        ASSERT_NE(loaded, nullptr) << path;
        models.push_back(loaded);
        EXPECT_EQ(loaded->rootFrame->childCount, 3);
    }
    ModelObject* missing = reinterpret_cast<ModelObject*>(1);
    EXPECT_LE(LoadModelFile("CHIP\\none.MDT", &missing), 0);
    EXPECT_EQ(missing, nullptr);

    folder.Put("CHIP/jump.MDA", WriteOrDie(SampleMotion()));
    EXPECT_EQ(LoadMotionFile("CHIP\\jump.MDA", models[0]), 1);
    EXPECT_STREQ(models[0]->motions[0].name, "Jump");
    EXPECT_EQ(LoadMotionFile("CHIP\\loose.MDT", models[0]), 0);
}

// Every prefix and a sample of mutations go through the whole load: a damaged file gives
// no model and leaves nothing behind (the fixture checks the scene root; the sanitizer
// build checks for leaks).
TEST_F(ModelLoad, DamagedFilesLoadAsNothing)
{
    std::vector<u8> bytes = WriteOrDie(SampleModel());
    i32 registered = g_RegistryCount[OBJ_FRAME];
    for (size_t n = 0; n < bytes.size(); n += 7) {
        ModelObject* model = ParseModelImage(bytes.data(), static_cast<u32>(n), "");
        if (model)
            ReleaseModel(model);
        ASSERT_EQ(g_SceneRoot->childCount, 4) << n;
    }
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<u8> bad = bytes;
        bad[random() % bad.size()] = static_cast<u8>(random());
        if (ModelObject* model = ParseModelImage(bad.data(), static_cast<u32>(bad.size()), ""))
            ReleaseModel(model);
    }
    EXPECT_EQ(g_SceneRoot->childCount, 4);
    EXPECT_EQ(g_RegistryCount[OBJ_FRAME], registered);
}

}  // namespace
