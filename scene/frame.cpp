/*
 * Creates, links, releases and searches the frames of the scene tree. A frame starts with identity
 * matrices and a kept inverse that matches them; the scene root is its own parent, and children
 * sit in a pointer array that grows in steps. Attaching takes a frame from its old parent first
 * and refuses loops, while release drops one counted reference and, at the last, detaches the
 * frame, drops its mesh list and light, and releases or re-parents its children. UpdateFrameWorld
 * works top down from each parent's normalised world, and every search is depth first, the frame
 * before its children, adding no reference.
 */
#include "scene/frame.h"

#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "core/memory.h"
#include "platform/math/matrix.h"
#include "scene/bone_walk.h"
#include "scene/frame_links.h"
#include "scene/frame_pose.h"
#include "scene/scene_array.h"
#include "scene/scene_release.h"

// ReleaseObject reaches the release of what this file makes through these.
[[maybe_unused]] static const bool kObjFrameRelease =
    RegisterObjectRelease(OBJ_FRAME, ReleaseAs<FrameObject, ReleaseFrame>);

// Set by CreateFixedFrames and set back to null by ReleaseFixedFrames.
FrameObject* g_SceneRoot = nullptr;
FrameObject* g_CameraFrame = nullptr;
FrameObject* g_WorkFrame1 = nullptr;
FrameObject* g_WorkFrame2 = nullptr;
FrameObject* g_LightFrame = nullptr;

namespace {

// Growth step handed to GrowSceneArray for each children array.
constexpr i32 CHILD_STEP = 8;

FrameObject* AllocateFrame()
{
    auto* frame = MemAllocRecord<FrameObject>();
    if (!frame)
        return nullptr;
    InitObjectHeader(frame, OBJ_FRAME);
    D3DXMatrixIdentity(&frame->local);
    D3DXMatrixIdentity(&frame->world);
    D3DXMatrixIdentity(&frame->parentWorld);
    // The kept pair starts consistent: inverse is InverseFrameMatrix of the identity world, so the
    // bone walks' bitwise comparison can reuse it at once.
    frame->inverseOf = frame->world;
    frame->inverse = InverseFrameMatrix(frame->inverseOf);
    return frame;
}

// True when child is parent or one of its ancestors: attaching it would close a loop.
bool IsSelfOrAncestor(const FrameObject* child, const FrameObject* parent)
{
    // The walk ends at the self-parented root or at a null parent; asking to put the root under
    // one of its descendants finds the root on the way up and returns true.
    for (const FrameObject* f = parent; f; f = f->parent == f ? nullptr : f->parent)
        if (f == child)
            return true;
    return false;
}

// Capped one short of the name buffer, so a name without a terminator is still measured within it.
size_t NameLength(const FrameObject* frame) { return strnlen(frame->header.name, OBJECT_NAME_SIZE - 1); }

// The frame name ends with name, or holds it anywhere when the frame is a registry twin
// ("_#" at a position from the length of name to the second-last character). The twin
// rule deliberately ignores where the match lies relative to the mark.
bool MatchesName(const FrameObject* frame, const char* name)
{
    const char* own = frame->header.name;
    size_t length = NameLength(frame), n = std::strlen(name);
    // A name longer than the frame's cannot match either way, so both loops below are skipped.
    if (length < n)
        return false;
    if (strncasecmp(own + length - n, name, n) == 0)
        return true;
    bool twin = false;
    // For frame "Head_#1" and name "Head": the suffix "d_#1" fails, the mark is found at position
    // 4, then "Head" at position 0 matches.
    for (size_t p = n; p + 1 < length && !twin; ++p)
        twin = own[p] == '_' && own[p + 1] == '#';
    if (!twin)
        return false;
    for (size_t i = 0; i + n <= length; ++i)
        if (strncasecmp(own + i, name, n) == 0)
            return true;
    return false;
}

// With n 0 the first position matches, since comparing zero characters gives 0.
bool ContainsText(const FrameObject* frame, const char* text, size_t n)
{
    size_t length = NameLength(frame);
    for (size_t i = 0; i + n <= length; ++i)
        if (strncasecmp(frame->header.name + i, text, n) == 0)
            return true;
    return false;
}

// Returns the first match in pre-order; later matches in the subtree are never seen.
template <class Match>
FrameObject* SearchTree(FrameObject* frame, const Match& match)
{
    if (match(frame))
        return frame;
    for (i32 i = 0; i < frame->childCount; ++i)
        if (FrameObject* found = SearchTree(frame->children[i], match))
            return found;
    return nullptr;
}

// Always writes out, null included, so out must point to storage.
i32 StoreFound(FrameObject* found, FrameObject** out)
{
    *out = found;
    return found ? 1 : 0;
}

}  // namespace

