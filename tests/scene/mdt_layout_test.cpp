// The writer's bytes checked against the format's record tables at fixed offsets, so that a
// field order shared wrongly by reader and writer cannot pass the round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/scene/mdt_fixtures.h"

namespace {

// Reads a T stored at offset by copying its bytes, so offsets that are not aligned to T work. Past
// the end it records a failure without stopping the test and gives back a zero T, so one bad
// offset does not hide the checks after it.
template <class T>
T At(const std::vector<u8>& bytes, size_t offset)
{
    T v{};
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&v, bytes.data() + offset, sizeof(T));
    else
        ADD_FAILURE() << "offset " << offset << " is past the end";
    return v;
}

// The offset right after the first occurrence of text and its NUL.
size_t After(const std::vector<u8>& bytes, const std::string& text)
{
    const char* p = text.c_str();
    // The pattern includes the terminating NUL, so a name is found only where it ends and never as
    // the start of a longer name. If it is missing, the result lands past the end and every At
    // read from it fails in turn.
    auto it = std::search(bytes.begin(), bytes.end(), p, p + text.size() + 1);
    EXPECT_NE(it, bytes.end()) << text;
    return static_cast<size_t>(it - bytes.begin()) + text.size() + 1;
}

// One expected value at an offset from a record's base; integer picks whether the four bytes there
// are read as i32 or f32.
struct Field {
    size_t offset;
    f32 value;  // integers are compared as the float of their value
    bool integer;
};

// Compares every field at base + offset exactly; version only labels the failure messages, so one
// helper serves every layout.
void ExpectFields(const std::vector<u8>& bytes, size_t base, std::initializer_list<Field> fields, i32 version)
{
    for (const Field& f : fields) {
        if (f.integer)
            EXPECT_EQ(At<i32>(bytes, base + f.offset), static_cast<i32>(f.value))
                << "version " << version << " offset " << f.offset;
        else
            EXPECT_EQ(At<f32>(bytes, base + f.offset), f.value) << "version " << version << " offset " << f.offset;
    }
}

// Integers travel through a float, which keeps them exact only up to 2^24; the largest used here,
// 0x123456, is well inside that.
Field I(size_t offset, i32 v) { return {offset, static_cast<f32>(v), true}; }
Field F(size_t offset, f32 v) { return {offset, v, false}; }

// A file holding only a root frame whose IK, spring, collision and light values are all distinct,
// so each number found at an offset names one field. Its name "R" keeps the head at the 86 bytes
// worked out below.
MdtFile FrameOnly(i32 version)
{
    MdtFile file;
    file.version = version;
    MdtFrame& f = file.root;
    f.id = 7;
    f.name = "R";
    f.fieldOfView = 0.5f;
    f.ikChainLength = 3;
    f.ikTargetId = 9;
    f.ikOffset = {1, 2, 3};
    f.angleMax = {10, 20, 30};
    f.angleMin = {-10, -20, -30};
    f.chainMode = 2;
    f.springStiffness = 6.0f;
    f.springDamping = 0.5f;
    f.segmentLength = 1.5f;
    f.followFactor = 1.25f;
    f.dynamic = 1;
    f.collisionDepth = 4;
    f.collisionRadius = 0.75f;
    f.collisionPriority = 8.0f;
    f.hasLight = true;
    f.light = {3, 55, {0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}, {1, 1, 1}, {0, 0, 1}, 1, 2};
    return file;
}

