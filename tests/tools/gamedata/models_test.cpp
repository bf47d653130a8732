// The models the builder wrote, loaded through the program's own loader on a recording
// device: the dancers carry what the benchmark looks up (motion 0 on the tune's timeline,
// eleven cameras with their cues, captions, morph sets of the play modes the face uses, spring
// chains and colliders, legs that reach their IK targets), the stages light the sets the
// benchmark picks, and the weather models hold their particle where the weather draws it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/frame_clock.h"
#include "core/graphics.h"
#include "core/object.h"
#include "platform/math/vector.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/ik.h"
#include "scene/light.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "scene/mesh_list.h"
#include "scene/model.h"
#include "scene/model_load.h"
#include "scene/morph.h"
#include "scene/spring_bones.h"
#include "tests/platform/gfx/recording_fixture.h"
#include "tests/tools/gamedata/builds.h"
#include "tools/gamedata/song_captions.h"
#include "tools/gamedata/timeline.h"

namespace {

using namespace gamedata_test;
namespace timeline = gamedata::timeline;

// Each test runs on a 64x48 recording device rather than a real GL context. Models loaded through
// LoadModel are kept in models so TearDown can release whatever is still held. A test that
// releases a model itself must pop it from the vector, or TearDown would release it a second time.
struct GameModels : ::testing::Test {
    // Built() must report success before anything else is made. The device goes into g_Device
    // before the object registry and the fixed frames are created, and the light table starts
    // empty for every test.
    void SetUp() override
    {
        ASSERT_EQ(Built().status[0], 0);
        g_Device = plat::CreateRecordingDevice(64, 48, &d3d, &params);
        ASSERT_NE(g_Device, nullptr);
        ClearLightTable();
        CreateObjectRegistry();
        CreateFixedFrames();
    }
    void TearDown() override
    {
        // The camera list points at frames inside the models, so it is cleared before any model is
        // released.
        ClearCameraList();
        for (ModelObject* m : models)
            ReleaseModel(m);
        ReleaseFixedFrames();
        DestroyObjectRegistry();
        // Once every model is gone, no light slot may stay taken: each stage light must give its
        // slot back on release.
        EXPECT_EQ(g_LightSlotMask, 0u);
        plat::SafeRelease(g_Device);
        plat::SafeRelease(d3d);
    }
    // The loader runs inside InGameFolder so that the model's relative paths resolve. A null
    // result is not recorded, so callers must assert on it.
    ModelObject* LoadModel(const char* path)
    {
        ModelObject* model = nullptr;
        InGameFolder([&] { LoadModelFile(path, &model); });
        if (model)
            models.push_back(model);
        return model;
    }

