// CHP animations: files made with the writer, read back, damaged, played over time and drawn
// on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "render/frame_ops.h"
#include "render/sprite.h"
#include "scenario/chip.h"
#include "tests/scenario/script_fixture.h"
#include "tools/chp/chp_writer.h"

namespace {

ChipCell Cell(i32 texture, f32 start, i32 w = 8, i32 h = 4, f32 pivotX = 0, f32 pivotY = 0)
{
    return {0, 0, w, h, texture, start, pivotX, pivotY};
}

ChipClip Clip(f32 start, f32 end, f32 speed, i32 loop = 0, i32 loopCount = 0, i32 chain = 0, i32 next = 0)
{
    return {start, end, speed, loop, chain, next, loopCount};
}

struct Chip : ScriptTest {
    void SetUp() override
    {
        ScriptTest::SetUp();
        g_InScene = 0;  // an earlier test may have left a scene open on its own device
    }
    void TearDown() override
    {
        if (animation)
            ReleaseObject(animation);
        ScriptTest::TearDown();
    }

    // A root with one texture and three children, each with a key at 0 and 2.
    ChipFile Sample()
    {
        ChipFile file;
        file.root.name = "root";
        file.root.textures = {"tex.tga", "missing.tga"};
        file.root.cells = {Cell(0, 0.0f)};
        file.root.keys = {MakeChipKey(0, 0, 0), MakeChipKey(2, 100, 0)};
        for (const char* name : {"a", "b", "c"}) {
            ChipFileNode child;
            child.name = name;
            child.textures = {"tex.tga"};
            child.cells = {Cell(0, 0.0f)};
            child.keys = {MakeChipKey(0, 10, 0), MakeChipKey(2, 10, 20)};
            file.root.children.push_back(child);
        }
        file.currentClip = 1;
        file.time = 0.5f;
        file.clips = {Clip(0, 1, 1), Clip(0, 2, 1, 1)};
        return file;
    }

    void Write(const std::string& path, const ChipFile& file)
    {
        std::vector<u8> bytes = WriteChipFile(file);
        WriteFile(path, std::string(bytes.begin(), bytes.end()));
    }

    ChipAnimationObject* Parse(const std::vector<u8>& bytes)
    {
        return ParseChipImage(bytes.data(), static_cast<u32>(bytes.size()), "CHP");
    }

    // Loads a file of these clips over a root keyed from 0 to 10; the time starts at start.
    void LoadClips(const std::vector<ChipClip>& clips, f32 start = 0.0f)
    {
        ChipFile file;
        file.root.keys = {MakeChipKey(0, 0, 0), MakeChipKey(10, 10, 0)};
        file.clips = clips;
        file.time = start;
        animation = Parse(WriteChipFile(file));
        ASSERT_NE(animation, nullptr);
    }

    ChipAnimationObject* animation = nullptr;
};

TEST_F(Chip, FileLoadsWithTexturesBesideItAndReleasesEverything)
{
    WritePicture("CHP\\tex.tga", 0xFF336699, 8, 4);
    Write("CHP\\anim.chp", Sample());
    ASSERT_EQ(LoadChipFile("CHP\\anim.chp", &animation), 1);
    ChipNodeObject* root = animation->root;
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->header.name, "root");
    EXPECT_EQ(root->header.type, OBJ_CHP_NODE);
    ASSERT_EQ(root->textureCount, 2);
    ASSERT_NE(root->textures[0], nullptr);  // relative to the file's folder
    EXPECT_STREQ(root->textures[0]->fileName, "CHP\\tex.tga");
    EXPECT_EQ(root->textures[1], nullptr);  // a missing image leaves its entry empty
    ASSERT_EQ(root->childCount, 3);
    EXPECT_STREQ(root->children[2]->header.name, "c");
    EXPECT_EQ(root->children[2]->parent, root);
    EXPECT_EQ(root->keysRead, 2);
    EXPECT_EQ(animation->currentClip, 1);
    EXPECT_EQ(animation->time, 0.5f);
    EXPECT_EQ(animation->clips[1].loop, 1);

