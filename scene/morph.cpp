/*
 * Morph sets and the controller that holds them, each released through ReleaseObject by reference
 * count. A set holds a reference to its mesh and lip-sync sound through HoldObject and gives both
 * back on its last release; the controller holds its sets and frees its preset lists.
 * AddMorphTarget needs mapCount, vertexMap and vertexIds already filled, as BuildMorphSet does.
 * Keys are kept sorted by time, and targets and targetNames share one capacity.
 */
#include "scene/morph.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

#include "core/memory.h"
#include "core/random.h"
#include "scene/frame.h"
#include "scene/mesh.h"
#include "scene/model.h"
#include "scene/scene_array.h"
#include "scene/scene_release.h"

// ReleaseObject reaches the release of what this file makes through these.
[[maybe_unused]] static const bool kObjMorphSetRelease =
    RegisterObjectRelease(OBJ_MORPH_SET, ReleaseAs<MorphSetObject, ReleaseMorphSet>);
[[maybe_unused]] static const bool kObjMorphControllerRelease =
    RegisterObjectRelease(OBJ_MORPH_CONTROLLER, ReleaseAs<MorphControllerObject, ReleaseMorphController>);

namespace {

constexpr i32 TARGET_STEP = 8;
constexpr i32 KEY_STEP = 8;
constexpr i32 SET_STEP = 32;
constexpr i32 FIRST_SET_CAPACITY = 8;

// Both arrays grow from the same old capacity. targetCapacity changes only when both succeed.
bool GrowTargets(MorphSetObject* set)
{
    i32 capacity = set->targetCapacity;
    if (!GrowSceneArray(&set->targets, &capacity, TARGET_STEP))
        return false;
    // The first call changed capacity, so the second starts from the same size again.
    capacity = set->targetCapacity;
    if (!GrowSceneArray(&set->targetNames, &capacity, TARGET_STEP))
        return false;
    set->targetCapacity = capacity;
    return true;
}

// Swaps a held reference: the new object is taken before the old one is given back.
template <class T>
void HoldObject(T** slot, T* object)
{
    if (*slot == object)
        return;
    if (object)
        AddRefObject(object);
    if (T* old = *slot)
        ReleaseObject(old);
    *slot = object;
}

void AttachSound(MorphSetObject* set, SoundObject* sound) { HoldObject(&set->sound, sound); }

bool NameContains(const char* name, const char* text)
{
    // An empty text matches any non-empty name; an empty name never matches.
    size_t n = std::strlen(text);
    for (const char* at = name; *at; ++at)
        if (strncasecmp(at, text, n) == 0)
            return true;
    return false;
}

bool HangsBelow(const FrameObject* frame, const FrameObject* top)
{
    // A frame counts as below itself, and a frame that is its own parent ends the walk.
    for (const FrameObject* f = frame; f; f = f->parent == f ? nullptr : f->parent)
        if (f == top)
            return true;
    return false;
}

// Every set whose mesh hangs on frame or below it gets the sound.
void AttachSoundToFrameMorphs(MorphControllerObject* controller, const FrameObject* frame, SoundObject* sound)
{
    for (i32 i = 0; i < controller->setCount; ++i) {
        MorphSetObject* set = controller->sets[i];
        // A set with no mesh is skipped.
        if (set->mesh && HangsBelow(set->mesh->ownerFrame, frame))
            AttachSound(set, sound);
    }
}

void AttachSoundByFrameNameRec(MorphControllerObject* controller, FrameObject* frame, const char* text,
                               SoundObject* sound)
{
    // A matching frame inside another match reaches the same sets again, which HoldObject treats
    // as no change.
    if (NameContains(frame->header.name, text))
        AttachSoundToFrameMorphs(controller, frame, sound);
    for (i32 i = 0; i < frame->childCount; ++i)
        AttachSoundByFrameNameRec(controller, frame->children[i], text, sound);
}

}  // namespace

i32 CreateMorphSet(MorphSetObject** out)
{
    // *out is written even when allocation fails, so it is null then.
    auto* set = MemAllocRecord<MorphSetObject>();
    *out = set;
    if (!set)
        return 0;
    InitObjectHeader(set, OBJ_MORPH_SET);
    set->layerLink = -1;
    return 1;
}

u32 ReleaseMorphSet(MorphSetObject* set)
{
    if (!set)
        return 0;
    // Only the last reference frees the arrays and gives back the mesh and sound.
    if (i32 left = DropObjectReference(&set->header); left > 0)
        return static_cast<u32>(left);
    for (i32 i = 0; i < set->targetCount; ++i)
        MemFree(set->targets[i]);
    MemFree(set->targets);
    MemFree(set->targetNames);
    MemFree(set->vertexMap);
    MemFree(set->vertexIds);
    MemFree(set->poses);
    MemFree(set->keys);
    HoldObject(&set->mesh, static_cast<MeshObject*>(nullptr));
    AttachSound(set, nullptr);
    MemFree(set);
    return 0;
}

void SetMorphSetMesh(MorphSetObject* set, MeshObject* mesh) { HoldObject(&set->mesh, mesh); }

