// Reading CHP files and releasing what they built. Every count and length is checked against
// the bytes left before anything is allocated; a damaged file releases what was built so far
// and gives no animation.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/files.h"
#include "core/memory.h"
#include "platform/byte_reader.h"
#include "platform/math/matrix.h"
#include "render/sprite.h"
#include "scenario/chip.h"
#include "scenario/sjis.h"
#include "scene/scene_array.h"

// ReleaseObject reaches the release of what this file makes through these.
[[maybe_unused]] static const bool kObjChpNodeRelease =
    RegisterObjectRelease(OBJ_CHP_NODE, ReleaseAsZero<ChipNodeObject, ReleaseChipNode>);
[[maybe_unused]] static const bool kObjChpAnimationRelease =
    RegisterObjectRelease(OBJ_CHP_ANIMATION, ReleaseAsZero<ChipAnimationObject, ReleaseChipAnimation>);

namespace {

// A node is at least its five counts.
constexpr size_t MIN_NODE_BYTES = 5 * sizeof(u32);
constexpr size_t TRAILER_HEAD_BYTES = 4 * sizeof(u32);
// Far above any animation; keeps every array size inside the allocator's range.
constexpr u64 CHIP_MAX_FILE_BYTES = 64u << 20;

ChipNodeObject* NewChipNode()
{
    auto* node = MemAllocRecord<ChipNodeObject>();
    if (!node)
        return nullptr;
    InitObjectHeader(node, OBJ_CHP_NODE);
    // Identity until posed, so that a node's attach and a node without keys stay in place.
    D3DXMatrixIdentity(&node->world);
    D3DXMatrixIdentity(&node->local);
    D3DXMatrixIdentity(&node->parentWorld);
    node->pose = {0, 0, 0, 1, 1, 1, 1, 0};
    return node;
}

template <class T>
T* AllocArray(u32 count)
{
    return count ? static_cast<T*>(MemAlloc(static_cast<u32>(count * sizeof(T)))) : nullptr;
}

bool ReadTextures(ByteReader& in, ChipNodeObject* node, const char* folder)
{
    u32 count = in.u32v();
    if (!in.fits(count, sizeof(u32)))
        return false;
    node->textures = AllocArray<SpriteObject*>(count);
    if (count && !node->textures)
        return false;
    node->textureCount = static_cast<i32>(count);
    for (u32 i = 0; i < count; ++i) {
        u32 length = in.u32v();
        if (length > CHIP_MAX_TEXTURE_PATH || !in.need(length))
            return false;
        char name[CHIP_MAX_TEXTURE_PATH + 1] = {};
        in.copy(name, length);
        std::string path = folder[0] ? std::string(folder) + "\\" + name : std::string(name);
        // A missing image leaves its entry empty; the cells that use it draw nothing.
        LoadSprite(&node->textures[i], path.c_str());
    }
    return in.ok();
}

// count records of T into a new array; false when they are not all there.
template <class T>
bool ReadRecords(ByteReader& in, T** out, i32* count)
{
    u32 n = in.u32v();
    if (!in.fits(n, sizeof(T)))
        return false;
    *out = AllocArray<T>(n);
    if (n && !*out)
        return false;
    *count = static_cast<i32>(n);
    return in.copy(*out, n * sizeof(T));
}

ChipNodeObject* ReadChipNode(ByteReader& in, const char* folder, i32 depth);

bool ReadChildren(ByteReader& in, ChipNodeObject* node, const char* folder, i32 depth)
{
    u32 count = in.u32v();
    if (!in.fits(count, MIN_NODE_BYTES))
        return false;
    for (u32 i = 0; i < count; ++i) {
        ChipNodeObject* child = ReadChipNode(in, folder, depth + 1);
        if (!child)
            return false;
        if (!AttachChipChild(node, child)) {
            ReleaseObject(child);
            return false;
        }
    }
    return true;
}

// One node and its subtree at the reader's position; null when the bytes do not hold one.
ChipNodeObject* ReadChipNode(ByteReader& in, const char* folder, i32 depth)
{
    u32 nameLength = in.u32v();
    if (depth >= CHIP_MAX_DEPTH || nameLength > CHIP_MAX_NAME || !in.need(nameLength))
        return nullptr;
    ChipNodeObject* node = NewChipNode();
    if (!node)
        return nullptr;
    in.copy(node->header.name, nameLength);
    bool ok = ReadTextures(in, node, folder) && ReadRecords(in, &node->cells, &node->cellCount) &&
              ReadRecords(in, &node->keys, &node->keyCount) && ReadChildren(in, node, folder, depth);
    node->keysRead = node->keyCount;
    if (!ok) {
        ReleaseObject(node);
        return nullptr;
    }
    return node;
}

// The trailer: clip state at load and the clips, of which the first 256 count.
bool ReadChipClips(ByteReader& in, ChipAnimationObject* animation)
{
    if (!in.need(TRAILER_HEAD_BYTES))
        return false;
    u32 current = in.u32v();
    animation->reserved = in.u32v();
    animation->time = in.f32v();
    u32 count = in.u32v();
    u32 read = count < CHIP_MAX_CLIPS ? count : CHIP_MAX_CLIPS;
    if (current >= CHIP_MAX_CLIPS || !in.fits(read, sizeof(ChipClip)))
        return false;
    animation->currentClip = static_cast<i32>(current);
    return in.copy(animation->clips, read * sizeof(ChipClip));
}

// The folder of a path: the part before its last backslash (a double-byte character's trail
// byte is no separator); empty without one.
std::string ChipFolder(const char* path)
{
    i32 last = -1;
    for (i32 i = 0; path[i];) {
        if (path[i] == '\\' || path[i] == '/')
            last = i;
        i += CharLength(path + i);
    }
    return last < 0 ? std::string() : std::string(path, static_cast<size_t>(last));
}

}  // namespace

