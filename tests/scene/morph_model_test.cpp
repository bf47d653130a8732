// The morphs of a loaded model: a voice given to one character of a two-character model by
// frame name opens that character's mouth through the model's update, and the model gives
// the voice back when it goes.
#include <gtest/gtest.h>

#include "core/frame_clock.h"
#include "core/memory.h"
#include "scene/mesh.h"
#include "scene/morph.h"
#include "sound/sound_object.h"
#include "tests/scene/model_fixture.h"

namespace {

f32 g_level = 0.0f;
// Speech level the injected source reports for any sound; each phase of the test sets it before
// updating.
int InjectedLevel(SoundObject*, float* level)
{
    *level = g_level;
    return 1;
}

MdtVertex At(f32 x, f32 y)
{
    MdtVertex v{};
    v.position = {x, y, 0};
    v.blend[0] = 0.999f;
    return v;
}

// A face mesh of three vertices whose mouth set (lip sync, gain 200 %) opens them by 1 in y.
MdtFrame FaceFrame(u32 frameId, const char* name, u32 meshId, MdtMorphSet* mouth)
{
    MdtFrame frame;
    frame.id = frameId;
    frame.name = name;
    MdtMesh mesh;
    mesh.name = std::string(name) + "Mesh";
    mesh.id = meshId;
    mesh.vertices = {At(0, 2), At(1, 2), At(0, 3)};
    mesh.indices = {0, 1, 2};
    // Each mesh gets its own vertex IDs (mesh 11: 110 to 112, mesh 12: 120 to 122), and the mouth
    // set copies them so its targets match this mesh's vertices by ID.
    mesh.vertexIds = {meshId * 10, meshId * 10 + 1, meshId * 10 + 2};
    frame.meshes = {mesh};

    mouth->name = std::string(name) + "Mouth";
    mouth->meshId = meshId;
    mouth->vertexMap = {0, 1, 2};
    mouth->vertexIds = mesh.vertexIds;
    // Open lifts vertices 0 and 1 from y = 2 to y = 1, so key time 0 shows Closed and time 10
    // shows a mouth one unit open.
    MdtMorphTarget open{{At(0, 1), At(1, 1), At(0, 3)}, "Open"};
    mouth->targets = {{mesh.vertices, "Closed"}, open};
    mouth->keys = {{0, 0}, {10, 1}};
    mouth->playMode = 1;
    mouth->poses = {{0, 10, 200}};
    return frame;
}

MdtFile TwoSpeakers()
{
    MdtFile file;
    file.root.id = 1;
    file.root.name = "Scene_Root";
    MdtFrame body;
    body.id = 2;
    body.name = "ch01_Body";
    MdtMorphSet first, second;
    body.children = {FaceFrame(3, "Face", 11, &first)};
    // The first face sits under ch01_Body and the second directly under the root; morphSets order
    // makes them sets 0 and 1.
    file.root.children = {body, FaceFrame(4, "ch02_Face", 12, &second)};
    file.morphSets = {first, second};
    file.motion.name = "Talk";
    file.motion.length = 100;
    file.motion.tracks = {{"ch01_Body", 2, {MakeKey(0, {0, 0, 0}), MakeKey(100, {0, 0, 0})}}};
    file.trailer.motions = {MakeMotion("Talk", 0, 100, 10)};
    return file;
}

// Reads vertex 0's y from the mesh's system copy, which is where the morph writes.
f32 MouthY(ModelObject* model, i32 set)
{
    const MeshObject* mesh = model->morphController->sets[set]->mesh;
    return reinterpret_cast<const MeshVertex*>(mesh->systemVertices)[0].position.y;
}

struct MorphModel : ModelTest {
    void SetUp() override
    {
        ModelTest::SetUp();
        SetSpeechLevelSource(InjectedLevel);
        // Lip sync steps by this frame time, matching the 0.05 s each UpdateModel call below
        // passes.
        g_FrameDelta = 0.05;
        voice = MemAllocRecord<SoundObject>();
        InitObjectHeader(voice, OBJ_SOUND);
    }
    void TearDown() override
    {
        for (ModelObject* model : models)
            ReleaseModel(model);
        models.clear();
        // Once every model is released, only the test's own reference to the voice should remain.
        EXPECT_EQ(voice->header.refCount, 1) << "a morph set kept the voice";
        ReleaseObject(voice);
        SetSpeechLevelSource(nullptr);
        g_FrameDelta = 0.0;
        ModelTest::TearDown();
    }
    SoundObject* voice = nullptr;
};

TEST_F(MorphModel, VoiceByFrameNameOpensThatMouth)
{
    ModelObject* model = Load(TwoSpeakers());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->morphController->setCount, 2);
    struct Case {
        const char* text;
        bool first, second;
    } cases[] = {
        {"CH01", true, false},  // the face hangs below the named body
        {"h02_f", false, true},
        {"", true, true},
        {"ch03", false, false},
    };
    // Detaching first makes each case show only that call's matches: names match regardless of
    // case and by any part, and an empty name matches every frame.
    for (const Case& c : cases) {
        AttachSoundToMorphSets(model->morphController, nullptr);
        AttachSoundByFrameName(model, c.text, voice);
        EXPECT_EQ(model->morphController->sets[0]->sound == voice, c.first) << c.text;
        EXPECT_EQ(model->morphController->sets[1]->sound == voice, c.second) << c.text;
    }

    AttachSoundToMorphSets(model->morphController, nullptr);
    AttachSoundByFrameName(model, "ch01", voice);
    g_level = 0.5f;
    // Level 0.5 at gain 200 % aims for lip time 10; halving the gap each 0.05 s frame gives 5,
    // 7.5, 8.75, so y = 2 - 0.875.
    for (int frame = 0; frame < 3; ++frame)
        UpdateModel(model, 0.05f);
    EXPECT_FLOAT_EQ(MouthY(model, 0), 2.0f - 0.875f);  // 10 per second toward wide open
    EXPECT_FLOAT_EQ(MouthY(model, 1), 2.0f);
    EXPECT_EQ(model->morphController->sets[0]->mesh->vertexBufferCurrent, 0u) << "the next draw uploads";

    g_level = 0.0f;
    // In silence the lip time halves each frame toward 0: 8.75 × 0.5^20 is about 8e-6, within the
    // tolerance below.
    for (int frame = 0; frame < 20; ++frame)
        UpdateModel(model, 0.05f);
    EXPECT_NEAR(MouthY(model, 0), 2.0f, 1e-4f);
    // Released with the voice still attached: the model detaches it.
}

}  // namespace