void CreateRootFrame(FrameObject** out)
{
    FrameObject* root = AllocateFrame();
    // The self-link is what the tree walks test to recognise the root; a failed allocation leaves
    // out null.
    if (root)
        root->parent = root;
    *out = root;
}

void CreateFrame(FrameObject* parent, FrameObject** out)
{
    FrameObject* frame = AllocateFrame();
    *out = frame;
    if (!frame)
        return;
    // With a null parent and no scene root, or when the children array cannot grow, the frame is
    // returned outside the tree.
    AddChildFrame(parent ? parent : g_SceneRoot, frame);
    // Reset after attaching, so a new frame starts with identity matrices whatever its parent's
    // world is; the next world update fills them.
    D3DXMatrixIdentity(&frame->local);
    D3DXMatrixIdentity(&frame->world);
    D3DXMatrixIdentity(&frame->parentWorld);
    frame->springVelocity = {0.0f, 0.0f, 0.0f};
    frame->angleMax = {180.0f, 180.0f, 180.0f};
    frame->angleMin = {-180.0f, -180.0f, -180.0f};
    frame->springStiffness = 5.0f;
    frame->springDamping = 0.4f;
    frame->followFactor = 2.0f;
    frame->collisionRadius = 0.0f;
    frame->collisionPriority = 10.0f;
    frame->solverIndex = -1;
}

u32 ReleaseFrame(FrameObject* frame)
{
    if (!frame)
        return 0;
    // Returns the references left; 0 means the frame was freed (or was null).
    if (i32 left = DropObjectReference(&frame->header); left > 0)
        return static_cast<u32>(left);

    // The root is never removed from itself.
    if (frame->parent && frame->parent != frame)
        RemoveChildFrame(frame->parent, frame);
    ClearFrameLight(frame);
    ClearFrameVisual(frame);

    // Every child leaves the array at position 0: a freed child takes itself out, a
    // survivor moves under the scene root. While the scene root itself is being freed,
    // survivors are only detached: moved under it they would be released a second time.
    while (frame->childCount > 0) {
        FrameObject* child = frame->children[0];
        bool rootAlive = g_SceneRoot && g_SceneRoot->header.refCount > 0;
        if (ReleaseFrame(child) > 0 && rootAlive)
            AddChildFrame(g_SceneRoot, child);
        // A freed child has already removed itself and a survivor added under the root was taken
        // out by AddChildFrame; only a survivor left unattached is still at position 0 here.
        if (frame->childCount > 0 && frame->children[0] == child)
            RemoveChildFrame(frame, child);
    }
    MemFree(frame->children);
    MemFree(frame);
    return 0;
}

void AddChildFrame(FrameObject* parent, FrameObject* child)
{
    // Null frames, a repeat attach and a loop are ignored without changing anything.
    if (!parent || !child || child->parent == parent || IsSelfOrAncestor(child, parent))
        return;
    if (child->parent)
        RemoveChildFrame(child->parent, child);

    // Grows when the next slot would reach capacity: with capacity 8 and 7 children, 8 >= 8 grows
    // it to 16, so one slot always stays free. If growth fails, the child has already left its old
    // parent and stays out of the tree.
    if (parent->childCount + 1 >= parent->childCapacity &&
        !GrowSceneArray(&parent->children, &parent->childCapacity, CHILD_STEP))
        return;
    parent->children[parent->childCount++] = child;
    child->parent = parent;
    child->parentWorld = parent->world;
    SetFrameWorldMatrix(child, &parent->world);
}

void RemoveChildFrame(FrameObject* parent, FrameObject* child)
{
    if (!parent || parent->childCount <= 0)
        return;
    for (i32 i = 0; i < parent->childCount; ++i) {
        if (parent->children[i] != child)
            continue;
        // Removing B from [A, B, C] moves C to slot 1, lowers the count to 2 and nulls slot 2,
        // keeping the order.
        std::memmove(&parent->children[i], &parent->children[i + 1],
                     static_cast<size_t>(parent->childCount - i - 1) * sizeof(FrameObject*));
        parent->children[--parent->childCount] = nullptr;
        // Only the first occurrence is removed, and the root keeps its self-link.
        if (child != g_SceneRoot)
            child->parent = nullptr;
        return;
    }
}

FrameObject* GetChildFrame(FrameObject* frame, i32 i)
{
    // An out-of-range index gives null rather than reading past the array.
    if (i < 0 || i >= frame->childCount)
        return nullptr;
    return frame->children[i];
}

i32 GetChildCount(FrameObject* frame) { return frame->childCount; }

FrameObject* GetAncestorFrame(FrameObject* frame, i32 n)
{
    // The root is its own parent: a walk that reaches it ends there, however large n is.
    for (i32 i = 0; i < n && frame->parent && frame->parent != frame; ++i)
        frame = frame->parent;
    return frame;
}

