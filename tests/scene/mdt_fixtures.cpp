/*
 * Builds the MDT descriptions that the reader and writer tests use. SampleModel is a model with a
 * frame tree of meshes, a light and a camera, plus motion, morph sets, presets, material tracks,
 * layers and a trailer. SampleMotion is a motion-only file that shares the same trailer.
 * ReducedToVersion resets each field that a given layout cannot hold to the value a read of that
 * layout gives back, so tests can compare a read result with the reduced sample. WriteOrDie turns
 * a description into bytes and reports any writer error.
 */
#include "tests/scene/mdt_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tools/mdt/mdt_writer.h"

namespace {

// The offset sits in the fourth row (_41, _42, _43), as D3DX row-vector matrices place it.
D3DXMATRIX Translation(f32 x, f32 y, f32 z)
{
    D3DXMATRIX m{{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}}};
    return m;
}

// Each attribute is derived from the position, so a swapped or shifted vertex shows up as a
// difference. Bone 1 gives blend[0] = 1.999, and x = 1 gives diffuse 0xFF808081.
MdtVertex Vertex(f32 x, f32 y, f32 z, f32 bone)
{
    MdtVertex v{};
    v.position = {x, y, z};
    v.blend[0] = bone + 0.999f;
    v.normal = {0.0f, 0.0f, -1.0f};
    v.diffuse = 0xFF808080u + static_cast<u32>(x);
    v.uv0 = {x * 0.5f, y * 0.5f};
    v.uv1 = {y, x};
    return v;
}

