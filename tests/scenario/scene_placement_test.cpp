// Where the adventure frame puts things: the light from "LIGHTPOS"/"LIGHTROT", the camera on
// a stage's "camera%d" frame, the CHP animations by slot, and a voice on its speaker's mouth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/frame_clock.h"
#include "core/game_state.h"
#include "render/frame_ops.h"
#include "render/sprite.h"
#include "scenario/adventure_frame.h"
#include "scenario/chip.h"
#include "scenario/cue_tracks.h"
#include "scenario/message.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/mesh.h"
#include "scene/model.h"
#include "scene/model_steps.h"
#include "scene/morph.h"
#include "tests/scenario/script_fixture.h"
#include "tools/chp/chp_writer.h"
#include "tools/mdt/mdt_writer.h"

namespace {

struct ScenePlacement : ScriptTest {
    void SetUp() override
    {
        ScriptTest::SetUp();
        g_InScene = 0;
    }
    // Runs statements up to the message after them.
    void Run(const std::string& statements)
    {
        LoadScript(statements + "\n済\n");
        Step();
    }
    // A model whose root holds frames of these names, each moved to its position.
    void WriteFramedModel(const std::string& path, const std::vector<std::pair<std::string, D3DXVECTOR3>>& frames)
    {
        MdtFile file;
        file.root.id = 1;
        file.root.name = "Root";
        u32 id = 2;
        for (const auto& [name, at] : frames) {
            MdtFrame frame;
            frame.id = id++;
            frame.name = name;
            frame.local._41 = at.x;
            frame.local._42 = at.y;
            frame.local._43 = at.z;
            file.root.children.push_back(frame);
        }
        MotionEntry motion{};
        motion.end = 10.0f;
        motion.speed = 1.0f;
        file.trailer.motions.assign(10, motion);
        std::vector<u8> bytes;
        ASSERT_TRUE(WriteMdtFile(file, &bytes));
        WriteFile(path, std::string(bytes.begin(), bytes.end()));
    }
    static D3DXVECTOR3 Row(const D3DXMATRIX& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }
};

void ExpectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, 2e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 2e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 2e-3f) << what;
}

TEST_F(ScenePlacement, LightStandsAtItsPositionAndTurnsByItsTwoAngles)
{
    ASSERT_NE(state.lightFrame, nullptr);
    struct Case {
        const char* statements;
        D3DXVECTOR3 position, direction;  // the direction is the frame's z axis
    } cases[] = {
        {"[LIGHTPOS=1,2,3][LIGHTROT=0,0]", {1, 2, 3}, {0, 0, 1}},
        {"[LIGHTPOS=-5,10,0][LIGHTROT=90,0]", {-5, 10, 0}, {1, 0, 0}},  // about y first
        {"[LIGHTPOS=0,0,0][LIGHTROT=0,90]", {0, 0, 0}, {0, -1, 0}},     // then about x: down
        {"[LIGHTPOS=0,4,0][LIGHTROT=180,0]", {0, 4, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        Run(c.statements);
        DrawAdventureFrame(state);
        const D3DXMATRIX world = GetFrameWorldMatrix(state.lightFrame);
        ExpectNear(Row(world, 3), c.position, c.statements);
        ExpectNear(Row(world, 2), c.direction, c.statements);
    }
}

TEST_F(ScenePlacement, CameraFollowsTheStagesNumberedCameraFrame)
{
    WriteFramedModel("MDT\\stage.mdt", {{"camera0", {3, 4, -5}}, {"camera1", {-2, 1, 7}}, {"floor", {0, 0, 0}}});
    Run("[SCENE=MDT\\stage.mdt]");
    ASSERT_NE(state.sceneCameraFrame, nullptr);
    DrawAdventureFrame(state);
    ExpectNear(Row(GetFrameWorldMatrix(g_CameraFrame), 3), {3, 4, -5}, "camera0");
    // The script moves to the second camera; the frame after that looks from it.
    LoadScript("[SCENECAMERA=1]\n済\n");
    Step();
    DrawAdventureFrame(state);
    ExpectNear(Row(GetFrameWorldMatrix(g_CameraFrame), 3), {-2, 1, 7}, "camera1");
    // With the scene camera off the script's own camera is used again.
    g_GameState.sceneCameraMode = 0;
    g_GameState.cameraPos[0] = 9.0f;
    DrawAdventureFrame(state);
    EXPECT_GT(std::abs(GetFrameWorldMatrix(g_CameraFrame)._41 - -2.0f), 0.5f);
}

TEST_F(ScenePlacement, ChipAnimationsDrawInSlotOrderAtTheirPositions)
{
    for (const char* name : {"a", "b"}) {
        ChipFile file;
        file.root.name = name;
        file.root.textures = {std::string(name) + ".tga"};
        file.root.cells = {{0, 0, 8, 8, 0, 0.0f, 0.0f, 0.0f}};
        file.root.keys = {MakeChipKey(0, 0, 0), MakeChipKey(10, 0, 0)};
        file.clips = {{0, 10, 1, 1, 0, 0, 0}};
        std::vector<u8> bytes = WriteChipFile(file);
        WriteFile(std::string("CHP\\") + name + ".chp", std::string(bytes.begin(), bytes.end()));
        WritePicture(std::string("CHP\\") + name + ".tga", 0xFF000000 | (name[0] == 'a' ? 0xFF : 0xFF00), 8, 8);
    }
    // Slot 7 is loaded first, slot 2 second; slot 2 still draws first and slot 7 on top.
    Run("[CHIP7=CHP\\a.chp][CHIPPOS7=300,200][CHIP2=CHP\\b.chp][CHIPPOS2=100,50]");
    ASSERT_NE(state.chips[7], nullptr);
    ASSERT_NE(state.chips[2], nullptr);
    plat::Texture* a = state.chips[7]->root->textures[0]->texture;
    plat::Texture* b = state.chips[2]->root->textures[0]->texture;
    ClearCalls();
    DrawAdventureFrame(state);
    std::vector<const plat::RecordedDraw*> chips;
    for (const plat::RecordedDraw& d : Draws())
        if (d.textures[0] == a || d.textures[0] == b)
            chips.push_back(&d);
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0]->textures[0], b);
    EXPECT_EQ(chips[1]->textures[0], a);
    auto lowest = [](const plat::RecordedDraw& d) {
        f32 x = 1e9f, y = 1e9f;
        for (int i = 0; i < 4; ++i) {
            f32 xy[2];
            std::memcpy(xy, d.vertices.data() + i * 28, sizeof xy);
            x = std::min(x, xy[0]);
            y = std::min(y, xy[1]);
        }
        return std::pair{x, y};
    };
    EXPECT_NEAR(lowest(*chips[0]).first, 100.0f, 1.0f);
    EXPECT_NEAR(lowest(*chips[0]).second, 50.0f, 1.0f);
    EXPECT_NEAR(lowest(*chips[1]).first, 300.0f, 1.0f);
    EXPECT_NEAR(lowest(*chips[1]).second, 200.0f, 1.0f);
}

