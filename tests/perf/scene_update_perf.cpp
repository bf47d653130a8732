// One animation frame of a 200-frame skeleton with 60 animated tracks: the set is applied
// at the frame's time and the world matrices are updated from the scene root. Prints the
// time per frame in microseconds and the allocations made per frame (target: under 20 us,
// none).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/object.h"
#include "platform/math/quaternion.h"
#include "scene/animation.h"
#include "scene/frame.h"
#include "tests/perf/allocation_count.h"

namespace {

constexpr int kFrames = 200;
constexpr int kTracks = 60;
constexpr int kKeysPerTrack = 40;
constexpr f32 kKeySpacing = 1.0f;

struct Skeleton {
    FrameObject* root = nullptr;
    AnimSetObject* set = nullptr;
};

// Chains of five bones branching off earlier bones, about as deep as a character rig.
Skeleton BuildSkeleton()
{
    Skeleton s;
    std::vector<FrameObject*> bones;
    CreateFrame(nullptr, &s.root);
    bones.push_back(s.root);
    for (int i = 1; i < kFrames; ++i) {
        FrameObject* parent = bones[i % 5 == 0 ? i / 3 : i - 1];
        FrameObject* bone;
        CreateFrame(parent, &bone);
        bone->local._42 = 1.5f;
        bones.push_back(bone);
    }

    CreateAnimationSet(&s.set, kTracks);
    for (int t = 0; t < kTracks; ++t) {
        AnimTrackObject* track;
        CreateAnimationTrack(&track, kKeysPerTrack);
        for (int k = 0; k < kKeysPerTrack; ++k) {
            AnimKey key = ANIM_KEY_UNUSED;
            key.time = k * kKeySpacing;
            key.hasPosition = key.hasRotation = key.hasScale = 1;
            key.position = {0.1f * std::sin(k * 0.3f + t), 1.5f, 0.0f};
            D3DXVECTOR3 axis{std::sin(t * 1.0f), 1.0f, std::cos(k * 0.5f)};
            D3DXQuaternionRotationAxis(&key.rotation, &axis, 0.2f * k - t * 0.1f);
            key.scale = {1.0f, 1.0f, 1.0f};
            AddTrackKey(track, key);
        }
        BindTrackToFrame(track, bones[1 + t * (kFrames - 1) / kTracks]);
        PrepareTrackKeys(track);
        AddTrackToSet(s.set, track);
        ReleaseObject(track);
    }
    return s;
}

void SceneFrameUpdate(benchmark::State& state)
{
    CreateObjectRegistry();
    CreateFixedFrames();
    Skeleton skeleton = BuildSkeleton();
    f32 time = 0.0f;

    long before = g_allocations.load();
    for (auto _ : state) {
        time += 0.5f;  // a motion unit every two frames
        if (time > skeleton.set->length)
            time = 0.0f;
        ApplyAnimationSetAt(skeleton.set, time);
        UpdateFrameWorld(g_SceneRoot);
        benchmark::DoNotOptimize(skeleton.root->children[0]->world);
    }
    long allocations = g_allocations.load() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));

    ReleaseObject(skeleton.set);
    ReleaseObject(skeleton.root);
    ReleaseFixedFrames();
    DestroyObjectRegistry();
}
BENCHMARK(SceneFrameUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