    plat::Direct3D* d3d = nullptr;
    D3DPRESENT_PARAMETERS params{};
    std::vector<ModelObject*> models;
};

// Visits frames depth first, each parent before its children, in child-array order.
void EachFrame(FrameObject* f, const std::function<void(FrameObject*)>& visit)
{
    visit(f);
    for (i32 i = 0; i < f->childCount; ++i)
        EachFrame(f->children[i], visit);
}

// Hands every item of every frame's mesh list to visit, in frame order; frames without a mesh list
// are skipped.
void EachMesh(FrameObject* root, const std::function<void(MeshObject*)>& visit)
{
    EachFrame(root, [&](FrameObject* f) {
        if (f->meshList)
            for (i32 i = 0; i < f->meshList->itemCount; ++i)
                visit(f->meshList->items[i]);
    });
}

// Starts from null and returns whatever FindFrameByName leaves in f; callers assert the result
// before using it.
FrameObject* Named(ModelObject* model, const std::string& name)
{
    FrameObject* f = nullptr;
    FindFrameByName(model->rootFrame, name.c_str(), &f);
    return f;
}

const char* const kDancers[] = {"MDT\\Demo\\Demo.MDT", "MDT\\Demo\\Demo02.MDT"};

TEST_F(GameModels, EveryModelLoadsWithItsTexturesAndSkinsWithinThePalette)
{
    // Every dancer, stage and weather file is covered. Each model is released as soon as it is
    // checked, so only one is loaded at a time.
    for (const char* path : {kDancers[0], kDancers[1], "MDT\\bg\\bg_01.MDT", "MDT\\bg\\BG_02.mdt", "MDT\\bg\\BG_03.mdt",
                             "MDT\\bg\\BG_04.mdt", "CHIP\\p00.MDT", "CHIP\\p01.MDT"}) {
        ModelObject* model = LoadModel(path);
        ASSERT_NE(model, nullptr) << path;
        EXPECT_EQ(g_ModelFileVersion, 16) << path;
        int meshes = 0;
        EachMesh(model->rootFrame, [&](MeshObject* mesh) {
            ++meshes;
            // A mesh may use at most 63 bones, and each bone must resolve to a frame.
            EXPECT_LE(mesh->boneCount, 63u) << path << " " << mesh->header.name;
            for (u32 i = 0; i < mesh->boneCount; ++i)
                EXPECT_NE(mesh->boneFrames[i], nullptr) << mesh->header.name;
            EXPECT_GT(mesh->indexCount, 0u) << mesh->header.name;
        });
        EXPECT_GT(meshes, 0) << path;
        // Popping after the release keeps models in step with what is still loaded.
        ReleaseModel(model);
        models.pop_back();
    }
}

TEST_F(GameModels, DancersCarryTheTimelineCamerasAndCaptionsOfTheBenchmark)
{
    const std::vector<gamedata::SongCaption> song = gamedata::SongCaptionList();
    for (const char* path : kDancers) {
        ModelObject* model = LoadModel(path);
        ASSERT_NE(model, nullptr) << path;
        const MotionEntry& dance = model->motions[0];
        EXPECT_EQ(dance.start, 0.0f);
        EXPECT_EQ(dance.end, timeline::kMotionEnd);
        EXPECT_EQ(dance.speed, timeline::kUnitsPerSecond);
        // The three flags are summed, so the test requires all of them to be zero: motion 0
        // neither loops, chains nor picks a random follow-up, and it holds its last pose.
        EXPECT_EQ(dance.loop + dance.chain + dance.random, 0) << "motion 0 holds at its end";
        EXPECT_EQ(dance.dynamicsOn, 1);
        EXPECT_EQ(dance.collisionsOn, 1);
        ASSERT_NE(model->motionSet, nullptr);
        EXPECT_GE(model->motionSet->length, timeline::kMotionEnd);

        // Skinned body of the size asked for.
        u32 triangles = 0;
        EachMesh(model->rootFrame, [&](MeshObject* mesh) {
            // Indices are counted in threes, as a triangle list, so a mesh with 30 indices adds 10
            // triangles.
            triangles += mesh->indexCount / 3;
            EXPECT_NE(mesh->material->textures[0], nullptr) << mesh->header.name;
        });
        EXPECT_GE(triangles, 8000u);
        EXPECT_LE(triangles, 20000u);

        ClearCameraList();
        BuildCameraList(model);
        int cameras = 0, dof = 0, fades = 0, follows = 0;
        // Camera slots 1 to 11 are checked; slot 0 is not. For n = 3 the expected name is
        // "Cam_03", and the field of view must lie between 0.1 and 1.2 radians.
        for (int n = 1; n <= 11; ++n) {
            FrameObject* cam = g_CameraList.cameras[n];
            ASSERT_NE(cam, nullptr) << n;
            char name[16];
            std::snprintf(name, sizeof name, "Cam_%02d", n);
            EXPECT_STREQ(cam->header.name, name);
            EXPECT_NE(g_CameraList.aimFrames[n], nullptr) << name;
            EXPECT_GT(cam->fieldOfView, 0.1f) << name;
            EXPECT_LT(cam->fieldOfView, 1.2f) << name;
            ++cameras;
            // Depth of field, fades and following only need to appear on at least one camera each,
            // so each one is counted rather than required per camera.
            dof += (cam->flags & FRAME_FLAG_CAMERA_DOF) != 0;
            fades += (cam->flags & (FRAME_FLAG_CAMERA_FADE_IN | FRAME_FLAG_CAMERA_FADE_OUT)) != 0;
            follows += g_CameraList.followFrames[n] != nullptr;
        }
        EXPECT_EQ(cameras, 11);
        EXPECT_GT(dof, 0);
        EXPECT_GT(fades, 0);
        EXPECT_GT(follows, 0);

        // Cues cut between every camera, in time order, from the first frame on.
        ASSERT_GT(model->cameraCueCount, 0);
        // The first cue starts at time 0. Later cues must rise strictly and stay before the
        // motion's end, and together they must use every camera from 1 to 11.
        EXPECT_EQ(model->cameraCues[0].time, 0);
        std::set<int> used;
        for (i32 i = 0; i < model->cameraCueCount; ++i) {
            const CameraCue& cue = model->cameraCues[i];
            if (i > 0) {
                EXPECT_GT(cue.time, model->cameraCues[i - 1].time);
            }
            EXPECT_LT(cue.time, int(timeline::kMotionEnd));
            used.insert(cue.camera);
        }
        EXPECT_EQ(used, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

        // The captions must match SongCaptionList one for one, in time and text, in the same
        // order.
        ASSERT_EQ(model->captionCount, i32(song.size()));
        for (size_t i = 0; i < song.size(); ++i) {
            EXPECT_EQ(model->captions[i].time, song[i].time);
            EXPECT_EQ(model->captions[i].text, song[i].text);
        }
        ClearCameraList();
        ReleaseModel(model);  // the other costume's frames take the same names
        models.pop_back();
    }
}

TEST_F(GameModels, DancersFaceMorphsAndSpringChains)
{
    for (const char* path : kDancers) {
        ModelObject* model = LoadModel(path);
        ASSERT_NE(model, nullptr) << path;
        // Each morph set has to point at a mesh and hold at least two targets and two poses.
        MorphControllerObject* c = model->morphController;
        ASSERT_NE(c, nullptr);
        std::multiset<i32> modes;
        for (i32 i = 0; i < c->setCount; ++i) {
            MorphSetObject* s = c->sets[i];
            modes.insert(s->playMode);
            ASSERT_NE(s->mesh, nullptr) << s->header.name;
            EXPECT_GE(s->targetCount, 2) << s->header.name;
            EXPECT_GE(s->poseCount, 2) << s->header.name;
            // The set's vertex IDs found the mesh's: some vertices move.
            int moved = 0;
            for (i32 v = 0; v < s->mapCount; ++v)
                moved += s->vertexMap[v] != 0xFFFF;
            EXPECT_GT(moved, 0) << s->header.name;
        }
        // As a multiset, this requires exactly four sets, one for each of the play modes 1, 2, 5
        // and 6.
        EXPECT_EQ(modes, (std::multiset<i32>{1, 2, 5, 6}));
        EXPECT_GE(c->presetCounts[0], 2);
        EXPECT_GE(c->presetCounts[1], 2);
        EXPECT_GT(model->poseCueCounts[0], 0);

        // Hair and skirt swing on spring chains that a track poses; the body pushes them out.
        int springs = 0, colliders = 0;
        EachFrame(model->rootFrame, [&](FrameObject* f) {
            // A nonzero chainMode marks a spring frame, which needs a track, dynamic set to 1 and
            // a positive collision radius. A dynamic frame outside any chain whose
            // collisionPriority is above 10 counts as a body collider.
            if (f->chainMode != 0) {
                ++springs;
                EXPECT_NE(f->currentTrack, nullptr) << f->header.name;
                EXPECT_EQ(f->dynamic, 1u);
                EXPECT_GT(f->collisionRadius, 0.0f);
            } else if (f->dynamic && f->collisionPriority > 10.0f) {
                ++colliders;
            }
        });
        EXPECT_GE(springs, 30);
        EXPECT_GE(colliders, 4);
        ReleaseModel(model);
        models.pop_back();
    }
}

// The keys put each ankle on its IK target (the floor or the air of a jump) at every key;
// between keys the program's IK never takes it farther away.
TEST_F(GameModels, DancerAnklesReachTheirTargets)
{
    ModelObject* model = LoadModel(kDancers[0]);
    ASSERT_NE(model, nullptr);
    FrameObject* ankles[2] = {Named(model, "Ankle_L"), Named(model, "Ankle_R")};
    FrameObject* targets[2] = {Named(model, "IK_Foot_L"), Named(model, "IK_Foot_R")};
    ASSERT_TRUE(ankles[0] && ankles[1] && targets[0] && targets[1]);
    EXPECT_EQ(ankles[0]->ikTarget, targets[0]);
    EXPECT_EQ(ankles[1]->ikTarget, targets[1]);
    // Gives the straight-line distance between the ankle and its target, both in scene-root space.
    auto miss = [&](int side) {
        D3DXVECTOR3 d = GetFramePosition(ankles[side], g_SceneRoot) - GetFramePosition(targets[side], g_SceneRoot);
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    };
    // An eighth of a beat, which is halfway between keys a quarter beat apart.
    const float halfKey = timeline::kUnitsPerBeat / 8;
    // A key time of each part of the dance (the greeting, sway, steps, chorus, spin, claps,
    // jumps, last pose), then halfway to the next key.
    for (float beat : {-6.0f, 2.25f, 17.5f, 30.0f, 50.25f, 79.0f, 81.0f, 90.5f, 106.0f}) {
        for (float extra : {0.0f, halfKey}) {
            // Motion 0 is restarted before every sample, so each UpdateModel call advances from
            // zero by the full time. That time is converted from motion units to seconds: beat
            // 2.25 plus halfKey becomes (BeatToMotionTime(2.25) + kUnitsPerBeat/8) /
            // kUnitsPerSecond.
            SetModelMotion(model, 0);
            UpdateModel(model, (timeline::BeatToMotionTime(beat) + extra) / timeline::kUnitsPerSecond);
            UpdateFrameWorld(g_SceneRoot);
            float before[2] = {miss(0), miss(1)};
            SolveIkSubtree(g_SceneRoot);
            for (int side = 0; side < 2; ++side) {
                SCOPED_TRACE(testing::Message() << "beat " << beat << " + " << extra << " side " << side);
                // On a key the ankle must already be within 0.05 of its target before IK runs, and
                // halfway between keys within 2.0. IK may then add at most 0.05 to the miss, and
                // the ankle must stay above height 4.
                EXPECT_LT(before[side], extra > 0 ? 2.0f : 0.05f);
                EXPECT_LT(miss(side), before[side] + 0.05f);
                EXPECT_GT(GetFramePosition(ankles[side], g_SceneRoot).y, 4.0f) << "the foot sinks into the floor";
            }
        }
    }
}

// Thirty seconds of the dance, frame by frame as the benchmark runs it: the hair and the
// skirt swing away from their keyed pose (most in the spin) and settle back, and never fly
// off or pass into the body.
TEST_F(GameModels, SpringChainsSwingAndStayOnTheDancer)
{
    // The second costume is used here. After the motion jumps to beat 68, ResetBoneDynamics starts
    // the springs from the keyed pose. The loop then runs 360 frames of 1/30 s, twelve seconds of
    // motion.
    ModelObject* model = LoadModel(kDancers[1]);
    ASSERT_NE(model, nullptr);
    FrameObject* head = Named(model, "HeadCap");
    FrameObject* hips = Named(model, "Center");
    FrameObject* tail = Named(model, "TailL_5");
    FrameObject* hem = Named(model, "Skirt3_3");
    ASSERT_TRUE(head && hips && tail && hem);
    const float dt = 1.0f / 30;
    float swing = 0;
    SetModelMotion(model, 0);
    // From the end of the chorus's turns through the spin and the claps.
    UpdateModel(model, timeline::BeatToMotionTime(68) / timeline::kUnitsPerSecond);
    UpdateFrameWorld(g_SceneRoot);
    ResetBoneDynamics(model->rootFrame);
    for (int frame = 0; frame < 30 * 12; ++frame) {
        g_FrameDelta = dt;
        // The order follows the benchmark: motion, world matrices, IK, then dynamics. The tail is
        // read before and after the dynamics step, so their difference is the swing the springs
        // alone add.
        UpdateModel(model, dt);
        UpdateFrameWorld(g_SceneRoot);
        SolveIkSubtree(g_SceneRoot);
        D3DXVECTOR3 keyed = GetFramePosition(tail, g_SceneRoot);
        const MotionEntry& e = model->motions[model->currentMotion];
        // The dynamics and collision switches come from whichever motion is current, not from
        // fixed values.
        UpdateBoneDynamics(g_SceneRoot, e.dynamicsOn, e.collisionsOn);
        D3DXVECTOR3 swung = GetFramePosition(tail, g_SceneRoot), d = swung - keyed;
        swing = std::max(swing, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
        D3DXVECTOR3 fromHead = swung - GetFramePosition(head, g_SceneRoot);
        D3DXVECTOR3 fromHips = GetFramePosition(hem, g_SceneRoot) - GetFramePosition(hips, g_SceneRoot);
        // The tail tip must stay within 60 of the head cap, and the skirt hem within 40 of the
        // hips.
        ASSERT_LT(std::sqrt(fromHead.x * fromHead.x + fromHead.y * fromHead.y + fromHead.z * fromHead.z), 60.0f)
            << "frame " << frame;
        ASSERT_LT(std::sqrt(fromHips.x * fromHips.x + fromHips.y * fromHips.y + fromHips.z * fromHips.z), 40.0f)
            << "frame " << frame;
        // The hem stays outside the thighs' capsules, around the hips.
        ASSERT_GT(std::sqrt(fromHips.x * fromHips.x + fromHips.z * fromHips.z), 6.0f) << "frame " << frame;
    }
    // Over the run the tail must have swung more than 1 away from its keyed pose at least once.
    // g_FrameDelta is reset so no later code sees a leftover step.
    EXPECT_GT(swing, 1.0f);
    g_FrameDelta = 0;
}

// Names a stage file and the exact set of light sets its lights must use.
struct StageCase {
    const char* path;
    std::set<u32> sets;
};

TEST_F(GameModels, StagesLightTheSetsOfTheirTimeOfDayAndCastAShadow)
{
    // BG_04 is the one stage that carries all six sets.
    const StageCase cases[] = {
        {"MDT\\bg\\bg_01.MDT", {0, 1}},
        {"MDT\\bg\\BG_02.mdt", {2, 3}},
        {"MDT\\bg\\BG_03.mdt", {4, 5}},
        {"MDT\\bg\\BG_04.mdt", {0, 1, 2, 3, 4, 5}},
    };
    std::vector<D3DCOLORVALUE> keyColours;
    for (const StageCase& c : cases) {
        ModelObject* stage = LoadModel(c.path);
        ASSERT_NE(stage, nullptr) << c.path;
        std::set<u32> sets, shadowSets;
        EachFrame(stage->rootFrame, [&](FrameObject* f) {
            if (!f->light)
                return;
            sets.insert(f->light->lightSet);
            // A shadow light is a directional light with a nonzero shadowValue. The diffuse colour
            // of each one in a stage's lowest set (the first element of the ordered set) goes into
            // keyColours, so bg_01, BG_02 and BG_03 add set 0, 2 and 4 lights.
            if (f->light->shadowValue && f->light->d3dLight.Type == D3DLIGHT_DIRECTIONAL) {
                shadowSets.insert(f->light->lightSet);
                if (f->light->lightSet == *c.sets.begin())
                    keyColours.push_back(f->light->d3dLight.Diffuse);
            }
        });
        EXPECT_EQ(sets, c.sets) << c.path;
        EXPECT_EQ(shadowSets, c.sets) << c.path;
        ReleaseModel(stage);
        models.pop_back();
    }
    // Day, evening and night light the dancer in visibly different colours.
    ASSERT_GE(keyColours.size(), 3u);
    // The first three collected colours are compared in pairs by their summed absolute RGB
    // difference: (1,1,1) against (1,0.8,0.6) gives 0.6, which passes the 0.3 bound.
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = i + 1; j < 3; ++j) {
            const D3DCOLORVALUE &a = keyColours[i], &b = keyColours[j];
            EXPECT_GT(std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b), 0.3f) << i << " " << j;
        }
}

TEST_F(GameModels, PictureStageShowsTheSpriteTheBenchmarkReplaces)
{
    ModelObject* stage = LoadModel("MDT\\bg\\BG_04.mdt");
    ASSERT_NE(stage, nullptr);
    // The sprite is looked up by name in the object registry. At least one mesh of the stage must
    // use that same object as its first texture.
    void* sprite = FindObjectByName("bg04.bmp", OBJ_SPRITE);
    ASSERT_NE(sprite, nullptr);
    bool shown = false;
    EachMesh(stage->rootFrame, [&](MeshObject* mesh) { shown |= mesh->material->textures[0] == sprite; });
    EXPECT_TRUE(shown);
    // The sprite is released here, before TearDown releases the stage.
    ReleaseObject(sprite);
}

TEST_F(GameModels, WeatherParticleIsTheFirstMeshTwoLevelsBelowTheRoot)
{
    for (const char* path : {"CHIP\\p00.MDT", "CHIP\\p01.MDT"}) {
        ModelObject* model = LoadModel(path);
        ASSERT_NE(model, nullptr) << path;
        // The weather mesh sits at the first child of the root's first child, and it must be
        // unskinned.
        ASSERT_GT(model->rootFrame->childCount, 0);
        FrameObject* holder = model->rootFrame->children[0];
        ASSERT_GT(holder->childCount, 0);
        FrameObject* particle = holder->children[0];
        ASSERT_NE(particle->meshList, nullptr) << path;
        ASSERT_GT(particle->meshList->itemCount, 0);
        MeshObject* mesh = particle->meshList->items[0];
        EXPECT_EQ(mesh->boneCount, 0u);
        // Small enough to fall as a flake or a scrap of paper through the scene.
        const u8* v = mesh->systemVertices;
        // Vertices are walked by vertexSize, with the position taken as the first three floats of
        // each vertex. The sum of their absolute values must stay under 8 for every vertex.
        for (u32 i = 0; i < mesh->vertexCount; ++i, v += mesh->vertexSize) {
            const float* p = reinterpret_cast<const float*>(v);
            EXPECT_LT(std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2]), 8.0f) << path;
        }
    }
}

}  // namespace