TEST_F(ScenePlacement, VoiceReachesTheSpeakersMouthOnly)
{
    // Two characters; the morph sets hang below frames named after the speaker codes.
    WriteFramedModel("MDT\\pair.mdt", {{"ema_mouth", {0, 0, 0}}, {"rio_mouth", {0, 0, 0}}});
    WriteWave("voice\\e01.wav", 16000);
    LoadScript("[OBJ1=MDT\\pair.mdt]\n済\n\nvoice\\e01,エマ,こんにちは\n");
    Step();
    ModelObject* model = state.objects[1];
    ASSERT_NE(model, nullptr);
    MorphControllerObject* controller = nullptr;
    ASSERT_TRUE(CreateMorphController(&controller));
    MorphSetObject* mouths[2] = {};
    const MeshVertex vertices[3] = {};
    const u16 indices[3] = {0, 1, 2};
    const char* frames[2] = {"ema_mouth", "rio_mouth"};
    for (int i = 0; i < 2; ++i) {
        MeshObject* mesh = nullptr;
        ASSERT_EQ(CreateMesh(&mesh, MESH_FVF, vertices, 3, indices, 3), S_OK);
        mesh->ownerFrame = FindModelFrame(model, frames[i]);
        ASSERT_NE(mesh->ownerFrame, nullptr);
        ASSERT_TRUE(CreateMorphSet(&mouths[i]));
        SetMorphSetMesh(mouths[i], mesh);
        ReleaseObject(mesh);
        AddMorphSet(controller, mouths[i]);
        ReleaseObject(mouths[i]);
    }
    model->morphController = controller;

    state.scriptPos = PositionOf("voice");
    ShowNextMessage(state);
    ASSERT_NE(state.voice, nullptr);
    EXPECT_EQ(mouths[0]->sound, state.voice);  // エマ speaks through "ema"
    EXPECT_EQ(mouths[1]->sound, nullptr);

    // Speakers beyond the table reach no one; with the scene camera on only the stage (object
    // 0) is searched, so the character in slot 1 keeps what it had.
    SoundObject* voice = state.voice;
    for (int speaker : {-1, 11})
        AttachVoiceToSpeaker(state, speaker, nullptr);
    EXPECT_EQ(mouths[0]->sound, voice);
    g_GameState.sceneCameraMode = 1;
    AttachVoiceToSpeaker(state, 1, voice);
    EXPECT_EQ(mouths[1]->sound, nullptr);
    g_GameState.sceneCameraMode = 0;
    AttachVoiceToSpeaker(state, 1, voice);  // リオ
    EXPECT_EQ(mouths[1]->sound, voice);
}

}  // namespace
