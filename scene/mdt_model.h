// The plain description of an MDT model or MDA motion file: every record and field the file
// carries, in the file's order and units, before any engine object is made. The reader
// (scene/mdt_reader.h) fills it from file bytes and the writer in tools/mdt writes it out
// again. Names are kept as plain Shift-JIS text (the nibble swap of the newer versions is
// undone). Fields a version lacks hold the defaults below, which are what a new frame, mesh
// or motion entry starts from.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/gfx/d3d_types.h"
#include "platform/math/types.h"
#include "scene/animation.h"
#include "scene/motion_table.h"

constexpr i32 MDT_VERSION_LATEST = 16;
constexpr u32 MDT_NAME_SIZE = 260;  // counted strings: at most 259 bytes and the NUL
constexpr u32 MDT_NAME64_SIZE = 64;
constexpr u32 MDT_MAX_BONES = 128;
// The mesh shading copies the world matrix and the bone matrices into a palette of 64 and
// sends no bone past 63 (the reader takes up to MDT_MAX_BONES); the data builder keeps its
// meshes within the palette so every bone it writes is drawn.
constexpr u32 MDT_PALETTE_BONES = 63;
constexpr i32 MDT_MAX_FRAME_DEPTH = 256;
constexpr i32 MDT_TEXTURE_SLOTS = 5;
constexpr i32 MDT_PRESET_GROUPS = 10;
constexpr i32 MDT_PRESET_POSES = 51;
constexpr u16 MDT_NO_VERTEX = 65535;  // a morph vertex map entry that moves no mesh vertex
constexpr u32 MESH_FLAGS_NEW = 0x18;  // outline and shadow, as a mesh is created

// The 60-byte mesh vertex (FVF XYZB4 | NORMAL | DIFFUSE | TEX2). Below version 3 the file
// stores 80-byte records that the reader converts.
struct MdtVertex {
    D3DXVECTOR3 position;
    f32 blend[4];
    D3DXVECTOR3 normal;
    D3DCOLOR diffuse;
    D3DXVECTOR2 uv0;
    D3DXVECTOR2 uv1;
    bool operator==(const MdtVertex&) const = default;
};
static_assert(sizeof(MdtVertex) == 60);
static_assert(offsetof(MdtVertex, normal) == 28 && offsetof(MdtVertex, diffuse) == 40);
static_assert(offsetof(MdtVertex, uv0) == 44 && offsetof(MdtVertex, uv1) == 52);

struct MdtLight {
    u32 type = 0;  // D3DLIGHTTYPE
    u32 id = 0;
    D3DCOLORVALUE diffuse{};
    D3DCOLORVALUE specular{};
    D3DXVECTOR3 position{};
    D3DXVECTOR3 direction{};
    u32 shadowValue = 0;
    u32 lightSet = 0;  // from version 9
    bool operator==(const MdtLight&) const = default;
};

struct MdtMaterial {
    u32 id = 0;
    D3DCOLORVALUE diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    D3DCOLORVALUE specular{};
    f32 power = 0.0f;
    bool operator==(const MdtMaterial&) const = default;
};

struct MdtBone {
    u32 frameId = 0;      // 0 = no frame
    D3DXMATRIX offset{};  // bind space into the bone's space
    bool operator==(const MdtBone&) const = default;
};

struct MdtMesh {
    std::string name;
    std::vector<MdtVertex> vertices;
    std::vector<u16> indices;  // triangle list
    u32 id = 0;
    std::vector<u32> vertexIds;  // what morph sets match their vertices against
    f32 zBias = 0.0f;
    f32 sortValue = 0.0f;
    u32 flags = MESH_FLAGS_NEW;  // MESH_FLAG_* bits
    f32 lineWidth = 1.0f;
    u32 lineColour = 0;  // from version 4
    D3DCOLORVALUE overlayColour{};
    u8 reserved[24]{};  // two 12-byte fields the program does not use
    MdtMaterial material;
    std::vector<std::string> textures;  // slot k is name k; an empty name leaves the slot empty
    std::vector<MdtBone> bones;
    bool operator==(const MdtMesh&) const = default;
};

