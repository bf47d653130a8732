/*
 * Tests the animation module: keyframe tracks, the sets that hold them, and how both pose frames.
 * A track gets keys with AddTrackKey, and PrepareTrackKeys sorts them, drops unusable times and
 * fills missing channels. FindKeyInterval and InterpolateTrack then read the prepared keys.
 * ApplyTrackAt, CrossFadeTrack and BlendTrackIntoPose write a bound frame's pose and local matrix,
 * and world matrices wait for UpdateFrameWorld. Sets hold a reference to each track, take their
 * length from the longest track, and drive every bound frame at once through the SceneTest
 * fixture's frames under g_SceneRoot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "scene/animation.h"
#include "tests/scene/scene_fixture.h"

namespace {

using Animation = SceneTest;

// A quarter turn in radians, so AxisAngle(axis, kHalfPi) is a 90-degree turn and fractions of it
// give the expected in-between rotations.
constexpr f32 kHalfPi = 1.5707963f;

// Builds the rotation of angle radians about axis; D3DXQuaternionRotationAxis fills q and returns
// its address, which is dereferenced to return the quaternion by value.
D3DXQUATERNION AxisAngle(D3DXVECTOR3 axis, f32 angle)
{
    D3DXQUATERNION q;
    return *D3DXQuaternionRotationAxis(&q, &axis, angle);
}

AnimKey Key(f32 time)
{
    // Starts from the unused-key template (time -1, unit scale, identity rotation, as the capacity
    // test checks) and sets only the time, so the channel flags and values stay as the template
    // has them.
    AnimKey key = ANIM_KEY_UNUSED;
    key.time = time;
    return key;
}

AnimKey PositionKey(f32 time, D3DXVECTOR3 p)
{
    AnimKey key = Key(time);
    key.hasPosition = 1;
    key.position = p;
    return key;
}

AnimKey FullKey(f32 time, D3DXVECTOR3 p, D3DXQUATERNION r, D3DXVECTOR3 s = {1, 1, 1})
{
    // Flags all three channels; the scale defaults to unit so callers giving only position and
    // rotation get no scaling.
    AnimKey key = PositionKey(time, p);
    key.hasRotation = 1;
    key.rotation = r;
    key.hasScale = 1;
    key.scale = s;
    return key;
}

// A track with the keys, bound to frame when one is given. The caller owns one reference.
AnimTrackObject* MakeTrack(std::initializer_list<AnimKey> keys, FrameObject* frame = nullptr)
{
    AnimTrackObject* track;
    // EXPECT rather than ASSERT, so a failed step is reported but the helper still returns a
    // track; a hint of 0 gives a 32-key capacity.
    EXPECT_EQ(CreateAnimationTrack(&track, 0), 1);
    for (const AnimKey& key : keys)
        EXPECT_EQ(AddTrackKey(track, key), 1);
    // Binding also makes this track the frame's current track, which BlendMixesIntoTheCurrentPose
    // relies on.
    if (frame)
        BindTrackToFrame(track, frame);
    return track;
}

void ExpectSample(const TrackSample& s, D3DXVECTOR3 p, D3DXVECTOR3 scale, D3DXQUATERNION r)
{
    ExpectVectorNear(s.position, p);
    ExpectVectorNear(s.scale, scale);
    ExpectQuaternionNear(s.rotation, r);
}

TEST(AnimationTrack, CapacityRoundsPastTheNextMultipleOf32)
{
    // Each pair is {hint, expected capacity}: the hint rounds past the next multiple of 32, so 0
    // -> 32, 31 -> 32, 32 -> 64, 100 -> 128, and -5 gives 32.
    const i32 cases[][2] = {{0, 32}, {31, 32}, {32, 64}, {-5, 32}, {100, 128}};
    for (const auto& c : cases) {
        AnimTrackObject* track;
        ASSERT_EQ(CreateAnimationTrack(&track, c[0]), 1);
        EXPECT_EQ(track->keyCapacity, c[1]) << "hint " << c[0];
        // Every slot down to the last starts as the unused template.
        EXPECT_EQ(track->keys[c[1] - 1].time, -1.0f);
        EXPECT_EQ(track->keys[0].scale.y, 1.0f);
        EXPECT_EQ(track->keys[0].rotation.w, 1.0f);
        EXPECT_EQ(track->header.type, static_cast<u32>(OBJ_ANIM_TRACK));
        // ReleaseObject returns the remaining reference count, and 0 means the creator's reference
        // was the only one.
        EXPECT_EQ(ReleaseObject(track), 0u);
    }
    // Preset to a non-null value, so the test shows that a failed create writes nullptr instead of
    // leaving the pointer as it was.
    AnimTrackObject* track = reinterpret_cast<AnimTrackObject*>(1);
    EXPECT_EQ(CreateAnimationTrack(&track, std::numeric_limits<i32>::max()), 0);  // too large to allocate
    EXPECT_EQ(track, nullptr);
}

TEST(AnimationTrack, KeyArrayGrowsWhenCountPlusOneReachesCapacity)
{
    AnimTrackObject* track = MakeTrack({});
    for (int i = 0; i < 31; ++i)
        AddTrackKey(track, PositionKey(static_cast<f32>(i), {static_cast<f32>(i), 0, 0}));
    EXPECT_EQ(track->keyCapacity, 32);
    // The check before this add sees 31 + 1 = 32, which reaches the capacity, so the array grows
    // to 64; earlier adds saw at most 30 + 1 = 31.
    AddTrackKey(track, PositionKey(31, {31, 0, 0}));
    EXPECT_EQ(track->keyCapacity, 64);
    EXPECT_EQ(track->keyCount, 32);
    EXPECT_EQ(track->keys[31].position.x, 31.0f);
    // The new slots are filled with the unused template too.
    EXPECT_EQ(track->keys[63].time, -1.0f);
    // Adding keys does not prepare the track; prepared stays 0 until PrepareTrackKeys runs.
    EXPECT_EQ(track->prepared, 0u);
    ReleaseObject(track);
}

// Keys in order keep every time and their count; out of order, the sort drops the
// unusable times (kept, they would sort to the end and hold every sample).
TEST(AnimationTrack, PreparationSortsAndDropsUnusedTimesOnlyWhenSorting)
{
    struct Case {
        const char* name;
        std::initializer_list<f32> times;
        std::initializer_list<f32> expected;
    };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // 1000000 is dropped but 999999 is kept when sorting. NaN in any position fails the in-order
    // check, so that track is sorted and the NaN dropped. -1 then -2 are out of order, so both are
    // dropped.
    const Case cases[] = {
        {"out of order", {2, 0, 1}, {0, 1, 2}},
        {"negative among them", {1, -1, 0, 2}, {0, 1, 2}},
        {"negative first, in order", {-0.5f, 0, 1}, {-0.5f, 0, 1}},
        {"huge last, in order", {0, 3, 999999.0f}, {0, 3, 999999.0f}},
        {"huge", {0, 1000000.0f, 3, 999999.0f}, {0, 3}},
        {"not a number", {nan, 1, 0}, {0, 1}},
        {"not a number, the rest in order", {0, nan, 1}, {0, 1}},
        {"all unusable", {-1, -2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimTrackObject* track = MakeTrack({});
        // Each key's x records its input position, so the sorted order can be traced back.
        f32 x = 0;
        for (f32 t : c.times)
            AddTrackKey(track, PositionKey(t, {x++, 0, 0}));
        PrepareTrackKeys(track);
        EXPECT_EQ(track->prepared, 1u);
        ASSERT_EQ(track->keyCount, static_cast<i32>(c.expected.size()));
        int i = 0;
        for (f32 t : c.expected)
            EXPECT_EQ(track->keys[i++].time, t);
        // The track length is the last kept key's time, or 0 for an emptied track.
        EXPECT_EQ(track->length, c.expected.size() ? *(c.expected.end() - 1) : 0.0f);
        ReleaseObject(track);
    }
}

TEST(AnimationTrack, EqualTimesKeepTheirOrder)
{
    AnimTrackObject* track =
        MakeTrack({PositionKey(1, {1, 0, 0}), PositionKey(0, {0, 0, 0}), PositionKey(1, {2, 0, 0})});
    // The sort is stable: the two keys at time 1, added first and third, keep that order behind
    // the key at 0.
    PrepareTrackKeys(track);
    EXPECT_EQ(track->keys[1].position.x, 1.0f);
    EXPECT_EQ(track->keys[2].position.x, 2.0f);
    ReleaseObject(track);
}

TEST(AnimationTrack, MissingChannelsAreFilledFromTheirNeighbours)
{
    // Only a rotation, an eighth turn about z, so its position and scale must be filled.
    AnimKey rotationOnly = Key(1);
    rotationOnly.hasRotation = 1;
    rotationOnly.rotation = AxisAngle({0, 0, 1}, kHalfPi / 2);
    AnimKey storedScale = PositionKey(4, {0, 0, 0});
    storedScale.scale = {3, 3, 3};  // hasScale 0 and no later scale: kept as stored

    AnimTrackObject* track = MakeTrack({
        FullKey(0, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}),
        rotationOnly,
        Key(3),
        FullKey(4, {8, 0, 0}, AxisAngle({0, 0, 1}, kHalfPi), {2, 2, 2}),
        storedScale,
    });
    // Keys: 0 full, 1 rotation only, 3 nothing, 4 full, 4 position only.
    PrepareTrackKeys(track);
    const AnimKey* k = track->keys;
    // Key at 1: position and scale between key 0 and the key at 4, a quarter of the way.
    ExpectVectorNear(k[1].position, {2, 0, 0});
    // Scale likewise: 1 + (2 - 1) * 0.25 = 1.25.
    ExpectVectorNear(k[1].scale, {1.25f, 1.25f, 1.25f});
    ExpectQuaternionNear(k[1].rotation, AxisAngle({0, 0, 1}, kHalfPi / 2));
    // Key at 3: between the (now filled) key at 1 and the key at 4, two thirds of the way.
    ExpectVectorNear(k[2].position, {6, 0, 0});
    // The rotation lies 2/3 of the way, (3 - 1) / (4 - 1), from an eighth turn to a quarter turn:
    // pi/4 + (pi/4)(2/3) = 5pi/12, which is kHalfPi * 5 / 6. The position is 2 + (8 - 2)(2/3) = 6.
    ExpectQuaternionNear(k[2].rotation, AxisAngle({0, 0, 1}, kHalfPi * 5 / 6));
    // The second key at 4: no later key carries scale or rotation, so it keeps its own.
    ExpectVectorNear(k[4].scale, {3, 3, 3});
    ExpectQuaternionNear(k[4].rotation, {0, 0, 0, 1});
    // After preparation every key carries all three channels.
    for (int i = 0; i < track->keyCount; ++i)
        EXPECT_TRUE(k[i].hasPosition == 1 && k[i].hasScale == 1 && k[i].hasRotation == 1);
    ReleaseObject(track);
}

TEST(AnimationTrack, ZeroSpanFillingTakesThePreviousKey)
{
    // All three keys share time 2, so the middle key's span is zero; filling copies the previous
    // key's position instead of dividing by the span.
    AnimTrackObject* track = MakeTrack({PositionKey(2, {1, 1, 1}), Key(2), PositionKey(2, {9, 9, 9})});
    PrepareTrackKeys(track);
    ExpectVectorNear(track->keys[1].position, {1, 1, 1});
    ReleaseObject(track);
}

TEST(AnimationTrack, FirstKeyKeepsItsOwnValues)
{
    AnimKey first = Key(0);
    first.position = {5, 5, 5};  // not flagged, yet kept
    // Only the later key has a position; the first key has no earlier neighbour and is left as
    // stored.
    AnimTrackObject* track = MakeTrack({first, PositionKey(1, {1, 0, 0})});
    PrepareTrackKeys(track);
    ExpectVectorNear(track->keys[0].position, {5, 5, 5});
    ReleaseObject(track);
}

TEST(AnimationTrack, KeySearch)
{
    AnimTrackObject* track = MakeTrack({Key(0), Key(1), Key(2), Key(4)});
    struct Case {
        f32 t;
        i32 result, before, after;
    };
    // Each case is {t, result, before, after}. An exact hit returns 1, with before at that key and
    // after -1. Between keys it returns 0 with both sides set. Before the first key, before is -1
    // and after 0. Past the last key, before is 3 and after -1.
    const Case cases[] = {
        {1, 1, 1, -1}, {4, 1, 3, -1}, {0, 1, 0, -1}, {1.5f, 0, 1, 2}, {3.9f, 0, 2, 3}, {-1, 0, -1, 0}, {5, 0, 3, -1},
    };
    for (const Case& c : cases) {
        // Preset to 7 so each case shows both outputs are written.
        i32 before = 7, after = 7;
        EXPECT_EQ(FindKeyInterval(track, c.t, &before, &after), c.result) << "t = " << c.t;
        EXPECT_EQ(before, c.before) << "t = " << c.t;
        EXPECT_EQ(after, c.after) << "t = " << c.t;
    }
    AnimTrackObject* empty = MakeTrack({});
    i32 before = 7, after = 7;
    // An empty track finds nothing and sets both sides to -1.
    EXPECT_EQ(FindKeyInterval(empty, 1, &before, &after), 0);
    EXPECT_EQ(before, -1);
    EXPECT_EQ(after, -1);
    ReleaseObject(track);
    ReleaseObject(empty);
}

TEST(AnimationTrack, SamplingInterpolatesAndHoldsTheEnds)
{
    D3DXQUATERNION quarter = AxisAngle({0, 1, 0}, kHalfPi);
    AnimTrackObject* track = MakeTrack({
        FullKey(2, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}),
        FullKey(6, {4, 8, -4}, quarter, {3, 1, 1}),
    });
    struct Case {
        f32 t;
        D3DXVECTOR3 position, scale;
        D3DXQUATERNION rotation;
    };
    // t = 3 is a quarter of the way from 2 to 6: position (4, 8, -4) / 4 = (1, 2, -1), scale x 1 +
    // 2/4 = 1.5, and a quarter of the 90-degree turn.
    const Case cases[] = {
        {2, {0, 0, 0}, {1, 1, 1}, {0, 0, 0, 1}}, {3, {1, 2, -1}, {1.5f, 1, 1}, AxisAngle({0, 1, 0}, kHalfPi / 4)},
        {6, {4, 8, -4}, {3, 1, 1}, quarter},     {100, {4, 8, -4}, {3, 1, 1}, quarter},  // past the end: the last key
        {0, {0, 0, 0}, {1, 1, 1}, {0, 0, 0, 1}},  // before the first key: the rest pose
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        ExpectSample(InterpolateTrack(track, c.t), c.position, c.scale, c.rotation);
    }
    ReleaseObject(track);
}

TEST_F(Animation, BeforeTheFirstKeyGivesTheRestPose)
{
    FrameObject* frame = Make();
    D3DXQUATERNION q = AxisAngle({1, 0, 0}, 0.8f);
    AnimTrackObject* track =
        MakeTrack({FullKey(5, {3, 4, 5}, q, {2, 2, 2}), FullKey(9, {0, 0, 0}, q, {2, 2, 2})}, frame);
    // t = 1 lies before the first key at 5, so the frame gets the rest pose, not the first key's
    // values.
    ApplyTrackAt(track, 1);
    ExpectVectorNear(frame->posePosition, {0, 0, 0});
    ExpectVectorNear(frame->poseScale, {1, 1, 1});
    ExpectQuaternionNear(frame->poseRotation, {0, 0, 0, 1});
    ApplyTrackAt(track, 5);
    ExpectVectorNear(frame->posePosition, {3, 4, 5});
    ReleaseObject(track);
}

TEST_F(Animation, ApplyPosesTheFrame)
{
    FrameObject* frame = Make();
    D3DXQUATERNION q = AxisAngle({1, 0, 0}, 0.8f);
    AnimTrackObject* track = MakeTrack({FullKey(0, {1, 2, 3}, q, {2, 2, 2}), FullKey(4, {5, 2, 3}, q, {2, 2, 2})});
    BindTrackToFrame(track, frame);
    // Cleared so the next check shows that ApplyTrackAt itself claims the frame.
    frame->currentTrack = nullptr;

    ApplyTrackAt(track, -3);  // clamped to 0
    EXPECT_EQ(frame->currentTrack, track);
    ExpectVectorNear(frame->posePosition, {1, 2, 3});
    ApplyTrackAt(track, 2);
    D3DXVECTOR3 p{3, 2, 3}, s{2, 2, 2};
    D3DXMATRIX expected;
    // At t = 2 the sample is half way: position (3, 2, 3). The local matrix is scale, then
    // rotation, then translation, with no scaling or rotation centre.
    D3DXMatrixTransformation(&expected, nullptr, nullptr, &s, nullptr, &q, &p);
    ExpectMatrixNear(frame->local, expected);
    ExpectVectorNear(frame->poseScale, s);
    ExpectQuaternionNear(frame->poseRotation, q);
    // The world matrix waits for the world update.
    EXPECT_EQ(frame->world._41, 0.0f);
    ReleaseObject(track);
}

TEST_F(Animation, TracksWithoutFrameOrKeysDoNothing)
{
    FrameObject* frame = Make();
    D3DXMATRIX kept = frame->local;
    AnimTrackObject* unbound = MakeTrack({PositionKey(0, {1, 1, 1})});
    AnimTrackObject* empty = MakeTrack({}, frame);
    // Times -1 and -2 are out of order, so preparation sorts them and drops both, leaving no keys.
    AnimTrackObject* unusable = MakeTrack({PositionKey(-1, {1, 1, 1}), PositionKey(-2, {1, 1, 1})}, frame);
    // Cleared after binding, so the final check shows that none of the calls claimed the frame.
    frame->currentTrack = nullptr;
    for (AnimTrackObject* track : {unbound, empty, unusable}) {
        ApplyTrackAt(track, 0);
        CrossFadeTrack(track, 0, 0, 0.5f);
        BlendTrackIntoPose(track, 0, 0.5f, 1);
        ReleaseObject(track);
    }
    // Tolerance 0: the local matrix must be exactly unchanged.
    ExpectMatrixNear(frame->local, kept, 0);
    EXPECT_EQ(frame->currentTrack, nullptr);
}

TEST_F(Animation, CrossFadeBetweenTwoTimes)
{
    FrameObject* frame = Make();
    AnimTrackObject* track = MakeTrack({PositionKey(0, {0, 0, 0}), PositionKey(10, {10, 0, 0})}, frame);
    struct Case {
        f32 t1, t2, w, x;
    };
    // Each case is {t1, t2, weight, expected x}. x is sample(t1) moved toward sample(t2) by the
    // weight, and weights 2 and -1 act as 1 and 0. t1 = -5 samples as the key at 0 and t2 = 20
    // holds the last key, so 0 + (10 - 0) * 0.5 = 5.
    const Case cases[] = {
        {2, 8, 0, 2}, {2, 8, 1, 8}, {2, 8, 0.5f, 5}, {2, 8, 2, 8}, {2, 8, -1, 2}, {-5, 20, 0.5f, 5},
    };
    for (const Case& c : cases) {
        CrossFadeTrack(track, c.t1, c.t2, c.w);
        EXPECT_NEAR(frame->posePosition.x, c.x, 1e-5f) << c.t1 << " " << c.t2 << " " << c.w;
        // Cross-fading rebuilds the local matrix too, so its translation follows the pose.
        EXPECT_NEAR(frame->local._41, c.x, 1e-5f);
    }
    ReleaseObject(track);
}

TEST_F(Animation, BlendMixesIntoTheCurrentPose)
{
    FrameObject* frame = Make();
    D3DXQUATERNION turn = AxisAngle({0, 1, 0}, 1.0f);
    AnimTrackObject* track =
        MakeTrack({FullKey(0, {1, 0, 0}, {0, 0, 0, 1}), FullKey(2, {3, 0, 0}, turn, {2, 2, 2})}, frame);
    AnimTrackObject* other = MakeTrack({}, frame);  // bound last, so the frame's current track

    struct Case {
        const char* name;
        u32 mode;
        f32 t, w;
        D3DXVECTOR3 position, scale;
        D3DXQUATERNION rotation;
    };
    // The frame starts each case at position (10, 0, 0), scale 1, no turn.
    const Case cases[] = {
        {"plain half way", 1, 2, 0.5f, {6.5f, 0, 0}, {1.5f, 1.5f, 1.5f}, AxisAngle({0, 1, 0}, 0.5f)},
        {"plain full", 7, 2, 1, {3, 0, 0}, {2, 2, 2}, turn},
        {"plain none", 1, 2, 0, {10, 0, 0}, {1, 1, 1}, {0, 0, 0, 1}},
        {"additive full", 0, 2, 1, {12, 0, 0}, {2, 2, 2}, turn},
        {"additive half", 0, 2, 0.5f, {11, 0, 0}, {1.5f, 1.5f, 1.5f}, AxisAngle({0, 1, 0}, 0.5f)},
        // A sample equal to the first key adds nothing, whatever the weight.
        {"additive at the first key", 0, 0, 0.7f, {10, 0, 0}, {1, 1, 1}, {0, 0, 0, 1}},
        {"additive at the first key, overweight", 0, 0, 3, {10, 0, 0}, {1, 1, 1}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->posePosition = {10, 0, 0};
        frame->poseScale = {1, 1, 1};
        frame->poseRotation = {0, 0, 0, 1};
        // The sample at t = 2 has position 3, scale 2 and the full turn. Modes 1 and 7 move the
        // pose toward it: 10 + (3 - 10) * 0.5 = 6.5. Mode 0 adds the sample's offset from the
        // first key times the weight: 10 + (3 - 1) * 0.5 = 11, scale 1 + (2 - 1) * 0.5 = 1.5.
        BlendTrackIntoPose(track, c.t, c.w, c.mode);
        ExpectSample({frame->posePosition, frame->poseScale, frame->poseRotation}, c.position, c.scale, c.rotation);
        EXPECT_NEAR(frame->local._41, c.position.x, 1e-5f);
        // Blending leaves the frame's current track as it was.
        EXPECT_EQ(frame->currentTrack, other);
    }
    ReleaseObject(track);
    ReleaseObject(other);
}

TEST_F(Animation, SetHoldsItsTracks)
{
    AnimSetObject* set;
    ASSERT_EQ(CreateAnimationSet(&set, 40), 1);
    // Set capacity rounds like track capacity: 40 -> 64.
    EXPECT_EQ(set->trackCapacity, 64);
    AnimTrackObject* a = MakeTrack({Key(0), Key(3)});
    AnimTrackObject* b = MakeTrack({Key(0), Key(7)});
    // Prepared before being added, so each track's length (3 and 7) is set when the set reads it.
    PrepareTrackKeys(a);
    PrepareTrackKeys(b);

    AddTrackToSet(set, a);
    AddTrackToSet(set, a);
    AddTrackToSet(set, nullptr);
    AddTrackToSet(set, b);
    // The repeated add of a and the null add are ignored, and the set holds one extra reference to
    // a.
    EXPECT_EQ(set->trackCount, 2);
    EXPECT_EQ(a->header.refCount, 2);
    // The set's length is the longest track's length, max(3, 7).
    EXPECT_EQ(set->length, 7.0f);

    // Removing a track that is not in the set gives back nothing.
    AnimTrackObject* stranger = MakeTrack({});
    RemoveTrackFromSet(set, stranger);
    EXPECT_EQ(stranger->header.refCount, 1);
    EXPECT_EQ(set->trackCount, 2);
    ReleaseObject(stranger);

    RemoveTrackFromSet(set, a);
    EXPECT_EQ(set->trackCount, 1);
    // Removal closes the gap, so b moves down to index 0.
    EXPECT_EQ(set->tracks[0], b);
    EXPECT_EQ(a->header.refCount, 1);
    ReleaseObject(a);

    // Releasing the set gives back its reference to every track.
    ReleaseObject(set);
    EXPECT_EQ(b->header.refCount, 1);
    ReleaseObject(b);
}

TEST_F(Animation, SetTrackArrayGrowsBy32)
{
    AnimSetObject* set;
    CreateAnimationSet(&set, 0);
    for (int i = 0; i < 32; ++i) {
        AnimTrackObject* track = MakeTrack({});
        AddTrackToSet(set, track);
        ReleaseObject(track);  // the set holds the only reference
        // Same growth rule as keys: the 32nd add sees 31 + 1 = 32 and grows the array to 64.
        EXPECT_EQ(set->trackCapacity, i < 31 ? 32 : 64) << "after track " << i + 1;
    }
    ReleaseObject(set);
}

TEST_F(Animation, SetWeightsOfZeroOrLessDoNothing)
{
    FrameObject* frame = Make();
    AnimSetObject* set;
    CreateAnimationSet(&set, 0);
    AnimTrackObject* track = MakeTrack({PositionKey(0, {0, 0, 0}), PositionKey(10, {10, 0, 0})}, frame);
    AddTrackToSet(set, track);
    AnimTrackObject* loose = MakeTrack({PositionKey(0, {1, 1, 1})});  // no frame: skipped
    AddTrackToSet(set, loose);
    ReleaseObject(track);
    ReleaseObject(loose);

    frame->posePosition = {-1, -1, -1};
    // Weights of 0 and -1 leave the pose untouched, though a single track's cross-fade at weight 0
    // would have moved it to sample(2).
    CrossFadeAnimationSet(set, 2, 8, 0);
    BlendAnimationSet(set, 8, -1);
    ExpectVectorNear(frame->posePosition, {-1, -1, -1});

    // Weight 2 acts as 1, so the pose takes sample(8) outright.
    CrossFadeAnimationSet(set, 2, 8, 2);
    ExpectVectorNear(frame->posePosition, {8, 0, 0});

    // Plain blend mode, so weight 1 replaces the pose with sample(10).
    set->blendMode = 1;
    frame->posePosition = {0, 0, 0};
    BlendAnimationSet(set, 10, 5);  // counts as 1
    ExpectVectorNear(frame->posePosition, {10, 0, 0});
    ReleaseObject(set);
}

// A hips-spine-head chain animated over a few frames; world positions worked out by hand.
TEST_F(Animation, AnimatedChainFollowsItsKeys)
{
    FrameObject* hips = Make(nullptr, "Hips");
    FrameObject* spine = Make(hips, "Spine");
    FrameObject* head = Make(spine, "Head");
    AnimSetObject* set;
    CreateAnimationSet(&set, 3);
    D3DXQUATERNION still{0, 0, 0, 1};
    // The spine's keys are given out of time order; the expected positions hold only once they are
    // sorted.
    AnimTrackObject* tracks[] = {
        MakeTrack({FullKey(0, {0, 10, 0}, still), FullKey(10, {10, 10, 0}, AxisAngle({0, 1, 0}, kHalfPi))}, hips),
        MakeTrack({FullKey(10, {0, 5, 0}, AxisAngle({1, 0, 0}, kHalfPi)), FullKey(0, {0, 5, 0}, still)}, spine),
        MakeTrack({FullKey(0, {0, 2, 0}, still), FullKey(10, {0, 2, 0}, still, {2, 2, 2})}, head),
    };
    for (AnimTrackObject* track : tracks) {
        AddTrackToSet(set, track);
        ReleaseObject(track);
    }

    struct Case {
        f32 t;
        D3DXVECTOR3 head;
        f32 headScale;
    };
    // At t = 10 the hips sit at (10, 10, 0) turned a quarter about y, and the spine is 5 above at
    // (10, 15, 0). The head's 2-unit offset, turned by the spine's quarter turn about x and then
    // by the hips, ends on +x: (12, 15, 0). At t = 5 each turn is 45 degrees: the head rises 2 cos
    // 45 = 1.414, and the level part splits into 1 on x and 1 on z.
    const Case cases[] = {
        {0, {0, 17, 0}, 1},   {5, {6, 16.414214f, 1}, 1.5f},
        {10, {12, 15, 0}, 2}, {15, {12, 15, 0}, 2},  // past the end: clamped to the length
        {-3, {0, 17, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        ApplyAnimationSetAt(set, c.t);
        // Applying writes only local matrices, so world matrices must be rebuilt before positions
        // are read.
        UpdateFrameWorld(g_SceneRoot);
        ExpectVectorNear(GetFramePosition(head, g_SceneRoot), c.head, 1e-4f);
        ExpectVectorNear(GetFrameScale(head), {c.headScale, c.headScale, c.headScale}, 1e-5f);
    }

    // Sixty frames at a sixth of a unit each: every matrix stays finite and the head moves
    // smoothly (never more than a unit per frame).
    D3DXVECTOR3 last = GetFramePosition(head, g_SceneRoot);
    for (int frameNumber = 0; frameNumber <= 60; ++frameNumber) {
        ApplyAnimationSetAt(set, frameNumber / 6.0f);
        UpdateFrameWorld(g_SceneRoot);
        for (FrameObject* f : {hips, spine, head})
            ASSERT_TRUE(IsFiniteMatrix(f->world));
        D3DXVECTOR3 now = GetFramePosition(head, g_SceneRoot), step = now - last;
        EXPECT_LT(D3DXVec3Length(&step), 1.0f);
        last = now;
    }
    // Applying the set claims each bound frame for its track. The set's reference keeps tracks[0]
    // alive after the caller released it.
    EXPECT_EQ(hips->currentTrack, tracks[0]);
    ReleaseObject(set);
}

}  // namespace