    // Every node and texture goes with the animation: the sprites leave the registry.
    SpriteObject* shared = FindObject<SpriteObject>("CHP\\tex.tga", OBJ_SPRITE);
    ASSERT_NE(shared, nullptr);
    ReleaseObject(shared);
    ReleaseObject(animation);
    animation = nullptr;
    EXPECT_EQ(FindObject<SpriteObject>("CHP\\tex.tga", OBJ_SPRITE), nullptr);

    EXPECT_EQ(LoadChipFile("CHP\\none.chp", &animation), 0);
    EXPECT_EQ(animation, nullptr);
}

TEST_F(Chip, DamagedFilesGiveNoAnimation)
{
    ChipFile good = Sample();
    std::vector<u8> bytes = WriteChipFile(good);
    // Every cut of the file is refused.
    for (size_t length = 0; length < bytes.size(); ++length) {
        std::vector<u8> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(Parse(cut), nullptr) << length;
    }
    // Random damage either reads or is refused, without touching memory outside the file.
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        std::vector<u8> damaged = bytes;
        for (int n = 0; n < 4; ++n)
            damaged[random() % damaged.size()] = static_cast<u8>(random());
        if (ChipAnimationObject* a = Parse(damaged)) {
            AdvanceChipAnimation(a, 0.3f);
            ReleaseObject(a);
        }
    }

    struct Case {
        const char* what;
        ChipFile file;
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, auto change) {
        ChipFile f = Sample();
        change(f);
        cases.push_back({what, f});
    };
    with("long name", [](ChipFile& f) { f.root.name = std::string(260, 'n'); });
    with("long texture path", [](ChipFile& f) { f.root.textures[0] = std::string(500, 't'); });
    with("clip index beyond the table", [](ChipFile& f) { f.currentClip = 256; });
    with("tree too deep", [](ChipFile& f) {
        ChipFileNode* node = &f.root;
        for (int depth = 0; depth < CHIP_MAX_DEPTH; ++depth) {
            node->children = {ChipFileNode{}};
            node = &node->children[0];
        }
    });
    for (const Case& c : cases)
        EXPECT_EQ(Parse(WriteChipFile(c.file)), nullptr) << c.what;

    // The limits themselves still read; clips beyond 256 are left out.
    ChipFile edge = Sample();
    edge.root.name = std::string(259, 'n');
    edge.root.textures[0] = std::string(499, 't');
    edge.clips.resize(300, Clip(0, 1, 1));
    edge.currentClip = 255;
    std::vector<u8> edgeBytes = WriteChipFile(edge);
    edgeBytes.resize(edgeBytes.size() - 44 * sizeof(ChipClip));
    animation = Parse(edgeBytes);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->clips[255].speed, 1.0f);
    // Not "CHP".
    bytes[2] = 'Q';
    EXPECT_EQ(Parse(bytes), nullptr);
}

