#include "scene/animation.h"

#include "core/memory.h"
#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "scene/frame.h"
#include "scene/key_search.h"
#include "scene/scene_array.h"
#include "scene/scene_release.h"

// ReleaseObject reaches the release of what this file makes through these.
[[maybe_unused]] static const bool kObjAnimTrackRelease =
    RegisterObjectRelease(OBJ_ANIM_TRACK, ReleaseAs<AnimTrackObject, ReleaseAnimationTrack>);
[[maybe_unused]] static const bool kObjAnimSetRelease =
    RegisterObjectRelease(OBJ_ANIM_SET, ReleaseAs<AnimSetObject, ReleaseAnimationSet>);

namespace {

constexpr i32 KEY_STEP = 32;
constexpr i32 TRACK_STEP = 32;
// Key times from here on mark unused slots, as negative times do.
constexpr f32 KEY_TIME_LIMIT = 999999.0f;

// Grows the key array; the new slots are unused keys.
bool GrowKeys(AnimTrackObject* track)
{
    i32 old = track->keys ? track->keyCapacity : 0;
    if (!GrowSceneArray(&track->keys, &track->keyCapacity, KEY_STEP))
        return false;
    for (i32 i = old; i < track->keyCapacity; ++i)
        track->keys[i] = ANIM_KEY_UNUSED;
    return true;
}

bool IsUsableTime(f32 t)
{
    return t >= 0.0f && t < KEY_TIME_LIMIT;  // also false for NaN
}

void SortKeysByTime(AnimTrackObject* track);

bool NeedsSorting(const AnimTrackObject* track)
{
    for (i32 i = 1; i < track->keyCount; ++i)
        if (track->keys[i].time < track->keys[i - 1].time)
            return true;
    return false;
}

// Removes the keys the predicate refuses; the slots freed at the end become unused keys.
template <class Keep>
void KeepKeys(AnimTrackObject* track, Keep keep)
{
    i32 kept = 0;
    for (i32 i = 0; i < track->keyCount; ++i)
        if (keep(track->keys[i].time))
            track->keys[kept++] = track->keys[i];
    for (i32 i = kept; i < track->keyCount; ++i)
        track->keys[i] = ANIM_KEY_UNUSED;
    track->keyCount = kept;
}

// Keys already in order keep their times and count, unusable ones included. Only a sort
// marks negative and too-late times unused; those keys would then sort to the end and stay
// inside keyCount with time -1, so every sample would hold one of them and the track would
// freeze: they are dropped instead. A NaN time orders against nothing and is always dropped.
void PrepareKeyTimes(AnimTrackObject* track)
{
    KeepKeys(track, [](f32 t) { return t == t; });
    if (!NeedsSorting(track))
        return;
    KeepKeys(track, IsUsableTime);
    SortKeysByTime(track);
}

// Stable: keys with equal times keep the order they were added in.
void SortKeysByTime(AnimTrackObject* track)
{
    AnimKey* keys = track->keys;
    for (i32 i = 1; i < track->keyCount; ++i) {
        if (keys[i].time >= keys[i - 1].time)
            continue;
        AnimKey moving = keys[i];
        i32 j = i;
        for (; j > 0 && keys[j - 1].time > moving.time; --j)
            keys[j] = keys[j - 1];
        keys[j] = moving;
    }
}

// A channel missing from key i is interpolated between the previous key and the next key
// that carries it, at key i's time; without such a later key, and in the first key, it
// keeps its stored value.
template <class V, class Blend>
void FillChannel(AnimTrackObject* track, i32 i, u32 AnimKey::*has, V AnimKey::*value, Blend blend)
{
    AnimKey* keys = track->keys;
    AnimKey& key = keys[i];
    if (key.*has == 1)
        return;
    key.*has = 1;
    if (i == 0)
        return;
    const AnimKey& previous = keys[i - 1];
    for (i32 j = i + 1; j < track->keyCount; ++j) {
        if (keys[j].*has != 1)
            continue;
        f32 span = keys[j].time - previous.time;
        f32 s = span > 0.0f ? (key.time - previous.time) / span : 0.0f;  // equal times: 0, not 0/0
        blend(&(key.*value), &(previous.*value), &(keys[j].*value), s);
        return;
    }
}

void FillMissingChannels(AnimTrackObject* track)
{
    for (i32 i = 0; i < track->keyCount; ++i) {
        FillChannel(track, i, &AnimKey::hasPosition, &AnimKey::position, D3DXVec3Lerp);
        FillChannel(track, i, &AnimKey::hasScale, &AnimKey::scale, D3DXVec3Lerp);
        FillChannel(track, i, &AnimKey::hasRotation, &AnimKey::rotation, D3DXQuaternionSlerp);
    }
}

void EnsurePrepared(AnimTrackObject* track)
{
    if (track->prepared != 1)
        PrepareTrackKeys(track);
}

// Prepared, and still holding a key and a frame to pose.
bool CanSample(AnimTrackObject* track)
{
    if (!track->frame || track->keyCount < 1)
        return false;
    EnsurePrepared(track);
    return track->keyCount >= 1;
}

// Clamps to [0, high]; NaN gives 0.
f32 ClampFromZero(f32 v, f32 high)
{
    if (!(v > 0.0f))
        return 0.0f;
    return v > high ? high : v;
}

TrackSample SampleOf(const AnimKey& key) { return {key.position, key.scale, key.rotation}; }

void PoseFrame(FrameObject* frame, const TrackSample& pose)
{
    D3DXMatrixTransformation(&frame->local, nullptr, nullptr, &pose.scale, nullptr, &pose.rotation, &pose.position);
    frame->posePosition = pose.position;
    frame->poseScale = pose.scale;
    frame->poseRotation = pose.rotation;
}

TrackSample Mix(const TrackSample& a, const TrackSample& b, f32 w)
{
    TrackSample r;
    D3DXVec3Lerp(&r.position, &a.position, &b.position, w);
    D3DXVec3Lerp(&r.scale, &a.scale, &b.scale, w);
    D3DXQuaternionSlerp(&r.rotation, &a.rotation, &b.rotation, w);
    return r;
}

// Weights of a set operation: nothing at 0 or below (or NaN), at most 1.
bool ClampSetWeight(f32* w)
{
    if (!(*w > 0.0f))
        return false;
    if (*w > 1.0f)
        *w = 1.0f;
    return true;
}

}  // namespace