i32 AddMorphTarget(MorphSetObject* set, const MorphVertex* vertices, const char* name, const u32* meshIds, i32 count)
{
    // A target must cover exactly mapCount vertices, like any target before it.
    if (count < 0 || count != set->mapCount || (set->targetCount > 0 && set->targetVertexCount != count))
        return 0;
    // Growth happens while one free slot remains, and on the first call with capacity 0.
    if (set->targetCount + 1 >= set->targetCapacity && !GrowTargets(set))
        return 0;
    auto* target = static_cast<MorphVertex*>(MemAlloc(static_cast<u32>(count) * sizeof(MorphVertex)));
    // With count 0 a null target is accepted.
    if (!target && count > 0)
        return 0;
    if (count > 0)
        std::memcpy(target, vertices, static_cast<size_t>(count) * sizeof(MorphVertex));

    // Each set slot takes the stored vertex of the last mesh vertex with its ID: the mesh IDs
    // sorted with their positions, the last of equal IDs found by the upper bound.
    std::vector<std::pair<u32, i32>> byId(static_cast<size_t>(count));
    for (i32 k = 0; k < count; ++k)
        byId[k] = {meshIds[k], k};
    std::sort(byId.begin(), byId.end());
    for (i32 j = 0; j < count; ++j) {
        // Pairing the ID with INT32_MAX puts the bound past every pair of that ID. With mesh IDs
        // {7, 3, 7}, sorted (3,1), (7,0), (7,2), ID 7 gives k = 2. A slot whose ID is absent keeps
        // vertex j and its old map entry.
        auto after = std::upper_bound(byId.begin(), byId.end(), std::pair<u32, i32>{set->vertexIds[j], INT32_MAX});
        if (after == byId.begin() || (after - 1)->first != set->vertexIds[j])
            continue;
        i32 k = (after - 1)->second;
        target[j] = vertices[k];
        set->vertexMap[j] = static_cast<u16>(k);
    }

    set->targetVertexCount = count;
    set->targets[set->targetCount] = target;
    std::strncpy(set->targetNames[set->targetCount], name ? name : "", OBJECT_NAME_SIZE - 1);
    set->targetCount++;
    return 1;
}

i32 AddMorphKey(MorphSetObject* set, f32 time, i32 target)
{
    MorphKey* keys = set->keys;
    MorphKey* end = keys + set->keyCount;
    // An existing key at the same time gets the new target instead of a second key.
    MorphKey* at = std::lower_bound(keys, end, time, [](const MorphKey& k, f32 t) { return k.time < t; });
    if (at != end && at->time == time) {
        at->target = target;
        return 1;
    }
    // The position is kept as an index because growing may move the array.
    const ptrdiff_t index = at - keys;
    if (set->keyCount + 1 >= set->keyCapacity && !GrowSceneArray(&set->keys, &set->keyCapacity, KEY_STEP))
        return 0;
    // In time order even when the file's keys are not: the lookups bisect.
    at = set->keys + index;
    std::memmove(at + 1, at, static_cast<size_t>(set->keyCount - index) * sizeof(MorphKey));
    *at = {time, target};
    set->keyCount++;
    return 1;
}

i32 CreateMorphController(MorphControllerObject** out)
{
    auto* controller = MemAllocRecord<MorphControllerObject>();
    *out = nullptr;
    if (!controller)
        return 0;
    controller->setCapacity = FIRST_SET_CAPACITY;
    controller->sets = static_cast<MorphSetObject**>(MemAlloc(FIRST_SET_CAPACITY * sizeof(MorphSetObject*)));
    if (!controller->sets) {
        MemFree(controller);
        return 0;
    }
    InitObjectHeader(controller, OBJ_MORPH_CONTROLLER);
    // Each group timer starts at a random value from -9.9 to 0 in steps of 0.1.
    for (f32& timer : controller->groupTimers)
        timer = -static_cast<f32>(EngineRandom() % 100) / 10.0f;
    *out = controller;
    return 1;
}

u32 ReleaseMorphController(MorphControllerObject* controller)
{
    if (!controller)
        return 0;
    if (i32 left = DropObjectReference(&controller->header); left > 0)
        return static_cast<u32>(left);
    ReleaseMembers(controller->sets, controller->setCount);
    for (PosePreset* list : controller->presets)
        MemFree(list);
    MemFree(controller);
    return 0;
}

void AddMorphSet(MorphControllerObject* controller, MorphSetObject* set)
{
    // A null set is ignored.
    if (set)
        AppendCounted(&controller->sets, &controller->setCount, &controller->setCapacity, SET_STEP, set);
}

void AttachSoundToMorphSets(MorphControllerObject* controller, SoundObject* sound)
{
    if (!controller)
        return;
    for (i32 i = 0; i < controller->setCount; ++i)
        AttachSound(controller->sets[i], sound);
}

void AttachSoundByFrameName(ModelObject* model, const char* text, SoundObject* sound)
{
    if (model && model->rootFrame && model->morphController)
        AttachSoundByFrameNameRec(model->morphController, model->rootFrame, text ? text : "", sound);
}
