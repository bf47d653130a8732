/*
 * Material colour tracks and the sets holding them. A track starts with one key carrying its
 * material's current colours, takes more through AddMaterialKey, and EvaluateMaterialTrack finds
 * the keys around a time with FindKeyIn and writes the linearly interpolated diffuse and specular
 * into the material. A set holds a counted reference to each track; EvaluateMaterialAnimSet runs
 * every track at the model's time, or at the set time of the layer the track names. Key and track
 * arrays grow in steps of 32 through the scene array helpers.
 */
#include "scene/material_animation.h"

#include <cmath>
#include <cstring>

#include "core/memory.h"
#include "scene/animation.h"
#include "scene/key_search.h"
#include "scene/material.h"
#include "scene/model.h"
#include "scene/scene_array.h"
#include "scene/scene_release.h"

// ReleaseObject reaches the release of what this file makes through these.
[[maybe_unused]] static const bool kObjMaterialTrackRelease =
    RegisterObjectRelease(OBJ_MATERIAL_TRACK, ReleaseAs<MaterialTrackObject, ReleaseMaterialTrack>);
[[maybe_unused]] static const bool kObjMaterialAnimSetRelease =
    RegisterObjectRelease(OBJ_MATERIAL_ANIM_SET, ReleaseAs<MaterialAnimSetObject, ReleaseMaterialAnimSet>);

namespace {

constexpr i32 KEY_STEP = 32;
constexpr i32 TRACK_STEP = 32;

void StoreColours(MaterialKey* key, const f32 diffuse[4], const f32 specular[4])
{
    std::memcpy(key->diffuse, diffuse, sizeof key->diffuse);
    std::memcpy(key->specular, specular, sizeof key->specular);
}

void WriteColours(MaterialObject* material, const f32 diffuse[4], const f32 specular[4])
{
    material->d3dMaterial.Diffuse = {diffuse[0], diffuse[1], diffuse[2], diffuse[3]};
    material->d3dMaterial.Specular = {specular[0], specular[1], specular[2], specular[3]};
}

// The time a track follows: its layer's set time, or t without a usable layer.
f32 TrackTime(const ModelObject* model, const MaterialTrackObject* track, f32 t)
{
    i32 layer = track->layerIndex;
    // An index outside the model's layers or a missing layer list falls back to t, as do a null
    // layer entry or one without a set below.
    if (layer < 0 || layer >= model->layerCount || !model->layers)
        return t;
    const AnimLayer* entry = model->layers[layer];
    return entry && entry->set ? entry->set->time : t;
}

}  // namespace

i32 CreateMaterialTrack(MaterialTrackObject** out, MaterialObject* material)
{
    *out = nullptr;
    // A null material gives no track and nothing is allocated.
    MaterialTrackObject* track = material ? AllocateWithArray(OBJ_MATERIAL_TRACK, &MaterialTrackObject::keys,
                                                              &MaterialTrackObject::keyCapacity, KEY_STEP)
                                          : nullptr;
    if (!track)
        return 0;
    track->material = static_cast<MaterialObject*>(AddRefObject(material));
    const D3DCOLORVALUE& d = material->d3dMaterial.Diffuse;
    const D3DCOLORVALUE& s = material->d3dMaterial.Specular;
    const f32 diffuse[4] = {d.r, d.g, d.b, d.a};
    const f32 specular[4] = {s.r, s.g, s.b, s.a};
    StoreColours(&track->keys[0], diffuse, specular);
    // The count starts at 1 so an evaluation always has a key to hold.
    track->keyCount = 1;
    track->layerIndex = -1;
    *out = track;
    return 1;
}

u32 ReleaseMaterialTrack(MaterialTrackObject* track)
{
    if (!track)
        return 0;
    if (i32 left = DropObjectReference(&track->header); left > 0)
        return static_cast<u32>(left);
    ReleaseObject(track->material);
    MemFree(track->keys);
    MemFree(track);
    return 0;
}

