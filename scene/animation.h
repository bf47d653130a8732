// Keyframe animation of frames: a track holds the keys of one frame, a set groups the
// tracks of one motion and applies, cross-fades or blends them together. Times are in the
// model file's motion units. Sampling writes the frame's local matrix and pose fields; the
// caller runs the world update afterwards.
#pragma once
#include "core/object.h"
#include "platform/math/types.h"

struct FrameObject;

struct AnimKey {
    f32 time;  // -1 marks an unused slot
    u32 hasPosition;
    D3DXVECTOR3 position;
    u32 hasScale;
    D3DXVECTOR3 scale;
    u32 hasRotation;
    D3DXQUATERNION rotation;
    bool operator==(const AnimKey&) const = default;
};
static_assert(sizeof(AnimKey) == 56);

// What an unused key slot holds; a key with some channels missing starts from it.
constexpr AnimKey ANIM_KEY_UNUSED = {-1.0f, 0, {0, 0, 0}, 0, {1, 1, 1}, 0, {0, 0, 0, 1}};

struct AnimTrackObject {
    ObjectHeader header;
    i32 keyCount;
    i32 keyCapacity;  // a multiple of 32
    AnimKey* keys;
    u32 prepared;        // 1 = sorted and completed since the last AddTrackKey
    FrameObject* frame;  // the frame it poses; not counted
    f32 length;          // the largest key time, from the preparation
};

struct AnimSetObject {
    ObjectHeader header;
    i32 trackCount;
    i32 trackCapacity;         // a multiple of 32
    AnimTrackObject** tracks;  // one counted reference each
    f32 time;                  // current play time, kept by the set's user
    f32 length;
    u32 blendMode;  // 0 = additive, anything else = plain blending
};

struct TrackSample {
    D3DXVECTOR3 position;
    D3DXVECTOR3 scale;
    D3DXQUATERNION rotation;
};

// 1 and a track with room for capacityHint keys (rounded up past the next multiple of 32);
// 0 and null when that much memory cannot be had.
i32 CreateAnimationTrack(AnimTrackObject** out, i32 capacityHint);
void BindTrackToFrame(AnimTrackObject* track, FrameObject* frame);
// Keys may come in any order. 0 when the key array cannot grow.
i32 AddTrackKey(AnimTrackObject* track, const AnimKey& key);
// Sorts the keys by time when they are out of order (dropping then the keys whose time is
// negative or 999999 and above; NaN times always), fills each missing channel from its
// neighbours and sets length.
void PrepareTrackKeys(AnimTrackObject* track);
// 1 with before = a key exactly at t; else 0 with the keys before and after t (-1 where
// there is none). Past the end (t above length or the last key) before is the last key.
i32 FindKeyInterval(AnimTrackObject* track, f32 t, i32* before, i32* after);
// The rest pose before the first key (and for a track without keys); the last key after it.
TrackSample InterpolateTrack(AnimTrackObject* track, f32 t);

// t is clamped to [0, length]; the frame's currentTrack becomes the track.
void ApplyTrackAt(AnimTrackObject* track, f32 t);
// The pose between t1's (w = 0) and t2's (w = 1); w is clamped to [0, 1].
void CrossFadeTrack(AnimTrackObject* track, f32 t1, f32 t2, f32 w);
// Mixes the sample at t into the frame's current pose by w; mode 0 first turns the sample
// into an offset from the track's first key added to that pose.
void BlendTrackIntoPose(AnimTrackObject* track, f32 t, f32 w, u32 mode);

i32 CreateAnimationSet(AnimSetObject** out, i32 capacityHint);
// Null and tracks already in the set are ignored; the set takes a reference.
void AddTrackToSet(AnimSetObject* set, AnimTrackObject* track);
// Gives back the set's reference when the track was in it.
void RemoveTrackFromSet(AnimSetObject* set, AnimTrackObject* track);
void ApplyAnimationSetAt(AnimSetObject* set, f32 t);
// Nothing for w of 0 or less; w above 1 counts as 1. Only tracks bound to a frame.
void CrossFadeAnimationSet(AnimSetObject* set, f32 t1, f32 t2, f32 w);
void BlendAnimationSet(AnimSetObject* set, f32 t, f32 w);