void SetFrameVisual(FrameObject* frame, MeshListObject* list)
{
    if (!list) {
        ClearFrameVisual(frame);
        return;
    }
    // Setting the list already attached must not release the frame's only reference.
    if (list == frame->meshList)
        return;
    ClearFrameVisual(frame);
    frame->meshList = list;
    SetMeshListOwnerFrame(list, frame);
    AddRefObject(list);
}

void ClearFrameVisual(FrameObject* frame)
{
    ReleaseObject(frame->meshList);
    frame->meshList = nullptr;
}

// The same light is a no-op, so its only reference is not dropped; a null light just clears.
void SetFrameLight(FrameObject* frame, LightObject* light)
{
    if (light == frame->light)
        return;
    ClearFrameLight(frame);
    frame->light = light;
    if (light) {
        SetLightOwnerFrame(light, frame);
        AddRefObject(light);
    }
}

void ClearFrameLight(FrameObject* frame)
{
    if (!frame->light)
        return;
    SetLightOwnerFrame(frame->light, nullptr);
    ReleaseObject(frame->light);
    frame->light = nullptr;
}

void UpdateFrameWorld(FrameObject* frame)
{
    // Returning before the recursion skips the whole subtree too.
    if (frame->hidden == 1)
        return;
    // The root and any frame out of the tree are reset to identity, losing whatever local they
    // held.
    if (frame == g_SceneRoot || !frame->parent) {
        D3DXMatrixIdentity(&frame->local);
        D3DXMatrixIdentity(&frame->world);
        D3DXMatrixIdentity(&frame->parentWorld);
    } else {
        NormalizeMatrix(&frame->parent->world);
        frame->parentWorld = frame->parent->world;
        if (frame->flags & FRAME_FLAG_FACE_CAMERA) {
            NormalizeMatrix(&frame->local);
            D3DXMatrixMultiply(&frame->world, &frame->local, &frame->parentWorld);
            // The world is built once before aiming so AimFrameAt works from the frame's current
            // placement, then again below from the local it leaves.
            AimFrameAt(frame, g_CameraFrame);
        }
        NormalizeMatrix(&frame->local);
        D3DXMatrixMultiply(&frame->world, &frame->local, &frame->parentWorld);
        NormalizeMatrix(&frame->world);
    }
    for (i32 i = 0; i < frame->childCount; ++i)
        UpdateFrameWorld(frame->children[i]);
}

i32 FindFrameByName(FrameObject* start, const char* name, FrameObject** out)
{
    FrameObject* found = nullptr;
    if (start && name)
        found = SearchTree(start, [name](const FrameObject* f) { return MatchesName(f, name); });
    return StoreFound(found, out);
}

i32 FindFrameBySubstring(FrameObject* start, const char* text, i32 n, FrameObject** out)
{
    FrameObject* found = nullptr;
    if (start && text) {
        // Never compare past the end of text.
        size_t count = n > 0 ? strnlen(text, static_cast<size_t>(n)) : 0;
        found = SearchTree(start, [text, count](const FrameObject* f) { return ContainsText(f, text, count); });
    }
    return StoreFound(found, out);
}

FrameObject* FindFrameById(FrameObject* start, u32 id)
{
    // Id 0 marks run-time frames, so it would match any of them.
    if (!start || id == 0)
        return nullptr;
    return SearchTree(start, [id](const FrameObject* f) { return f->id == id; });
}

void CreateFixedFrames()
{
    // The root comes first: every other fixed frame is created under it.
    CreateRootFrame(&g_SceneRoot);
    SetObjectName(g_SceneRoot, "SceneFrame");
    struct Fixed {
        FrameObject** frame;
        const char* name;
    };
    const Fixed fixed[] = {
        {&g_CameraFrame, "CameraFrame"},
        {&g_WorkFrame1, "NULL01_Frame"},
        {&g_WorkFrame2, "NULL02_Frame"},
        {&g_LightFrame, "LightFrame"},
    };
    for (const Fixed& f : fixed) {
        CreateFrame(g_SceneRoot, f.frame);
        SetObjectName(*f.frame, f.name);
    }
    SetFramePosition(g_CameraFrame, g_SceneRoot, 0.0f, 12.0f, -125.0f);
    SetFrameOrientation(g_CameraFrame, g_SceneRoot, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
}

void ReleaseFixedFrames()
{
    // The root goes last, so when it is freed the fixed frames have already dropped the references
    // held here.
    for (FrameObject** frame : {&g_LightFrame, &g_WorkFrame1, &g_WorkFrame2, &g_CameraFrame, &g_SceneRoot}) {
        ReleaseObject(*frame);
        *frame = nullptr;
    }
}