ChipAnimationObject* ParseChipImage(const u8* image, u32 size, const char* folder)
{
    ByteReader in(image, size);
    const u8* magic = in.bytes(4);
    if (!magic || std::memcmp(magic, "CHP", 3) != 0)
        return nullptr;
    auto* animation = MemAllocRecord<ChipAnimationObject>();
    if (!animation)
        return nullptr;
    InitObjectHeader(animation, OBJ_CHP_ANIMATION);
    animation->root = ReadChipNode(in, folder, 0);
    if (!animation->root || !ReadChipClips(in, animation)) {
        ReleaseObject(animation);
        return nullptr;
    }
    return animation;
}

int LoadChipFile(const char* path, ChipAnimationObject** out)
{
    *out = nullptr;
    u64 size = GetFileSize64(path);
    if (size == 0 || size > CHIP_MAX_FILE_BYTES)
        return 0;
    u8* image = static_cast<u8*>(MemAlloc(static_cast<u32>(size)));
    if (!image)
        return 0;
    if (ReadFileAt(path, image, 0, static_cast<u32>(size)) == size)
        *out = ParseChipImage(image, static_cast<u32>(size), ChipFolder(path).c_str());
    MemFree(image);
    return *out ? 1 : 0;
}

int AttachChipChild(ChipNodeObject* parent, ChipNodeObject* child)
{
    if (child->parent == parent)
        return 1;
    if (parent->childCount + 1 >= parent->childCapacity &&
        !GrowSceneArray(&parent->children, &parent->childCapacity, 8))
        return 0;
    if (child->parent)
        DetachChipChild(child->parent, child);
    parent->children[parent->childCount++] = child;
    child->parent = parent;
    child->parentWorld = parent->world;
    // The parent keeps its place under its own parent.
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &parent->parentWorld);
    parent->local = parent->world * inverse;
    return 1;
}

void DetachChipChild(ChipNodeObject* parent, ChipNodeObject* child)
{
    for (i32 i = 0; i < parent->childCount; ++i) {
        if (parent->children[i] != child)
            continue;
        std::memmove(&parent->children[i], &parent->children[i + 1],
                     static_cast<size_t>(parent->childCount - i - 1) * sizeof(ChipNodeObject*));
        --parent->childCount;
        child->parent = nullptr;
        return;
    }
}

u32 ReleaseChipNode(ChipNodeObject* node)
{
    i32 left = DropObjectReference(&node->header);
    if (left > 0)
        return static_cast<u32>(left);
    // Each child leaves the array before its release, so none is skipped.
    while (node->childCount > 0) {
        ChipNodeObject* child = node->children[node->childCount - 1];
        DetachChipChild(node, child);
        ReleaseObject(child);
    }
    MemFree(node->children);
    if (node->parent)
        DetachChipChild(node->parent, node);
    for (i32 i = 0; i < node->textureCount; ++i)
        if (node->textures[i])
            ReleaseObject(node->textures[i]);
    MemFree(node->textures);
    MemFree(node->cells);
    MemFree(node->keys);
    MemFree(node);
    return 0;
}

u32 ReleaseChipAnimation(ChipAnimationObject* animation)
{
    i32 left = DropObjectReference(&animation->header);
    if (left > 0)
        return static_cast<u32>(left);
    if (animation->root)
        ReleaseObject(animation->root);
    MemFree(animation);
    return 0;
}