MdtMesh BodyMesh()
{
    MdtMesh m;
    m.name = "BodyMesh";
    m.id = 10;
    m.vertices = {Vertex(0, 0, 0, 1), Vertex(1, 0, 0, 1), Vertex(1, 1, 0, 2), Vertex(0, 1, 0, 2)};
    // Two triangles over the four corners, sharing vertices 0 and 2.
    m.indices = {0, 1, 2, 0, 2, 3};
    m.vertexIds = {100, 101, 102, 103};
    m.zBias = 2.0f;
    m.sortValue = -3.5f;
    m.flags = 0x18 | 0x1;
    m.lineWidth = 1.5f;
    m.lineColour = 0x00203040;
    m.overlayColour = {0.1f, 0.2f, 0.3f, 0.4f};
    // Filled with 1 to 24, so a dropped or shifted reserved byte shows.
    for (int i = 0; i < 24; ++i)
        m.reserved[i] = static_cast<u8>(i + 1);
    m.material = {20, {0.9f, 0.8f, 0.7f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, 12.0f};
    m.textures = {"body.bmp", "", "toon.bmp"};
    // Bone IDs 2 and 3 match the Body and Head frames built in SampleModel.
    m.bones = {{2, Translation(0, -1, 0)}, {3, Translation(0, -2, 0)}};
    return m;
}

MdtMesh FaceMesh()
{
    MdtMesh m;
    m.name = "FaceMesh";
    // ID 11 is the mesh the morph sets name, and material 21 is the one the second colour track
    // names.
    m.id = 11;
    m.vertices = {Vertex(0, 2, 0, 0), Vertex(1, 2, 0, 0), Vertex(0, 3, 0, 0)};
    m.indices = {0, 1, 2};
    m.vertexIds = {200, 201, 202};
    m.material = {21, {1.0f, 1.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f};
    m.textures = {"face.bmp"};
    return m;
}

MdtFrame Frame(u32 id, const char* name, D3DXMATRIX local)
{
    MdtFrame f;
    f.id = id;
    f.name = name;
    f.local = local;
    return f;
}

// Track IDs 2 and 3 name the Body and Head frames.
MdtAnimSet MotionSet()
{
    MdtAnimSet set;
    set.name = "Dance";
    set.blendMode = 1;
    set.length = 60.0f;
    MdtTrack body{"Body", 2, {MakeKey(0, {0, 0, 0}), MakeKey(30, {0, 1, 0}), MakeKey(60, {0, 0, 0})}};
    body.keys[1].hasScale = 0;  // stored without a scale: only the older layouts keep the flag
    MdtTrack head{"Head", 3, {MakeKey(0, {0, 2, 0}), MakeKey(60, {0, 2, 1})}};
    set.tracks = {body, head};
    return set;
}

// Three map entries cover FaceMesh's three vertices, and the keys step between targets 0 and 1.
MdtMorphSet MouthSet()
{
    MdtMorphSet s;
    s.name = "Mouth";
    s.meshId = 11;
    s.presetGroup = 1;
    s.vertexMap = {0, 1, MDT_NO_VERTEX};
    s.vertexIds = {200, 201, 202};
    MdtMorphTarget closed{{Vertex(0, 2, 0, 0), Vertex(1, 2, 0, 0), Vertex(0, 3, 0, 0)}, "Closed"};
    MdtMorphTarget open{{Vertex(0, 1.5f, 0, 0), Vertex(1, 1.5f, 0, 0), Vertex(0, 3, 0, 0)}, "Open"};
    s.targets = {closed, open};
    s.keys = {{0, 0}, {10, 1}, {20, 0}};
    s.playMode = 1;
    s.poses = {{0.0f, 10.0f, 100.0f}, {10.0f, 20.0f, 50.0f}};
    s.layerLink = -1;
    return s;
}

// A single target and key. Only the first map entry points at a vertex.
MdtMorphSet BlinkSet()
{
    MdtMorphSet s;
    s.name = "Blink";
    s.meshId = 11;
    s.presetGroup = 0;
    s.vertexMap = {2, MDT_NO_VERTEX, MDT_NO_VERTEX};
    s.vertexIds = {202, 203, 204};
    s.targets = {{{Vertex(0, 3, 0, 0), Vertex(0, 0, 0, 0), Vertex(0, 0, 0, 0)}, "Shut"}};
    s.keys = {{0, 0}};
    s.playMode = 0;
    s.layerLink = 0;
    return s;
}

MdtMaterialTrack ColourTrack(u32 material, i32 layer)
{
    MdtMaterialTrack t;
    t.materialId = material;
    t.layerIndex = layer;
    MdtMaterialKey a, b;
    a.time = 0.0f;
    a.colours.Diffuse = {1, 0, 0, 1};
    a.colours.Specular = {0, 1, 0, 1};
    a.colours.Ambient = {0.25f, 0.25f, 0.25f, 1};  // kept only by the layouts before 15
    a.colours.Power = 4.0f;
    // b starts as a copy of a, so the two keys differ only in time and diffuse.
    b = a;
    b.time = 20.0f;
    b.colours.Diffuse = {0, 0, 1, 0.5f};
    t.keys = {a, b};
    return t;
}

MdtTrailer Trailer()
{
    MdtTrailer t;
    t.shadowFov = 0.7f;
    t.shadowNear = 1.0f;
    t.shadowFar = 500.0f;
    t.shadowBias = 0.002f;
    // Walk sets every optional field, so any field a layout drops or misplaces shows in a
    // comparison.
    MotionEntry walk = MakeMotion("Walk", 0, 30, 30);
    walk.loop = 1;
    walk.repeatCount = 3;
    walk.chain = 1;
    walk.next = 2;
    walk.blendTime = 5;
    walk.random = 1;
    walk.randomNext = 1;
    walk.dynamicsOn = 1;
    walk.collisionsOn = 1;
    walk.reset = 1;
    t.motions = {walk, MakeMotion("Back", 0, 60, -15), MakeMotion("Idle", 30, 60, 30)};
    t.hdrPower = 1.5f;
    t.fieldOfView = 0.9f;
    t.poseCues[0] = {{10, 0}};
    t.poseCues[1] = {{20, 0}, {30, 1}};
    t.captions = {{0, "Hello"}, {50, "\x82\xA0\x82\xA2"}};
    t.cameraCues = {{0, 1}, {40, 2}};
    return t;
}

// Visits a frame before its children, depth first, by recursion.
template <class F>
void ForEachFrame(MdtFrame& f, const F& visit)
{
    visit(f);
    for (MdtFrame& child : f.children)
        ForEachFrame(child, visit);
}

// Moves the entries of groups 1 and up to the end of group 0, in group order. Cues of {10} and
// {20, 30} become {10, 20, 30} in group 0, and the other groups are left empty.
template <class List>
void FlattenLists(List* lists)
{
    for (int g = 1; g < MDT_PRESET_GROUPS; ++g) {
        lists[0].insert(lists[0].end(), lists[g].begin(), lists[g].end());
        lists[g].clear();
    }
}

}  // namespace

MotionEntry MakeMotion(const char* name, f32 start, f32 end, f32 speed)
{
    MotionEntry e{};
    // The struct is value-initialised and at most size - 1 bytes are copied, so the name always
    // ends in a zero. Longer names are cut short.
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.start = start;
    e.end = end;
    e.speed = speed;
    return e;
}

AnimKey MakeKey(f32 time, D3DXVECTOR3 position)
{
    // Starts from ANIM_KEY_UNUSED, so fields not set here keep that key's values. Scale and
    // rotation are set to identity.
    AnimKey k = ANIM_KEY_UNUSED;
    k.time = time;
    k.hasPosition = k.hasScale = k.hasRotation = 1;
    k.position = position;
    k.scale = {1, 1, 1};
    k.rotation = {0, 0, 0, 1};
    return k;
}

MdtFile SampleModel()
{
    MdtFile file;
    // Frame IDs run from 1 to 5. Meshes, IK, camera and tracks refer to them by these numbers.
    file.root = Frame(1, "Model_Root", Translation(5, 0, 0));

    MdtFrame body = Frame(2, "Body", Translation(0, 1, 0));
    body.meshes = {BodyMesh()};
    body.dynamic = 1;
    body.chainMode = 1;
    body.springStiffness = 3.0f;
    body.springDamping = 0.2f;
    body.segmentLength = 1.25f;
    body.followFactor = 1.5f;
    body.collisionDepth = 2;
    body.collisionRadius = 0.3f;
    body.collisionPriority = 4.0f;

    MdtFrame head = Frame(3, "Head", Translation(0, 1, 0));
    head.meshes = {FaceMesh()};
    head.ikChainLength = 2;
    head.ikTargetId = 4;
    head.ikOffset = {0.1f, 0.2f, 0.3f};
    head.angleMax = {45, 30, 15};
    head.angleMin = {-45, -30, -15};
    head.hidden = 1;
    body.children = {head};

    MdtFrame lamp = Frame(4, "Lamp", Translation(0, 10, -5));
    lamp.hasLight = true;
    // The light's position repeats the frame's translation of (0, 10, -5).
    lamp.light = {1, 30, {1, 0.5f, 0, 1}, {0.2f, 0.2f, 0.2f, 1}, {0, 10, -5}, {0, -1, 0}, 1, 2};

    MdtFrame camera = Frame(5, "Cam_A", Translation(0, 1.5f, -10));
    camera.flags = 0x2 | 0x01000000;
    camera.aimFrameId = 3;
    camera.followFrameId = 2;
    camera.fieldOfView = 0.8f;

    file.root.children = {body, lamp, camera};
    file.motion = MotionSet();
    file.morphSets = {MouthSet(), BlinkSet()};
    // Group 0 holds Eyes, and group 1 holds Smile and Rest. HugeCounts finds the preset record by
    // the name Eyes.
    file.presets[0] = {{"Eyes", {1}, 0}};
    file.presets[1] = {{"Smile", {1}, 1}, {"Rest", {0}, 1}};
    file.materialTracks = {ColourTrack(20, -1), ColourTrack(21, 0)};
    // Nonzero, so the layouts that keep this field can be seen to round-trip it.
    file.oldField = 0x01020304;

    MdtLayer look;
    look.set.name = "Look";
    look.set.length = 10.0f;
    look.set.tracks = {{"Head", 3, {MakeKey(0, {0, 2, 0}), MakeKey(10, {0, 2, 0})}}};
    look.target = "Head";
    look.weight = 0.5f;
    look.mode = 2;
    look.minTime = 0.0f;
    look.maxTime = 10.0f;
    // A layer without tracks, to cover the empty case.
    MdtLayer empty;
    empty.weight = 1.0f;
    empty.mode = 1;
    file.layers = {look, empty};
    file.trailer = Trailer();
    return file;
}

MdtFile SampleMotion()
{
    MdtFile file;
    file.motionFile = true;
    file.motion.name = "Jump";
    file.motion.length = 40.0f;
    file.motion.tracks = {{"Body", 0, {MakeKey(0, {0, 0, 0}), MakeKey(40, {0, 3, 0})}},
                          {"Missing", 0, {MakeKey(0, {1, 1, 1})}}};
    file.trailer = Trailer();
    file.trailer.motions = {MakeMotion("Jump", 0, 40, 20)};
    return file;
}

// Taken by value; the reduced copy is returned. FormatLimits and EveryPrefix compare read results
// with it, so each reset must match what the reader yields for a field the layout lacks.
MdtFile ReducedToVersion(MdtFile file, i32 version)
{
    file.version = version;
    ForEachFrame(file.root, [version](MdtFrame& f) {
        if (version < MDT_V_FOLLOW_AND_DEPTH) {
            f.followFactor = 2.0f;
            f.collisionDepth = 0;
        }
        if (version < MDT_V_CAMERA_IDS)
            f.aimFrameId = f.followFrameId = f.light.lightSet = 0;
        if (version < MDT_V_FRAME_FOV)
            f.fieldOfView = 0.0f;
        for (MdtMesh& m : f.meshes)
            if (version < MDT_V_LINE_COLOUR)
                m.lineColour = 0;
    });
    // From MDT_V_NEW_ORDER on, the three key flags come back as 1. This undoes the hasScale of 0
    // on the second Body key.
    auto reduceKeys = [version](MdtAnimSet& set) {
        for (MdtTrack& track : set.tracks)
            for (AnimKey& key : track.keys)
                if (version >= MDT_V_NEW_ORDER)
                    key.hasPosition = key.hasScale = key.hasRotation = 1;
    };
    reduceKeys(file.motion);
    for (MdtLayer& layer : file.layers) {
        reduceKeys(layer.set);
        if (version < MDT_V_LAYER_TARGET)
            layer.target.clear();
    }
    for (MdtMorphSet& set : file.morphSets)
        if (version < MDT_V_PRESET_GROUP)
            set.presetGroup = 0;
    for (MdtMaterialTrack& track : file.materialTracks)
        for (MdtMaterialKey& key : track.keys)
            if (version >= MDT_V_NEW_ORDER)
                key.colours = {key.colours.Diffuse, {}, key.colours.Specular, {}, 0.0f};
    if (version >= MDT_V_NO_OLD_FIELD)
        file.oldField = 0;

    MdtTrailer& t = file.trailer;
    for (MotionEntry& e : t.motions) {
        if (version < MDT_V_NO_OLD_FIELD)
            e.random = e.randomNext = e.dynamicsOn = e.collisionsOn = 0;
        if (version < MDT_V_SHADOW_VALUES)
            e.reset = 0;
    }
    if (version < MDT_V_HDR_POWER)
        t.hdrPower = 0.0f;
    // Layouts before presets have no presets, cues or captions, so all of them and their presence
    // flags are cleared.
    if (version < MDT_V_PRESETS) {
        for (auto& list : file.presets)
            list.clear();
        for (auto& list : t.poseCues)
            list.clear();
        t.captions.clear();
        t.cameraCues.clear();
        t.hasPoseCues = t.hasCaptions = t.hasCameraCues = false;
    }
    // Layouts before grouping hold one list, so all groups are merged into group 0.
    if (version < MDT_V_GROUPED_PRESETS)
        FlattenLists(file.presets);
    if (version < MDT_V_GROUPED_CUES)
        FlattenLists(t.poseCues);
    return file;
}

std::vector<u8> WriteOrDie(const MdtFile& file)
{
    std::vector<u8> bytes;
    std::string error;
    // A failed write is recorded as a test failure with the writer's message, and the bytes
    // produced so far are still returned.
    EXPECT_TRUE(WriteMdtFile(file, &bytes, &error)) << error;
    return bytes;
}