// The frame head is 4 (magic) + 4 (ID) + 4 + 2 ("R") + 4 (hidden) + 64 (matrix) + 4 (flags),
// then the camera IDs from 9 and the field of view from 10.
TEST(MdtLayout, FrameAndLightRecords)
{
    std::vector<u8> v1 = WriteOrDie(FrameOnly(1));
    // Version 1: the IK block starts right after the flags at 86 and has no follow factor or
    // collision depth, so the dynamic flag sits at 60 and the radius at 64; the light's 1 at 140
    // is followed by zeros, not by its 2.
    ExpectFields(v1, 86,
                 {I(0, 3),      I(4, 9),   F(8, 1),      F(20, 10), F(32, -10), I(44, 2),  F(48, 6),  F(52, 0.5f),
                  F(56, 1.5f),  I(60, 1),  F(64, 0.75f), F(68, 8),  I(72, 1),   I(76, 3),  I(80, 55), F(84, 0.1f),
                  F(100, 0.5f), F(116, 1), F(128, 0),    F(136, 1), I(140, 1),  I(144, 0), I(148, 0)},
                 1);
    EXPECT_EQ(At<u32>(v1, 82), 0u);  // flags

    std::vector<u8> v14 = WriteOrDie(FrameOnly(14));
    // From 14, two camera IDs (zero here) and the field of view take 12 bytes, so the IK block
    // moves from 86 to 98 and gains the follow factor at 60 and the depth at 68.
    ExpectFields(v14, 86, {I(0, 0), I(4, 0), F(8, 0.5f)}, 14);
    ExpectFields(v14, 98, {I(0, 3),     I(4, 9),     F(8, 1),      F(20, 10),   F(32, -10),   I(44, 2),     F(48, 6),
                           F(52, 0.5f), F(56, 1.5f), F(60, 1.25f), I(64, 1),    I(68, 4),     F(72, 0.75f), F(76, 8),
                           I(80, 1),    I(84, 3),    I(88, 55),    F(92, 0.1f), F(108, 0.5f), F(124, 1),    F(144, 1),
                           I(148, 1),   I(152, 2),   I(156, 0),    I(160, 0)},
                 14);

    std::vector<u8> v15 = WriteOrDie(FrameOnly(15));
    // Version 15 stores the same values in another order: follow factor first, target ID before
    // chain length, radius and priority before depth and the dynamic flag, and the light's two
    // vectors and two colours each reversed, e.g. {0, 0, 1} at 100 before {1, 1, 1} at 112.
    ExpectFields(v15, 98, {F(0, 1.25f), I(4, 2),      F(8, 6),      F(12, 0.5f),  F(16, 1.5f), I(20, 9),  I(24, 3),
                           F(28, 1),    F(40, 10),    F(52, -10),   F(64, 0.75f), F(68, 8),    I(72, 4),  I(76, 1),
                           I(80, 0),    I(84, 0),     I(88, 1),     I(92, 3),     I(96, 55),   F(100, 0), F(108, 1),
                           F(112, 1),   F(124, 0.5f), F(140, 0.1f), I(156, 1),    I(160, 2)},
                 15);
}

MdtFile OneMesh(i32 version)
{
    MdtFile file;
    file.version = version;
    MdtMesh m;
    m.name = "MeshX";
    MdtVertex v{};
    v.position = {1, 2, 3};
    v.blend[0] = 4;
    v.blend[3] = 7;
    v.normal = {8, 9, 10};
    v.diffuse = 0xAABBCCDD;
    v.uv0 = {12, 13};
    v.uv1 = {14, 15};
    m.vertices = {v, v};
    m.indices = {1};
    m.id = 21;
    m.vertexIds = {31, 32};
    m.zBias = 0.25f;
    m.sortValue = 0.5f;
    m.flags = 0x41;
    m.lineWidth = 2.0f;
    m.lineColour = 0x123456;
    m.overlayColour = {0.1f, 0.2f, 0.3f, 0.4f};
    m.material = {41, {1, 0.9f, 0.8f, 0.7f}, {0.6f, 0.5f, 0.4f, 0.3f}, 20.0f};
    m.textures = {"T"};
    file.root.meshes = {m};
    return file;
}