struct MdtFrame {
    u32 id = 0;
    std::string name;
    u32 hidden = 0;
    D3DXMATRIX local{{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    u32 flags = 0;           // FRAME_FLAG_* bits
    u32 aimFrameId = 0;      // from version 9
    u32 followFrameId = 0;   // from version 9
    f32 fieldOfView = 0.0f;  // from version 10
    i32 ikChainLength = 0;
    u32 ikTargetId = 0;
    D3DXVECTOR3 ikOffset{};
    D3DXVECTOR3 angleMax{180.0f, 180.0f, 180.0f};  // degrees
    D3DXVECTOR3 angleMin{-180.0f, -180.0f, -180.0f};
    i32 chainMode = 0;
    f32 springStiffness = 5.0f;
    f32 springDamping = 0.4f;
    f32 segmentLength = 0.0f;
    f32 followFactor = 2.0f;  // from version 2
    u32 dynamic = 0;
    i32 collisionDepth = 0;  // from version 2
    f32 collisionRadius = 0.0f;
    f32 collisionPriority = 10.0f;
    bool hasLight = false;
    MdtLight light;
    std::vector<MdtMesh> meshes;
    std::vector<MdtFrame> children;
    bool operator==(const MdtFrame&) const = default;
};

struct MdtTrack {
    std::string name;
    u32 frameId = 0;
    // Versions 15 and 16 store every channel, so their keys read back with all three flags 1.
    std::vector<AnimKey> keys;
    bool operator==(const MdtTrack&) const = default;
};

// An animation set section; a set without tracks is stored as no set at all.
struct MdtAnimSet {
    std::string name;
    u32 blendMode = 0;
    f32 length = 0.0f;
    std::vector<MdtTrack> tracks;
    bool operator==(const MdtAnimSet&) const = default;
};

struct MdtMorphTarget {
    std::vector<MdtVertex> vertices;  // one per set vertex; only the positions are used
    std::string name;
    bool operator==(const MdtMorphTarget&) const = default;
};

struct MdtMorphKey {
    i32 time;  // whole time units
    i32 target;
    bool operator==(const MdtMorphKey&) const = default;
};

struct MdtMorphPose {
    f32 start;
    f32 end;
    f32 rate;  // meaning depends on the play mode
    bool operator==(const MdtMorphPose&) const = default;
};

struct MdtMorphSet {
    std::string name;  // at most 64 bytes
    u32 meshId = 0;
    i32 presetGroup = 0;         // from version 12
    std::vector<u16> vertexMap;  // per set vertex, the mesh vertex it moves, or MDT_NO_VERTEX
    std::vector<u32> vertexIds;  // as many as vertexMap
    std::vector<MdtMorphTarget> targets;
    std::vector<MdtMorphKey> keys;
    u32 playMode = 0;
    std::vector<MdtMorphPose> poses;  // stored only when playMode is not 0
    i32 layerLink = -1;
    bool operator==(const MdtMorphSet&) const = default;
};

struct MdtPosePreset {
    std::string name;        // at most 64 bytes
    std::vector<i32> poses;  // at most 51 pose indices
    i32 group = 0;
    bool operator==(const MdtPosePreset&) const = default;
};

// A material colour key. Versions 15 and 16 store only Diffuse and Specular.
struct MdtMaterialKey {
    f32 time = 0.0f;
    D3DMATERIAL9 colours{};
    bool operator==(const MdtMaterialKey&) const = default;
};

struct MdtMaterialTrack {
    u32 materialId = 0;
    i32 layerIndex = -1;
    std::vector<MdtMaterialKey> keys;
    bool operator==(const MdtMaterialTrack&) const = default;
};

struct MdtLayer {
    MdtAnimSet set;
    std::string target;  // from version 5; never swapped
    f32 weight = 0.0f;
    i32 mode = 0;
    f32 minTime = 0.0f;
    f32 maxTime = 0.0f;
    bool operator==(const MdtLayer&) const = default;
};

struct MdtCaption {
    i32 time = 0;
    std::string text;
    bool operator==(const MdtCaption&) const = default;
};

// The trailer's later parts are stored only while the file has bytes left; a has- flag
// says whether the file held that part. Versions 11 to 13 keep one pose cue list, in [0].
struct MdtTrailer {
    f32 shadowFov = 0.0f;
    f32 shadowNear = 0.0f;
    f32 shadowFar = 0.0f;
    f32 shadowBias = 0.0f;
    std::vector<MotionEntry> motions;  // at most MOTION_TABLE_SIZE
    f32 hdrPower = 0.0f;               // from version 7
    bool hasFieldOfView = true;
    f32 fieldOfView = 0.0f;
    bool hasPoseCues = true;  // from version 11
    std::vector<PoseCue> poseCues[MDT_PRESET_GROUPS];
    bool hasCaptions = true;  // from version 11
    std::vector<MdtCaption> captions;
    bool hasCameraCues = true;  // from version 11
    std::vector<CameraCue> cameraCues;
    bool operator==(const MdtTrailer&) const = default;
};

// A whole file. A motion file (MDA) holds only `motion` and `trailer`.
struct MdtFile {
    bool motionFile = false;
    i32 version = MDT_VERSION_LATEST;
    MdtFrame root;
    MdtAnimSet motion;
    std::vector<MdtMorphSet> morphSets;
    // Stored only when there are morph sets. Versions 11 and 12 keep one list, in [0], with
    // one pose index per morph set; from version 13 one list per group.
    std::vector<MdtPosePreset> presets[MDT_PRESET_GROUPS];
    std::vector<MdtMaterialTrack> materialTracks;
    u32 oldField = 0;  // 4 bytes below version 6
    std::vector<MdtLayer> layers;
    MdtTrailer trailer;
    bool operator==(const MdtFile&) const = default;
};

// The version gates. Each names the first version that holds or changes a field.
constexpr i32 MDT_V_FOLLOW_AND_DEPTH = 2;
constexpr i32 MDT_V_VERTEX60 = 3;
constexpr i32 MDT_V_LINE_COLOUR = 4;
constexpr i32 MDT_V_LAYER_TARGET = 5;
constexpr i32 MDT_V_NO_OLD_FIELD = 6;  // also the motion entry's random and dynamics fields
constexpr i32 MDT_V_HDR_POWER = 7;
constexpr i32 MDT_V_SHADOW_VALUES = 8;  // also the motion entry's reset field
constexpr i32 MDT_V_CAMERA_IDS = 9;     // also the light set
constexpr i32 MDT_V_FRAME_FOV = 10;
constexpr i32 MDT_V_PRESETS = 11;  // pose presets, pose cues, captions, camera cues
constexpr i32 MDT_V_PRESET_GROUP = 12;
constexpr i32 MDT_V_GROUPED_PRESETS = 13;
constexpr i32 MDT_V_GROUPED_CUES = 14;
constexpr i32 MDT_V_NEW_ORDER = 15;  // also swapped motion, preset and caption names
constexpr i32 MDT_V_SWAPPED_NAMES = 16;

// Bytes of the fixed-size records by version.
constexpr size_t MdtVertexSize(i32 version) { return version >= MDT_V_VERTEX60 ? 60 : 80; }
constexpr size_t MdtKeySize(i32 version) { return version >= MDT_V_NEW_ORDER ? 44 : 56; }
constexpr size_t MdtMaterialKeySize(i32 version) { return version >= MDT_V_NEW_ORDER ? 36 : 72; }
constexpr size_t MdtMotionEntrySize(i32 version)
{
    return version >= MDT_V_SHADOW_VALUES ? 116 : version >= MDT_V_NO_OLD_FIELD ? 112 : 96;
}
// Byte offsets inside the 80-byte vertex of versions 0 to 2.
constexpr size_t MDT_OLD_VERTEX_NORMAL = 28;
constexpr size_t MDT_OLD_VERTEX_DIFFUSE = 44;
constexpr size_t MDT_OLD_VERTEX_UV0 = 48;
constexpr size_t MDT_OLD_VERTEX_UV1 = 72;

// The name scramble of the newer versions: the two halves of each byte exchanged. Its own
// inverse; NUL stays NUL.
constexpr u8 SwapNibbles(u8 b) { return static_cast<u8>((b << 4) | (b >> 4)); }

// The four magic bytes of a file of that kind and version (0 to 16): "MDT" or "MDA" and a
// digit up to version 9, then "MDt" or "MDa" and the character version + 38.
inline void MakeMdtMagic(bool motionFile, i32 version, char out[4])
{
    bool high = version >= 10;
    out[0] = 'M';
    out[1] = 'D';
    out[2] = motionFile ? (high ? 'a' : 'A') : (high ? 't' : 'T');
    out[3] = static_cast<char>(high ? version + 38 : version + '0');
}