i32 CreateAnimationTrack(AnimTrackObject** out, i32 capacityHint)
{
    *out = nullptr;
    auto* track = MemAllocRecord<AnimTrackObject>();
    if (!track)
        return 0;
    track->keyCapacity = capacityHint;
    if (!GrowKeys(track)) {
        MemFree(track);
        return 0;
    }
    InitObjectHeader(track, OBJ_ANIM_TRACK);
    *out = track;
    return 1;
}

u32 ReleaseAnimationTrack(AnimTrackObject* track)
{
    if (i32 left = DropObjectReference(&track->header); left > 0)
        return static_cast<u32>(left);
    MemFree(track->keys);
    MemFree(track);
    return 0;
}

void BindTrackToFrame(AnimTrackObject* track, FrameObject* frame)
{
    track->frame = frame;
    if (frame)
        frame->currentTrack = track;
}

i32 AddTrackKey(AnimTrackObject* track, const AnimKey& key)
{
    if (track->keyCount + 1 >= track->keyCapacity && !GrowKeys(track))
        return 0;
    track->keys[track->keyCount++] = key;
    track->prepared = 0;
    return 1;
}

void PrepareTrackKeys(AnimTrackObject* track)
{
    if (track->prepared == 1 || track->keyCount <= 0) {
        track->prepared = 1;
        return;
    }
    track->prepared = 1;
    PrepareKeyTimes(track);
    FillMissingChannels(track);
    track->length = 0.0f;
    for (i32 i = 0; i < track->keyCount; ++i)
        if (track->keys[i].time > track->length)
            track->length = track->keys[i].time;
}

i32 FindKeyInterval(AnimTrackObject* track, f32 t, i32* before, i32* after)
{
    EnsurePrepared(track);
    return FindKeyIn(track->keys, track->keyCount, track->length, t, before, after);
}