i32 FindMaterialKeys(MaterialTrackObject* track, f32 t, i32* before, i32* after)
{
    return FindKeyIn(track->keys, track->keyCount, track->duration, t, before, after);
}

i32 AddMaterialKey(MaterialTrackObject* track, f32 t, const f32 diffuse[4], const f32 specular[4])
{
    if (!std::isfinite(t))
        return 0;
    // Grows while one entry is still spare: with capacity 32 and 31 keys, 31 + 1 >= 32 grows
    // before the 32nd key is written.
    if (track->keyCount + 1 >= track->keyCapacity && !GrowSceneArray(&track->keys, &track->keyCapacity, KEY_STEP))
        return 0;
    MaterialKey* key = nullptr;
    // A key at exactly the same time is overwritten, so no two keys share a time.
    for (i32 i = 0; i < track->keyCount && !key; ++i)
        if (track->keys[i].time == t)
            key = &track->keys[i];
    if (!key) {
        // Appended without sorting: FindKeyIn's binary search and the duration below are right
        // only when keys are added in increasing time.
        key = &track->keys[track->keyCount++];
        key->time = t;
    }
    StoreColours(key, diffuse, specular);
    track->duration = track->keys[track->keyCount - 1].time;
    return 1;
}

void EvaluateMaterialTrack(MaterialTrackObject* track, f32 t)
{
    if (!track->material || track->keyCount <= 0)
        return;
    i32 before, after;
    i32 exact = FindMaterialKeys(track, t, &before, &after);
    // t before the first key or NaN: the first key is held alone.
    if (before < 0) {
        before = 0;
        after = -1;
    }
    const MaterialKey& a = track->keys[before];
    f32 span = after >= 0 ? track->keys[after].time - a.time : 0.0f;
    // A span of 0 (no key after, as past the end) or a NaN or negative span holds key a instead of
    // dividing.
    if (exact || !(span > 0.0f)) {
        WriteColours(track->material, a.diffuse, a.specular);
        return;
    }
    const MaterialKey& b = track->keys[after];
    // Example: keys at 10 and 20 with diffuse alpha 1 and 0; t = 15 gives s = 0.5 and alpha 0.5.
    f32 s = (t - a.time) / span;
    f32 diffuse[4], specular[4];
    for (int c = 0; c < 4; ++c) {
        diffuse[c] = a.diffuse[c] + (b.diffuse[c] - a.diffuse[c]) * s;
        specular[c] = a.specular[c] + (b.specular[c] - a.specular[c]) * s;
    }
    WriteColours(track->material, diffuse, specular);
}

i32 CreateMaterialAnimSet(MaterialAnimSetObject** out)
{
    *out = AllocateWithArray(OBJ_MATERIAL_ANIM_SET, &MaterialAnimSetObject::tracks,
                             &MaterialAnimSetObject::trackCapacity, TRACK_STEP);
    return *out ? 1 : 0;
}

u32 ReleaseMaterialAnimSet(MaterialAnimSetObject* set)
{
    if (!set)
        return 0;
    if (i32 left = DropObjectReference(&set->header); left > 0)
        return static_cast<u32>(left);
    ReleaseMembers(set->tracks, set->trackCount);
    MemFree(set);
    return 0;
}

void AddMaterialTrack(MaterialAnimSetObject* set, MaterialTrackObject* track)
{
    // AppendCounted takes the set's reference; the caller keeps its own.
    if (track)
        AppendCounted(&set->tracks, &set->trackCount, &set->trackCapacity, TRACK_STEP, track);
}

void EvaluateMaterialAnimSet(ModelObject* model, f32 t)
{
    MaterialAnimSetObject* set = model ? model->materialAnimation : nullptr;
    if (!set)
        return;
    for (i32 i = 0; i < set->trackCount; ++i)
        EvaluateMaterialTrack(set->tracks[i], TrackTime(model, set->tracks[i], t));
}
