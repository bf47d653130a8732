// The staging statements run from scripts: the camera fields, objects loaded, placed, turned
// and keyed, their layers, and the stage.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "scene/animation.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/model.h"
#include "scene/model_steps.h"
#include "shading/shading_params.h"
#include "tests/scenario/script_fixture.h"
#include "tools/mdt/mdt_writer.h"

namespace {

struct Staging : ScriptTest {
    // Loads a script of one statement line followed by a message, and runs one step.
    void Run(const std::string& statements)
    {
        LoadScript(statements + "\nあ\n");
        Step();
    }

    // A model with animation layers, extra frames under its root and lighting values of its own.
    void WriteLayeredModel(const std::string& path, int layers, std::vector<std::string> frames = {})
    {
        MdtFile file;
        file.root.id = 1;
        file.root.name = "Root";
        u32 id = 2;
        for (const std::string& name : frames) {
            MdtFrame frame;
            frame.id = id++;
            frame.name = name;
            file.root.children.push_back(frame);
        }
        MdtFrame body;
        body.id = id;
        body.name = "Body";
        file.root.children.push_back(body);
        AnimKey key = ANIM_KEY_UNUSED;
        key.time = 0.0f;
        key.hasPosition = key.hasScale = key.hasRotation = 1;
        key.scale = {1, 1, 1};
        file.motion.tracks = {{"Body", id, {key}}};
        for (int i = 0; i < layers; ++i) {
            MdtLayer layer;
            layer.set.tracks = {{"Body", id, {key}}};
            layer.mode = 1;
            layer.maxTime = 10.0f;
            file.layers.push_back(layer);
        }
        MotionEntry motion{};
        motion.end = 10.0f;
        motion.speed = 1.0f;
        file.trailer.motions.assign(10, motion);
        file.trailer.shadowFov = 0.5f;
        file.trailer.shadowNear = 2.0f;
        file.trailer.shadowFar = 300.0f;
        file.trailer.shadowBias = 0.002f;
        file.trailer.hdrPower = 0.9f;
        std::vector<u8> bytes;
        ASSERT_TRUE(WriteMdtFile(file, &bytes));
        WriteFile(path, std::string(bytes.begin(), bytes.end()));
    }