TEST_F(Chip, KeysAreSortedCountedAndCompleted)
{
    ChipNodeObject node{};
    ChipKey keys[6] = {MakeChipKey(2, 20, 0, 3), MakeChipKey(-1, 99, 99), MakeChipKey(0, 0, 0, 1),
                       MakeChipKey(1, 5, 5),     MakeChipKey(-5, 99, 99), MakeChipKey(4, 40, 0, 5)};
    keys[3].hasScale = 0;  // between scale 1 at time 0 and scale 3 at time 2
    keys[3].hasAlphaRotation = 0;
    keys[3].alpha = 0.25f;
    for (int i : {0, 2, 5})
        keys[i].hasAlphaRotation = 0;  // no later key gives alpha: the file's values stay
    node.keys = keys;
    node.keysRead = node.keyCount = 6;
    PrepareChipKeys(&node);
    EXPECT_EQ(node.keyCount, 4);
    EXPECT_EQ(node.lastKeyTime, 4.0f);
    const f32 times[4] = {0, 1, 2, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(keys[i].time, times[i]) << i;
    EXPECT_LT(keys[4].time, 0.0f);
    EXPECT_LT(keys[5].time, 0.0f);
    EXPECT_EQ(keys[1].hasScale, 1u);
    EXPECT_FLOAT_EQ(keys[1].scaleX, 2.0f);
    EXPECT_EQ(keys[1].alpha, 0.25f);

    // Keys already in order, with unused ones first, still leave those out.
    ChipKey ordered[3] = {MakeChipKey(-1, 99, 0), MakeChipKey(0, 0, 0), MakeChipKey(1, 10, 0)};
    ChipNodeObject second{};
    second.keys = ordered;
    second.keysRead = second.keyCount = 3;
    PrepareChipKeys(&second);
    EXPECT_EQ(second.keyCount, 2);
    EXPECT_EQ(ordered[1].time, 1.0f);

    struct Lookup {
        f32 t;
        i32 found, lower, upper;
    } lookups[] = {{-0.5f, 0, -1, 0}, {0, 1, 0, -1}, {0.5f, 0, 0, 1}, {2, 1, 2, -1},
                   {3, 0, 2, 3},      {4, 1, 3, -1}, {9, 0, 3, -1}};
    for (const Lookup& l : lookups) {
        i32 lower, upper;
        EXPECT_EQ(FindChipKeyPair(&node, l.t, &lower, &upper), l.found) << l.t;
        EXPECT_EQ(lower, l.lower) << l.t;
        EXPECT_EQ(upper, l.upper) << l.t;
    }
    ChipPose between = InterpolateChipKey(&node, 3.0f);
    EXPECT_FLOAT_EQ(between.x, 30.0f);
    EXPECT_FLOAT_EQ(between.scaleY, 4.0f);
    ChipPose before = InterpolateChipKey(&node, -1.0f);
    EXPECT_EQ(before.scaleX, 1.0f);
    EXPECT_EQ(before.alpha, 1.0f);
    EXPECT_EQ(before.rotation, 0.0f);
}

TEST_F(Chip, ClipsPlayLoopHoldAndChain)
{
    struct Case {
        const char* what;
        std::vector<ChipClip> clips;
        f32 start;
        std::vector<f32> times;  // after each step of 0.5 s
        i32 clip;                // current clip at the end
    } cases[] = {
        {"loops four times, then holds",
         {Clip(0, 2, 1, 1, 3)},
         0,
         {0.5f, 1, 1.5f, 2, 0, 0.5f, 1, 1.5f, 2, 0, 0.5f, 1, 1.5f, 2, 0, 0.5f, 1, 1.5f, 2, 2, 2},
         0},
        {"then chains with the counter reset",
         {Clip(0, 2, 1, 1, 1, 1, 1), Clip(5, 9, 2)},
         0,
         {0.5f, 1, 1.5f, 2, 0, 0.5f, 1, 1.5f, 2, 5, 6, 7},
         1},
        {"backwards, looping from the end", {Clip(1, 2, -1, 1)}, 2, {1.5f, 1, 2, 1.5f}, 0},
        {"backwards into a backwards clip", {Clip(1, 2, -1, 0, 0, 1, 1), Clip(3, 4, -1)}, 2, {1.5f, 1, 4, 3.5f}, 1},
        {"chain to no clip holds", {Clip(0, 1, 1, 0, 0, 1, 400)}, 0, {0.5f, 1, 1, 1}, 0},
        {"endless loop", {Clip(0, 1, 2, 1, 0)}, 0, {1, 0, 1, 0}, 0},
    };
    for (const Case& c : cases) {
        LoadClips(c.clips, c.start);
        for (size_t i = 0; i < c.times.size(); ++i) {
            AdvanceChipAnimation(animation, 0.5f);
            EXPECT_FLOAT_EQ(animation->time, c.times[i]) << c.what << " step " << i;
        }
        EXPECT_EQ(animation->currentClip, c.clip) << c.what;
        ReleaseObject(animation);
        animation = nullptr;
    }
    // The nodes are posed at the end reached, before the wrap.
    LoadClips({Clip(0, 2, 1, 1)});
    AdvanceChipAnimation(animation, 3.0f);
    EXPECT_EQ(animation->time, 0.0f);
    EXPECT_FLOAT_EQ(animation->root->pose.x, 2.0f);
}

TEST_F(Chip, TreeIsPosedOverTimeAndDrawnThroughItsMatrices)
{
    WritePicture("CHP\\tex.tga", 0xFF336699, 16, 16);
    ChipFile file;
    file.root.name = "root";
    // Keys out of order; at t = 1 the root stands at (10, 0), scaled 2, turned a quarter.
    file.root.keys = {MakeChipKey(2, 20, 0, 3, 0.5f, static_cast<f32>(M_PI)), MakeChipKey(0, 0, 0, 1, 1.0f, 0)};
    file.root.textures = {"tex.tga"};
    file.root.cells = {Cell(0, 0, 4, 2), Cell(0, 0.5f, 8, 4, 4, 2), Cell(0, 1, 2, 2)};
    ChipFileNode child;
    child.name = "child";  // no keys: rests on its parent
    child.textures = {"tex.tga"};
    child.cells = {Cell(0, 0, 2, 2), Cell(7, 5, 2, 2)};  // the second cell's texture does not exist
    file.root.children = {child};
    file.clips = {Clip(0, 2, 1)};
    Write("CHP\\pose.chp", file);
    ASSERT_EQ(LoadChipFile("CHP\\pose.chp", &animation), 1);
    SetChipScreenPos(animation, 100, 50);

    struct Step {
        f32 dt;
        i32 cell;
        f32 x, scale, alpha;
    } steps[] = {{0.25f, 0, 2.5f, 1.25f, 0.9375f}, {0.45f, 1, 7, 1.7f, 0.825f}, {0.3f, 2, 10, 2, 0.75f}};
    ChipNodeObject* root = animation->root;
    for (const Step& s : steps) {
        AdvanceChipAnimation(animation, s.dt);
        EXPECT_EQ(root->currentCell, s.cell) << s.dt;
        EXPECT_FLOAT_EQ(root->pose.x, s.x);
        EXPECT_FLOAT_EQ(root->pose.scaleX, s.scale);
        EXPECT_FLOAT_EQ(root->textures[0]->alpha, s.alpha);
    }
    // World: rotate, scale, translate, then the screen position.
    EXPECT_NEAR(root->world._11, 0.0f, 1e-5f);
    EXPECT_NEAR(root->world._12, 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(root->world._41, 110.0f);
    EXPECT_FLOAT_EQ(root->world._42, 50.0f);
    ChipNodeObject* leaf = root->children[0];
    EXPECT_FLOAT_EQ(leaf->world._41, 110.0f);
    EXPECT_NEAR(leaf->world._12, 2.0f, 1e-5f);

    BeginSceneOnce();
    ClearCalls();
    DrawChipAnimation(animation);
    EndSceneOnce();
    // Cell 2 (2 x 2) of the root turned a quarter and doubled, then the child's cell 0.
    ASSERT_EQ(Draws().size(), 2u);
    auto corners = [](const plat::RecordedDraw& d) {
        std::vector<f32> xy;
        for (int i = 0; i < 4; ++i) {
            f32 v[2];
            std::memcpy(v, d.vertices.data() + i * 28, sizeof v);
            xy.push_back(std::round(v[0] * 1000) / 1000);
            xy.push_back(std::round(v[1] * 1000) / 1000);
        }
        return xy;
    };
    EXPECT_EQ(corners(Draws()[0]), (std::vector<f32>{110, 50, 110, 54, 106, 54, 106, 50}));
    EXPECT_EQ(corners(Draws()[1]), (std::vector<f32>{110, 50, 110, 54, 106, 54, 106, 50}));
    // A cell whose texture does not exist draws nothing.
    leaf->currentCell = 1;
    BeginSceneOnce();
    ClearCalls();
    DrawChipAnimation(animation);
    EndSceneOnce();
    EXPECT_EQ(Draws().size(), 1u);
}

}  // namespace