TEST(MdtLayout, MeshVerticesAndFields)
{
    for (i32 version : {2, 3}) {
        std::vector<u8> bytes = WriteOrDie(OneMesh(version));
        size_t base = After(bytes, "MeshX");
        EXPECT_EQ(At<u32>(bytes, base), 2u);
        size_t v = base + 4;
        // The version 2 vertex is 80 bytes with zeroed gaps; from 3 it is the 60-byte model
        // vertex, position, four blend floats, normal, diffuse and two UV pairs packed back to
        // back.
        size_t stride = version < 3 ? 80 : 60;
        size_t normal = 28, diffuse = version < 3 ? 44 : 40, uv0 = version < 3 ? 48 : 44, uv1 = version < 3 ? 72 : 52;
        ExpectFields(bytes, v, {F(0, 1), F(12, 4), F(24, 7), F(normal, 8), F(uv0, 12), F(uv1, 14)}, version);
        EXPECT_EQ(At<u32>(bytes, v + diffuse), 0xAABBCCDDu);
        if (version < 3) {
            for (size_t unused : {40, 56, 60, 64, 68})
                EXPECT_EQ(At<u32>(bytes, v + unused), 0u) << unused;
        }
        EXPECT_EQ(At<u32>(bytes, v + stride), At<u32>(bytes, v));  // the second vertex
        // Index count and index, then the old field order with the material first.
        size_t after = v + 2 * stride;
        ExpectFields(bytes, after,
                     {I(0, 1), F(6, 0.25f), F(10, 0.5f), I(14, 0x41), F(18, 2), I(22, 21), I(26, 2), I(30, 31),
                      F(38, 0.1f)},  // no line colour before 4: the overlay colour follows
                     version);
    }

    // After the index count and the index. Version 15: ID and vertex IDs first; the bones
    // come before the material.
    std::vector<u8> bytes = WriteOrDie(OneMesh(15));
    // 4 for the vertex count, two 60-byte vertices, then 4 for the index count and 2 for the
    // single 16-bit index: 130 bytes past the name.
    size_t after = After(bytes, "MeshX") + 4 + 2 * 60 + 6;
    // Here the material lists its ID at 80, then the second colour (0.6 at 84), the power (20 at
    // 100) and the first colour (1 at 104).
    ExpectFields(bytes, after,
                 {I(0, 21), I(4, 2), I(8, 31), I(16, 0x41), F(20, 0.5f), F(24, 0.25f), F(28, 2), I(32, 0x123456),
                  F(36, 0.1f), I(76, 0), I(80, 41), F(84, 0.6f), F(100, 20), F(104, 1), I(120, 1)},
                 15);
    // Version 14: the old order, then the material (ID, diffuse, specular, power) first.
    bytes = WriteOrDie(OneMesh(14));
    after = After(bytes, "MeshX") + 4 + 2 * 60 + 6;
    ExpectFields(
        bytes, after,
        {F(0, 0.25f), I(16, 21), I(32, 0x123456), F(36, 0.1f), I(76, 41), F(80, 1), F(96, 0.6f), F(112, 20), I(116, 1)},
        14);
}

TEST(MdtLayout, KeyRecords)
{
    for (i32 version : {14, 15}) {
        MdtFile file;
        file.version = version;
        AnimKey key = MakeKey(5, {1, 2, 3});
        key.scale = {4, 5, 6};
        key.rotation = {0.5f, 0.5f, 0.5f, 0.5f};
        key.hasScale = 0;
        file.motion.name = "Set";
        file.motion.tracks = {{"TrackK", 11, {key, key}}};
        std::vector<u8> bytes = WriteOrDie(file);
        size_t k = After(bytes, "TrackK") + 8;
        EXPECT_EQ(At<u32>(bytes, k - 8), 11u);
        EXPECT_EQ(At<u32>(bytes, k - 4), 2u);
        // The second key's time, 5, shows up at 56 in version 14 and at 44 in 15, fixing the key
        // record at 56 and 44 bytes; the newer record drops the integer fields and puts scale
        // before rotation.
        if (version == 14)
            ExpectFields(bytes, k,
                         {F(0, 5), I(4, 1), F(8, 1), I(20, 1), F(24, 0.5f), I(40, 0), F(44, 4), F(52, 6), F(56, 5)},
                         version);
        else
            ExpectFields(bytes, k, {F(0, 5), F(4, 1), F(16, 4), F(28, 0.5f), F(40, 0.5f), F(44, 5)}, version);
    }
}

