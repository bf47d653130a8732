// CHP layered 2D animations: a tree of nodes, each showing one cell (a rectangle of one of
// its own textures) at a pivot, moved, scaled, turned about the screen's z axis and faded by
// keys on a time line, and a table of clips that says which part of the time line plays.
// Files are read whole as plain files; texture paths inside are relative to the file's folder.
#pragma once
#include <cstddef>

#include "core/object.h"
#include "core/object_release.h"
#include "platform/math/types.h"

struct SpriteObject;

constexpr i32 CHIP_MAX_CLIPS = 256;
// Deeper trees are refused: reading, posing and drawing recurse once per level.
constexpr i32 CHIP_MAX_DEPTH = 64;
// A node's name field holds 259 bytes; longer texture paths are refused as well.
constexpr u32 CHIP_MAX_NAME = OBJECT_NAME_SIZE - 1;
constexpr u32 CHIP_MAX_TEXTURE_PATH = 499;

// File records, copied as they stand.
struct ChipCell {
    i32 left, top, right, bottom;  // source rectangle, texels
    i32 texture;                   // index into the node's texture list
    f32 startTime;                 // shown from this time on
    f32 pivotX, pivotY;            // texels from the rectangle's top-left corner
};
static_assert(sizeof(ChipCell) == 32);

// A channel whose given flag is not 1 is completed from its neighbours when the keys are
// prepared. A negative time marks a key that is not used.
struct ChipKey {
    f32 time;
    u32 hasPosition;
    f32 x, y, z;  // pixels; z is kept, not drawn
    u32 hasScale;
    f32 scaleX, scaleY, scaleZ;
    u32 hasAlphaRotation;
    f32 alpha;  // 0..1
    f32 reserved[2];
    f32 rotation;  // radians about z
};
static_assert(sizeof(ChipKey) == 56);
static_assert(offsetof(ChipKey, hasScale) == 20);
static_assert(offsetof(ChipKey, hasAlphaRotation) == 36);
static_assert(offsetof(ChipKey, rotation) == 52);

struct ChipClip {
    f32 start, end;
    f32 speed;  // time units per second; negative plays backwards
    i32 loop;   // 1 loops
    i32 chain;  // 1 goes on to clip `next`
    i32 next;
    i32 loopCount;  // 0 or less: loops without end
};
static_assert(sizeof(ChipClip) == 28);

// The evaluated pose of a node.
struct ChipPose {
    f32 x, y, z;
    f32 scaleX, scaleY, scaleZ;
    f32 alpha;
    f32 rotation;
};

struct ChipNodeObject {
    ObjectHeader header;  // the node's name; never registered
    i32 keyCount;         // keys in use
    i32 keysRead;
    ChipKey* keys;
    i32 keysPrepared;
    f32 lastKeyTime;
    SpriteObject** textures;  // an entry stays null when its image did not load
    i32 textureCount;
    ChipCell* cells;
    i32 cellCount;
    i32 currentCell;
    D3DXMATRIX world;
    D3DXMATRIX local;
    D3DXMATRIX parentWorld;
    ChipPose pose;
    ChipNodeObject* parent;
    ChipNodeObject** children;
    i32 childCount;
    i32 childCapacity;
};
static_assert(offsetof(ChipNodeObject, header) == 0);

struct ChipAnimationObject {
    ObjectHeader header;  // never registered
    ChipNodeObject* root;
    f32 screenX, screenY;  // back-buffer pixels: the root's translation
    i32 currentClip;       // 0..255
    u32 reserved;
    f32 time;
    i32 loopCounter;
    ChipClip clips[CHIP_MAX_CLIPS];  // clips beyond the file's count stay zero
};

// Releases of the two CHP types; ReleaseObject reaches them through the registrars in
// chip_file.cpp, which makes them.
u32 ReleaseChipNode(ChipNodeObject* node);
u32 ReleaseChipAnimation(ChipAnimationObject* animation);
static_assert(offsetof(ChipAnimationObject, header) == 0);

// 1 and the animation in *out, or 0 and null when the file cannot be read or is damaged.
int LoadChipFile(const char* path, ChipAnimationObject** out);
// The same over a file image in memory; texture paths are joined to folder (empty: as they
// stand). Null unless the image is a complete, well-formed CHP file.
ChipAnimationObject* ParseChipImage(const u8* image, u32 size, const char* folder);

// Places an animation on the screen (back-buffer pixels).
void SetChipScreenPos(ChipAnimationObject* animation, f32 x, f32 y);
// Plays the clips by dt seconds and poses the tree.
void AdvanceChipAnimation(ChipAnimationObject* animation, f32 dt);
// Draws the tree, later nodes on top; inside a scene with alpha blending set up.
void DrawChipAnimation(ChipAnimationObject* animation);

// Node operations.
void PrepareChipKeys(ChipNodeObject* node);
// 1 when a key lies exactly at t (lower); otherwise 0, with lower the last key before t and
// upper the first after it (-1 where there is none).
i32 FindChipKeyPair(const ChipNodeObject* node, f32 t, i32* lower, i32* upper);
ChipPose InterpolateChipKey(const ChipNodeObject* node, f32 t);
void EvaluateChipNode(ChipNodeObject* node, f32 t);
void UpdateChipMatrices(ChipNodeObject* node, f32 x, f32 y);
void DrawChipNode(ChipNodeObject* node, f32 x, f32 y);
// 0 when the child array cannot grow.
int AttachChipChild(ChipNodeObject* parent, ChipNodeObject* child);
void DetachChipChild(ChipNodeObject* parent, ChipNodeObject* child);