TrackSample InterpolateTrack(AnimTrackObject* track, f32 t)
{
    i32 before, after;
    i32 exact = FindKeyInterval(track, t, &before, &after);
    if (track->keyCount <= 0)
        return SampleOf(ANIM_KEY_UNUSED);
    if (before < 0)
        return SampleOf(ANIM_KEY_UNUSED);  // before the first key: the rest pose
    const AnimKey& a = track->keys[before];
    if (exact || after < 0)
        return SampleOf(a);
    const AnimKey& b = track->keys[after];
    return Mix(SampleOf(a), SampleOf(b), (t - a.time) / (b.time - a.time));
}

void ApplyTrackAt(AnimTrackObject* track, f32 t)
{
    if (!CanSample(track))
        return;
    track->frame->currentTrack = track;
    PoseFrame(track->frame, InterpolateTrack(track, ClampFromZero(t, track->length)));
}

void CrossFadeTrack(AnimTrackObject* track, f32 t1, f32 t2, f32 w)
{
    if (!CanSample(track))
        return;
    TrackSample first = InterpolateTrack(track, ClampFromZero(t1, track->length));
    TrackSample second = InterpolateTrack(track, ClampFromZero(t2, track->length));
    track->frame->currentTrack = track;
    PoseFrame(track->frame, Mix(first, second, ClampFromZero(w, 1.0f)));
}

void BlendTrackIntoPose(AnimTrackObject* track, f32 t, f32 w, u32 mode)
{
    if (!CanSample(track))
        return;
    FrameObject* frame = track->frame;
    TrackSample sample = InterpolateTrack(track, ClampFromZero(t, track->length));
    TrackSample current = {frame->posePosition, frame->poseScale, frame->poseRotation};
    if (mode == 0) {
        // Additive: the sample's offset from the first key, on top of the current pose.
        // The quaternion sum is deliberately left unnormalised.
        const AnimKey& first = track->keys[0];
        sample.position = sample.position - first.position + current.position;
        sample.scale = sample.scale - first.scale + current.scale;
        sample.rotation = sample.rotation - first.rotation + current.rotation;
    }
    PoseFrame(frame, Mix(current, sample, w));
}

i32 CreateAnimationSet(AnimSetObject** out, i32 capacityHint)
{
    *out = AllocateWithArray(OBJ_ANIM_SET, &AnimSetObject::tracks, &AnimSetObject::trackCapacity, TRACK_STEP,
                             capacityHint);
    return *out ? 1 : 0;
}

u32 ReleaseAnimationSet(AnimSetObject* set)
{
    if (i32 left = DropObjectReference(&set->header); left > 0)
        return static_cast<u32>(left);
    ReleaseMembers(set->tracks, set->trackCount);
    MemFree(set);
    return 0;
}

void AddTrackToSet(AnimSetObject* set, AnimTrackObject* track)
{
    if (!track)
        return;
    for (i32 i = 0; i < set->trackCount; ++i)
        if (set->tracks[i] == track)
            return;
    if (AppendCounted(&set->tracks, &set->trackCount, &set->trackCapacity, TRACK_STEP, track) &&
        track->length > set->length)
        set->length = track->length;
}

void RemoveTrackFromSet(AnimSetObject* set, AnimTrackObject* track)
{
    i32 kept = 0;
    for (i32 i = 0; i < set->trackCount; ++i)
        if (set->tracks[i] != track)
            set->tracks[kept++] = set->tracks[i];
    bool found = kept < set->trackCount;
    for (i32 i = kept; i < set->trackCount; ++i)
        set->tracks[i] = nullptr;
    set->trackCount = kept;
    if (found)
        ReleaseObject(track);
}

void ApplyAnimationSetAt(AnimSetObject* set, f32 t)
{
    for (i32 i = 0; i < set->trackCount; ++i)
        ApplyTrackAt(set->tracks[i], t);
}

void CrossFadeAnimationSet(AnimSetObject* set, f32 t1, f32 t2, f32 w)
{
    if (!ClampSetWeight(&w))
        return;
    for (i32 i = 0; i < set->trackCount; ++i)
        if (set->tracks[i]->frame)
            CrossFadeTrack(set->tracks[i], t1, t2, w);
}

void BlendAnimationSet(AnimSetObject* set, f32 t, f32 w)
{
    if (!ClampSetWeight(&w))
        return;
    for (i32 i = 0; i < set->trackCount; ++i)
        if (set->tracks[i]->frame)
            BlendTrackIntoPose(set->tracks[i], t, w, set->blendMode);
}