// In the file the next motion comes before the repeat count; the entry grows at 6 and 8.
TEST(MdtLayout, MotionEntries)
{
    for (i32 version : {5, 7, 8}) {
        MdtFile file;
        file.version = version;
        MotionEntry e = MakeMotion("Walk", 1, 2, 3);
        e.loop = 4;
        e.chain = 5;
        e.next = 6;
        e.repeatCount = 7;
        e.blendTime = 8;
        e.random = 9;
        e.randomNext = 10;
        e.dynamicsOn = 11;
        e.collisionsOn = 12;
        e.reset = 13;
        file.trailer.motions = {e};
        file.trailer.hdrPower = 2.5f;
        std::vector<u8> bytes = WriteOrDie(file);
        // Fields begin at 64 after the name, which starts the entry; "Walk" with its NUL is 5
        // bytes, so stepping back 5 from After gives the entry's start.
        size_t entry = After(bytes, "Walk") - 5;
        ExpectFields(bytes, entry, {F(64, 1), F(68, 2), F(72, 3), I(76, 4), I(80, 5), I(84, 6), I(88, 7), F(92, 8)},
                     version);
        // Entry sizes: 96 bytes up to 5, 112 once the four fields at 96 to 108 appear at 6, 116
        // with the reset added at 8; from 7 the next value after the entry is the HDR power.
        size_t size = version >= 8 ? 116 : version >= 6 ? 112 : 96;
        if (version >= 6)
            ExpectFields(bytes, entry, {I(96, 9), I(100, 10), I(104, 11), I(108, 12)}, version);
        if (version >= 8) {
            EXPECT_EQ(At<i32>(bytes, entry + 112), 13);
        }
        if (version >= 7)
            EXPECT_EQ(At<f32>(bytes, entry + size), 2.5f);
        else
            EXPECT_EQ(At<f32>(bytes, entry + size), 0.0f);  // straight to the field of view
    }
}

// A root without meshes, children or light: frame 190 bytes, then the empty motion set and
// morph section; the material tracks begin at 198.
TEST(MdtLayout, MaterialTracks)
{
    for (i32 version : {14, 15}) {
        MdtFile file = FrameOnly(version);
        file.root.hasLight = false;
        MdtMaterialTrack track;
        track.materialId = 41;
        track.layerIndex = 2;
        MdtMaterialKey key;
        key.time = 3;
        key.colours = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}, 17};
        track.keys = {key, key};
        file.materialTracks = {track};
        std::vector<u8> bytes = WriteOrDie(file);
        EXPECT_EQ(At<u32>(bytes, 190), 0u);
        EXPECT_EQ(At<u32>(bytes, 194), 0u);
        EXPECT_EQ(At<u32>(bytes, 198), 1u);
        // The version 14 key is 72 bytes (next time 3 at 84 = 12 + 72) with all four colours and
        // the 17; the version 15 key is 36 bytes, the time plus the third and first colours, and
        // the material ID moves to 0.
        if (version == 14)
            ExpectFields(
                bytes, 202,
                {I(0, 2), I(4, 41), I(8, 2), F(12, 3), F(16, 1), F(32, 5), F(48, 9), F(64, 13), F(80, 17), F(84, 3)},
                version);
        else
            ExpectFields(bytes, 202, {I(0, 41), I(4, 2), I(8, 2), F(12, 3), F(16, 9), F(32, 1), F(48, 3)}, version);
    }
}

// Below 6 a 4-byte field sits between the material tracks and the layers; a layer's target
// frame name is never swapped.
TEST(MdtLayout, OldFieldAndLayerTarget)
{
    for (i32 version : {5, 6, 16}) {
        MdtFile file = FrameOnly(version);
        file.root.hasLight = false;
        file.oldField = 0xDEADBEEF;
        MdtLayer layer;
        layer.target = "Neck";
        layer.weight = 0.5f;
        file.layers = {layer};
        std::vector<u8> bytes = WriteOrDie(file);
        size_t target = After(bytes, "Neck");
        // The 5 just before the name is its length with the NUL counted, and the weight follows
        // the NUL directly.
        EXPECT_EQ(At<u32>(bytes, target - 9), 5u);
        EXPECT_EQ(At<f32>(bytes, target), 0.5f);
        // The old field's value, as its four little-endian bytes, must appear only below 6. The
        // layer name is found as plain text even at 16, where frame names are swapped.
        const u8 old[] = {0xEF, 0xBE, 0xAD, 0xDE};
        bool hasOld = std::search(bytes.begin(), bytes.end(), old, old + 4) != bytes.end();
        EXPECT_EQ(hasOld, version < 6) << version;
    }
}

}  // namespace