    static void ExpectVector(const f32* v, f32 x, f32 y, f32 z, const char* what)
    {
        EXPECT_FLOAT_EQ(v[0], x) << what;
        EXPECT_FLOAT_EQ(v[1], y) << what;
        EXPECT_FLOAT_EQ(v[2], z) << what;
    }
};

TEST_F(Staging, CameraStatementsKeepTheMoveAndTheTurn)
{
    g_GameState.cameraVectors[3][0] = 10.0f;  // the last move's target: the camera stands there
    g_GameState.cameraAngles[1] = 5.0f;
    Run("[CAMERASPEED=2.5][CAMERAPOS=20, 2, -3][CAMERAROT=10,-20]");
    GameState& g = g_GameState;
    EXPECT_EQ(g.cameraSpeed, 2.5f);
    ExpectVector(g.cameraVectors[0], 10, 0, 0, "start");
    ExpectVector(g.cameraVectors[1], 11, 0.2f, -0.3f, "10 %");
    ExpectVector(g.cameraVectors[2], 19, 1.8f, -2.7f, "90 %");
    ExpectVector(g.cameraVectors[3], 20, 2, -3, "target");
    ExpectVector(g.cameraPos, 20, 2, -3, "position");
    EXPECT_EQ(g.cameraMoveProgress, 0.0f);
    EXPECT_EQ(g.cameraRot[0], 10.0f);
    EXPECT_EQ(g.cameraRot[1], -20.0f);
    EXPECT_EQ(g.cameraPrevAngles[1], 5.0f);
    EXPECT_EQ(g.cameraAngles[0], 10.0f);
    EXPECT_EQ(g.cameraTurnProgress, 0.0f);
}

TEST_F(Staging, ObjectsLoadAndActAtOnce)
{
    WriteLayeredModel("MDT\\a.MDT", 0);  // with glow and shadow values of its own
    g_GameState.hdrPower = 0.3f;         // the scenario load makes it the glow power
    g_ShadowLightFov = 0.35f;
    Run("[OBJ2=MDT\\a][OBJPOS2=1,2,3][objrot2=90][OBJKEY2=7][OBJFACE2=3][OBJEYEMODE2=off]"
        "[OBJPOS5=1,2,3][OBJKEY5=7][OBJFACE5=3][OBJEYEMODE5=OFF][OBJPOS12=9,9,9]");
    GameState& g = g_GameState;
    ModelObject* model = state.objects[2];
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(g.objectModelFile[2], "MDT\\a.MDT");  // the name that loaded
    D3DXVECTOR3 at = GetFramePosition(model->rootFrame, g_SceneRoot);
    EXPECT_EQ(at, (D3DXVECTOR3{1, 2, 3}));
    ExpectVector(g.objectPos[2], 1, 2, 3, "object 2");
    D3DXVECTOR3 direction, up;
    GetFrameAxes(model->rootFrame, g_SceneRoot, &direction, &up);
    EXPECT_NEAR(std::fabs(direction.x), 1.0f, 1e-4f);
    EXPECT_NEAR(direction.z, 0.0f, 1e-4f);
    EXPECT_EQ(g.objectRotY[2], 90.0f);
    EXPECT_EQ(model->currentMotion, 7);
    EXPECT_EQ(g.objectMotion[2], 7);
    EXPECT_EQ(g.objectFace[2], 3);
    EXPECT_EQ(g.objectEyeMode[2], 1);
    // A model file may set the glow and shadow values; loading an object keeps them.
    EXPECT_EQ(g_HdrPower, 0.3f);
    EXPECT_EQ(g.hdrPower, 0.3f);
    EXPECT_EQ(g_ShadowLightFov, 0.35f);
    // Slot 5 has no model: nothing changes (and "OBJPOS12" is no statement).
    ExpectVector(g.objectPos[5], 0, 0, 0, "object 5");
    EXPECT_EQ(g.objectMotion[5], 0);
    EXPECT_EQ(g.objectFace[5], 0);
    EXPECT_EQ(g.objectEyeMode[5], 0);
    // A face needs no model while the scene camera is on.
    g.sceneCameraMode = 1;
    Run("[OBJFACE5=3][OBJEYEMODE2=ON][OBJEYEMODE2=off][OBJEYEMODE2=blink]");
    EXPECT_EQ(g.objectFace[5], 3);
    EXPECT_EQ(g.objectEyeMode[2], 0);
}

TEST_F(Staging, KeyedStatementsFillTheTracks)
{
    WriteModel("MDT\\a.MDT");
    Run("[OBJ2=MDT\\a][OBJMPOS2=1.5,0,0,10][OBJMROT2=2,90][OBJMROT5=2,90][OBJMPOS5=1,1,1,1]"
        "[OBJWFACE5=30,1][OBJWFACE5=10,2][OBJWFACE5=20,3]"
        "[OBJWKEY2=15,3][OBJWKEY2=5,4][OBJWKEY2=25,5]"
        "[OBJWEYEMODE1=20,OFF][OBJWEYEMODE1=10, OFF]");
    GameState& g = g_GameState;
    // Moves and turns count in seconds and need a model.
    EXPECT_EQ(g.positionTrack[2][0].time, 1.5f);
    EXPECT_EQ(g.positionTrack[2][0].z, 10.0f);
    EXPECT_EQ(g.rotationTrack[2][0].angle, 90.0f);
    EXPECT_EQ(g.rotationTrack[2][0].time, 2.0f);
    EXPECT_LT(g.positionTrack[5][0].time, 0.0f);
    EXPECT_LT(g.rotationTrack[5][0].time, 0.0f);
    // Faces in tenths of a second, sorted by time; motions in the order written.
    struct Expect {
        const CueKey* key;
        f32 time, value;
    } keys[] = {{&g.faceTrack[5][0], 1, 2.001f},      {&g.faceTrack[5][1], 2, 3.001f},
                {&g.faceTrack[5][2], 3, 1.001f},      {&g.motionTrack[2][0], 1.5f, 3.001f},
                {&g.motionTrack[2][1], 0.5f, 4.001f}, {&g.motionTrack[2][2], 2.5f, 5.001f},
                {&g.eyeModeTrack[1][0], 1, 0.0f},     {&g.eyeModeTrack[1][1], 2, 1.0f}};
    for (const Expect& e : keys) {
        EXPECT_FLOAT_EQ(e.key->time, e.time);
        EXPECT_FLOAT_EQ(e.key->value, e.value);
    }
    EXPECT_LT(g.faceTrack[5][3].value, 0.0f);

    // Ten keys at most: a later eleventh is dropped, an earlier one pushes the last out.
    std::string many;
    for (int i = 1; i <= 11; ++i)
        many += "[OBJWFACE3=" + std::to_string(i * 10) + "," + std::to_string(i) + "]";
    Run(many + "[OBJWFACE3=5,0]");
    EXPECT_FLOAT_EQ(g.faceTrack[3][0].value, 0.001f);
    EXPECT_FLOAT_EQ(g.faceTrack[3][9].time, 9.0f);
    many.clear();
    for (int i = 1; i <= 11; ++i)
        many += "[OBJWKEY3=" + std::to_string(i) + "," + std::to_string(i) + "]";
    Run(many);
    EXPECT_FLOAT_EQ(g.motionTrack[3][9].value, 10.001f);
}

TEST_F(Staging, LayerStatementsNeedTheLayer)
{
    WriteLayeredModel("MDT\\l.MDT", 2);
    Run("[OBJ3=MDT\\l][BLRNGE3=1,0.5,2][BLSPEED3=1,2][BLPOW3=1,0.5][BLLOOP3=1,true][BLTIME3=1,4.5]");
    GameState& g = g_GameState;
    EXPECT_EQ(g.layerRange[3][1].start, 0.5f);
    EXPECT_EQ(g.layerRange[3][1].end, 2.0f);
    EXPECT_EQ(g.layerSpeed[3][1], 2.0f);
    EXPECT_EQ(g.layerWeight[3][1], 0.5f);
    EXPECT_EQ(g.layerLoop[3][1], 1);
    EXPECT_EQ(g.layerTime[3][1], 4.5f);
    ASSERT_GE(state.objects[3]->layerCount, 2);
    EXPECT_EQ(state.objects[3]->layers[1]->set->time, 4.5f);

    g.layerBlendTime[3][1] = 0.7f;
    Run("[BLPOW3=1,1][BLLOOP3=1,FALSE][BLPOW3=2,1][BLPOW3=-1,1][BLSPEED4=1,3]");
    EXPECT_EQ(g.layerPrevWeight[3][1], 0.5f);
    EXPECT_EQ(g.layerWeight[3][1], 1.0f);
    EXPECT_EQ(g.layerBlendTime[3][1], 0.0f);
    EXPECT_EQ(g.layerLoop[3][1], 0);
    EXPECT_EQ(g.layerWeight[3][2], 0.0f);  // the model has two layers
    EXPECT_EQ(g.layerSpeed[4][1], 0.0f);   // object 4 has no model
    Run("[BLLOOP3=1,true][BLLOOP3=1,maybe]");
    EXPECT_EQ(g.layerLoop[3][1], 1);

    // Loading the object again clears its layers.
    Run("[OBJ3=MDT\\l]");
    EXPECT_EQ(g.layerWeight[3][1], 0.0f);
    EXPECT_EQ(g.layerRange[3][1].end, 0.0f);
    EXPECT_EQ(g.layerTime[3][1], 0.0f);
}

TEST_F(Staging, MotionFilesAndEmptyNames)
{
    WriteModel("MDT\\a.MDT");
    WriteModel("MOTION\\walk.MDA", true);
    Run("[OBJ1=MDT\\a.MDT][AOBJ1=MOTION\\walk]");
    GameState& g = g_GameState;
    ASSERT_NE(state.objects[1], nullptr);
    EXPECT_STREQ(g.objectModelFile[1], "MDT\\a.MDT");  // the name as written came first
    EXPECT_STREQ(g.objectMotionFile[1], "MOTION\\walk.MDA");
    EXPECT_STREQ(state.objects[1]->motions[0].name, "Jump");
    Run("[AOBJ1=MOTION\\none]");
    EXPECT_STREQ(g.objectMotionFile[1], "");

    // "NULL" empties the slot; emptying object 0 switches the scene camera off.
    g.sceneCameraMode = 1;
    Run("[OBJ0=MDT\\a][OBJ1=NULL][OBJ4=MDT\\missing]");
    EXPECT_EQ(g.sceneCameraMode, 0);
    EXPECT_NE(state.objects[0], nullptr);
    EXPECT_EQ(state.objects[1], nullptr);
    EXPECT_STREQ(g.objectModelFile[1], "");
    EXPECT_EQ(state.objects[4], nullptr);
}

TEST_F(Staging, SceneLoadsTheStageAndItsCamera)
{
    WriteLayeredModel("MDT\\bg\\BG_02.mdt", 1, {"camera0", "camera"});
    WriteModel("MDT\\a.MDT");
    g_HdrPower = 0.3f;
    GameState& g = g_GameState;
    g.cameraPos[1] = 4.0f;
    g.cameraVectors[4][0] = 1.0f;
    g.cameraAngles[0] = 30.0f;
    g.objectRotY[0] = 45.0f;
    g.layerWeight[0][0] = 1.0f;
    Run("[OBJ3=MDT\\a][SCENE=MDT\\bg\\BG_02.mdt]");
    ASSERT_NE(state.objects[0], nullptr);
    EXPECT_EQ(state.objects[3], nullptr);  // every object goes with the old scene
    EXPECT_STREQ(g.objectModelFile[3], "");
    EXPECT_STREQ(g.objectModelFile[0], "MDT\\bg\\BG_02.mdt");
    EXPECT_EQ(g.sceneCameraMode, 1);
    EXPECT_EQ(g.sceneCameraNumber, 0);
    FrameObject* camera0 = FindModelFrame(state.objects[0], "camera0");
    ASSERT_NE(camera0, nullptr);
    EXPECT_EQ(state.sceneCameraFrame, camera0);
    EXPECT_EQ(g.cameraPos[1], 0.0f);
    EXPECT_EQ(g.cameraVectors[4][0], 0.0f);
    EXPECT_EQ(g.cameraAngles[0], 0.0f);
    EXPECT_EQ(g.objectRotY[0], 0.0f);
    EXPECT_EQ(g.layerWeight[0][0], 0.0f);
    // The stage's own lighting values stand and are kept for a loaded game.
    EXPECT_EQ(g_HdrPower, 0.9f);
    EXPECT_EQ(g.hdrPower, 0.9f);
    EXPECT_EQ(g.shadowParams[0], 0.5f);
    EXPECT_EQ(g.shadowParams[3], 0.002f);

    // Another number looks up its own frame, which this stage lacks; 0 finds "camera0" again.
    Run("[SCENECAMERA=2]");
    EXPECT_EQ(state.sceneCameraFrame, nullptr);
    Run("[SCENECAMERA=0]");
    EXPECT_EQ(state.sceneCameraFrame, FindModelFrame(state.objects[0], "camera0"));
    EXPECT_NE(state.sceneCameraFrame, nullptr);
    Run("[SCENECAMERA=2]");
    EXPECT_EQ(g.sceneCameraNumber, 2);

    // A stage that does not load leaves the free camera at the origin.
    Run("[CAMERAPOS=1,2,3][SCENE=MDT\\none]");
    EXPECT_EQ(state.objects[0], nullptr);
    EXPECT_EQ(g.sceneCameraMode, 0);
    EXPECT_EQ(state.sceneCameraFrame, nullptr);
    ExpectVector(g.cameraPos, 0, 0, 0, "camera");
    EXPECT_EQ(g_CameraList.cameras[1], nullptr);
    ClearCalls();
    Run("[SCENECAMERA=1]");
    EXPECT_EQ(state.sceneCameraFrame, nullptr);  // the scene camera is off
    EXPECT_EQ(g.sceneCameraNumber, 1);
}

}  // namespace
