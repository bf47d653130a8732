// One frame of a dancer-sized rig: a 30-bone animated body, two 8-bone hair chains, a
// 24-bone skirt (8 strands of 3), 12 collision capsules, two IK legs and 10 morph sets over
// a 2,000-vertex face. Per frame the motion is applied, the world matrices updated, the legs
// solved, the bone dynamics run with springs and collisions and the morphs played, at 60
// frames a second. Prints the time per frame in microseconds (target for the whole frame:
// under 100 us), its parts and the allocations per frame (target none).
//
// DemoDancerFrame does the same with the benchmark's own dancer and stage from build/Game
// (default costume, built-in stage) on the recording device: per frame what the benchmark
// does to the scene before drawing (both models' motion, the world update, the inverse
// kinematics and the bone dynamics of the whole scene), at 30 frames a second.
//
// "bone_dynamics_perf --digest [frames]" runs that many whole frames of both (default 600)
// without timing and prints every rig bone's world matrix at the end with a hash of all
// frames' worlds, and the dancer's hash: a change meant to keep the results gives the same
// figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_timeline.h"
#include "bench/demo_scene.h"
#include "core/frame_clock.h"
#include "core/graphics.h"
#include "core/memory.h"
#include "core/object.h"
#include "platform/fs/fs.h"
#include "platform/gfx/device.h"
#include "platform/gfx/recording/recording_device.h"
#include "platform/math/quaternion.h"
#include "scene/animation.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/ik.h"
#include "scene/mesh.h"
#include "scene/model.h"
#include "scene/model_load.h"
#include "scene/morph.h"
#include "scene/spring_bones.h"
#include "sound/sound_object.h"
#include "tests/perf/allocation_count.h"

namespace {

constexpr int kKeys = 24;  // one key per motion unit, a one-second sway at 24 units a second
constexpr f32 kUnitsPerFrame = 24.0f / 60.0f;

constexpr u32 kFaceVertices = 2000;
constexpr i32 kMorphSets = 10;

struct Rig {
    AnimSetObject* set = nullptr;
    FrameObject* model = nullptr;
    FrameObject* head = nullptr;
    std::vector<FrameObject*> bones;
    MeshObject* face = nullptr;
    MorphControllerObject* morphs = nullptr;
    SoundObject* voice = nullptr;
};

// A bone posed by a track; swaying bones turn a little about x and z over the motion.
FrameObject* AddBone(Rig& rig, FrameObject* parent, D3DXVECTOR3 offset, f32 sway)
{
    FrameObject* bone;
    CreateFrame(parent, &bone);
    AnimTrackObject* track;
    CreateAnimationTrack(&track, kKeys);
    for (int k = 0; k < kKeys; ++k) {
        AnimKey key = ANIM_KEY_UNUSED;
        key.time = static_cast<f32>(k);
        key.hasPosition = key.hasRotation = key.hasScale = 1;
        key.position = offset;
        f32 phase = 6.2831853f * k / (kKeys - 1) + static_cast<f32>(rig.bones.size());
        D3DXVECTOR3 axis{std::sin(phase), 0.3f, std::cos(phase)};
        D3DXQuaternionRotationAxis(&key.rotation, &axis, sway * std::sin(phase));
        key.scale = {1, 1, 1};
        AddTrackKey(track, key);
    }
    BindTrackToFrame(track, bone);
    PrepareTrackKeys(track);
    AddTrackToSet(rig.set, track);
    ReleaseObject(track);
    rig.bones.push_back(bone);
    return bone;
}

void MakeCapsule(FrameObject* bone, f32 radius, f32 priority)
{
    bone->dynamic = 1;
    bone->collisionRadius = radius;
    bone->collisionPriority = priority;
    bone->collisionDepth = 1;
}

// Hanging along the parent's z axis, as the two-pass solvers expect of chains.
FrameObject* AddChain(Rig& rig, FrameObject* parent, int count, D3DXVECTOR3 offset, i32 mode)
{
    for (int i = 0; i < count; ++i) {
        parent = AddBone(rig, parent, offset, 0.0f);
        parent->chainMode = mode;
        parent->segmentLength = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        parent->springStiffness = 40.0f;
        parent->followFactor = mode == 1 ? 1.5f : 3.0f;
    }
    return parent;
}

Rig BuildDancer()
{
    Rig rig;
    CreateAnimationSet(&rig.set, 96);
    CreateFrame(nullptr, &rig.model);
    FrameObject* hips = AddBone(rig, rig.model, {0, 95, 0}, 0.1f);
    FrameObject* spine = AddBone(rig, hips, {0, 12, 0}, 0.1f);
    FrameObject* chest = AddBone(rig, spine, {0, 15, 0}, 0.1f);
    FrameObject* neck = AddBone(rig, chest, {0, 14, 0}, 0.05f);
    FrameObject* head = AddBone(rig, neck, {0, 8, 0}, 0.1f);
    for (f32 side : {-1.0f, 1.0f}) {
        FrameObject* shoulder = AddBone(rig, chest, {side * 8, 10, 0}, 0.1f);
        FrameObject* arm = AddBone(rig, shoulder, {side * 12, 0, 0}, 0.3f);
        FrameObject* forearm = AddBone(rig, arm, {side * 25, 0, 0}, 0.3f);
        FrameObject* hand = AddBone(rig, forearm, {side * 22, 0, 0}, 0.2f);
        for (int finger = 0; finger < 3; ++finger)
            AddBone(rig, AddBone(rig, hand, {side * 6, 0, finger - 1.0f}, 0.2f), {side * 3, 0, 0}, 0.2f);

        FrameObject* thigh = AddBone(rig, hips, {side * 9, -5, 0}, 0.2f);
        FrameObject* knee = AddBone(rig, thigh, {0, -40, 0}, 0.2f);
        FrameObject* foot = AddBone(rig, knee, {0, -40, 0}, 0.1f);
        AddBone(rig, foot, {0, -5, 8}, 0.0f);
        // The foot keeps to a mark on the floor beside where the motion puts it.
        FrameObject* mark;
        CreateFrame(rig.model, &mark);
        SetFramePosition(mark, g_SceneRoot, side * 9 + 2, 8, 4);
        foot->ikChainLength = 2;
        foot->ikTarget = mark;
        MakeCapsule(thigh, 7, 20);
        MakeCapsule(knee, 5, 20);
    }
    MakeCapsule(chest, 10, 20);
    MakeCapsule(head, 6, 20);

    // Hair from the back of the head down the back, touching it now and then as it sways.
    for (f32 side : {-1.0f, 1.0f}) {
        FrameObject* root = AddBone(rig, head, {side * 3, 2, -8}, 0.0f);
        FrameObject* tip = AddChain(rig, root, 8, {0, -3, -0.6f}, 1);
        for (int i = 0; i < 8; i += 2, tip = tip->parent->parent)
            MakeCapsule(tip, 1.5f, 10);
    }
    for (int strand = 0; strand < 8; ++strand) {
        f32 a = 6.2831853f * strand / 8;
        FrameObject* root = AddBone(rig, hips, {12 * std::sin(a), -2, 12 * std::cos(a)}, 0.0f);
        AddChain(rig, root, 3, {3 * std::sin(a), -7, 3 * std::cos(a)}, 2);
    }
    rig.head = head;
    UpdateFrameWorld(g_SceneRoot);
    ResetBoneDynamics(rig.model);
    return rig;
}

// A voice of constant loudness: the lip sync reads a level without a sound device.
int SteadyVoice(SoundObject*, float* level)
{
    *level = 0.3f;
    return 1;
}

// The face: 2,000 vertices, each moved by one of 10 sets of 200 (three targets, keys over
// 0..40): three on the motion time, the mouth on the voice, two blinks, two eyes on the
// camera, a cycle and a once-through.
void AddFaceMorphs(Rig& rig)
{
    auto* face = MemAllocRecord<MeshObject>();
    InitObjectHeader(face, OBJ_MESH);
    face->vertexSize = sizeof(MeshVertex);
    face->vertexCount = kFaceVertices;
    face->systemVertices = static_cast<u8*>(MemAlloc(kFaceVertices * sizeof(MeshVertex)));
    face->ownerFrame = rig.head;
    rig.face = face;
    CreateMorphController(&rig.morphs);
    rig.voice = MemAllocRecord<SoundObject>();
    InitObjectHeader(rig.voice, OBJ_SOUND);
    SetSpeechLevelSource(SteadyVoice);

    constexpr i32 kPerSet = static_cast<i32>(kFaceVertices) / kMorphSets;
    const i32 modes[kMorphSets] = {0, 0, 0, 1, 2, 2, 5, 6, 3, 4};
    std::vector<MorphVertex> shape(kPerSet);
    std::vector<u32> ids(kPerSet, 0xFFFFFFFF);
    for (i32 s = 0; s < kMorphSets; ++s) {
        MorphSetObject* set;
        CreateMorphSet(&set);
        SetMorphSetMesh(set, face);
        set->mapCount = kPerSet;
        set->vertexMap = static_cast<u16*>(MemAlloc(kPerSet * sizeof(u16)));
        set->vertexIds = static_cast<u32*>(MemAlloc(kPerSet * sizeof(u32)));
        for (i32 i = 0; i < kPerSet; ++i)
            set->vertexMap[i] = static_cast<u16>(s * kPerSet + i);
        for (i32 k = 0; k < 3; ++k) {
            for (i32 i = 0; i < kPerSet; ++i)
                shape[i].position = {static_cast<f32>(i % 20), static_cast<f32>(i / 20 + s * 10), 0.5f * k};
            AddMorphTarget(set, shape.data(), "shape", ids.data(), kPerSet);
        }
        for (i32 t = 0; t <= 40; t += 10)
            AddMorphKey(set, static_cast<f32>(t), (t / 10) % 3);
        set->playMode = modes[s];
        set->poseCount = 1;
        set->poses = static_cast<MorphPose*>(MemAlloc(sizeof(MorphPose)));
        *set->poses = {0.0f, 40.0f, modes[s] == 1 ? 200.0f : modes[s] == 2 ? 1.0f : 30.0f};
        AddMorphSet(rig.morphs, set);
        ReleaseObject(set);
    }
    AttachSoundToMorphSets(rig.morphs, rig.voice);
}

// The rig with its face, in a fresh scene, and the running state of its frames.
struct Run {
    Rig rig;
    ModelObject* model = nullptr;
    f32 time = 0.0f;
    long moved = 0;  // bones the collisions pushed
};

void StartRun(Run& run)
{
    CreateObjectRegistry();
    CreateFixedFrames();
    std::srand(1);  // the blink timers: the same frames at every run
    run.rig = BuildDancer();
    AddFaceMorphs(run.rig);
    run.model = MemAllocRecord<ModelObject>();  // no layers: the sets play by their modes
    g_FrameDelta = 1.0 / 60.0;
}

void EndRun(Run& run)
{
    Rig& rig = run.rig;
    MemFree(run.model);
    ReleaseObject(rig.morphs);
    ReleaseObject(rig.voice);
    ReleaseObject(rig.face);
    SetSpeechLevelSource(nullptr);
    ReleaseObject(rig.set);
    ReleaseObject(rig.model);
    ReleaseFixedFrames();
    DestroyObjectRegistry();
}

// One frame of the rig. parts: 0 pose and world update only, 1 with the inverse
// kinematics, 2 with the springs, 3 with the collisions, 4 with the morphs as well (the
// whole frame).
void StepRun(Run& run, int parts)
{
    Rig& rig = run.rig;
    run.time += kUnitsPerFrame;
    if (run.time > rig.set->length)
        run.time = 0.0f;
    ApplyAnimationSetAt(rig.set, run.time);
    UpdateFrameWorld(g_SceneRoot);
    if (parts >= 1)
        SolveIkSubtree(g_SceneRoot);
    if (parts >= 2)
        UpdateBoneDynamics(rig.model, 1, parts >= 3 ? 1 : 0);
    if (parts >= 4)
        UpdateMorphController(rig.morphs, run.model, run.time);
    for (FrameObject* bone : rig.bones)
        run.moved += bone->solverIndex == 1 ? 1 : 0;
}

void DancerFrame(benchmark::State& state)
{
    const int parts = static_cast<int>(state.range(0));
    Run run;
    StartRun(run);
    const long allocations = g_allocations.load();
    for (auto _ : state) {
        StepRun(run, parts);
        benchmark::DoNotOptimize(run.rig.bones.back()->world);
    }
    state.counters["bones"] = static_cast<double>(run.rig.bones.size());
    state.counters["pushed_per_frame"] = static_cast<double>(run.moved) / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - allocations) / static_cast<double>(state.iterations());
    EndRun(run);
}
BENCHMARK(DancerFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->ArgName("parts")->Unit(benchmark::kMicrosecond);

// The benchmark's scene on the recording device, or nothing when build/Game has no dancer.
struct DemoScene {
    plat::Direct3D* d3d = nullptr;
    ModelObject* dancer = nullptr;
    ModelObject* stage = nullptr;
};

bool StartDemoScene(DemoScene& scene)
{
    if (!plat::SetCurrentDirectory(ALDERVALE_BUILD_DIR "/Game"))
        return false;
    scene.d3d = plat::CreateRecordingDirect3D();
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 48;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.Windowed = 1;
    scene.d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &g_Device);
    CreateObjectRegistry();
    CreateFixedFrames();
    std::srand(1);
    LoadModelFile(StageFileName(true, 0), &scene.stage);
    char dancerPath[64];
    std::snprintf(dancerPath, sizeof dancerPath, "MDT\\Demo\\%s", DancerFileName(0));
    LoadModelFile(dancerPath, &scene.dancer);
    if (scene.dancer && scene.stage)
        HangStageUnderDancer(scene.stage, scene.dancer);
    g_FrameDelta = 1.0 / 30.0;
    return scene.dancer != nullptr;
}

void EndDemoScene(DemoScene& scene)
{
    if (scene.stage) {
        ReturnStageToScene(scene.stage);
        ReleaseObject(scene.stage);
    }
    ReleaseObject(scene.dancer);
    ReleaseFixedFrames();
    DestroyObjectRegistry();
    plat::SafeRelease(g_Device);
    plat::SafeRelease(scene.d3d);
}

// One benchmark frame of the scene; the dance starts over at its end.
void StepDemoScene(DemoScene& scene)
{
    constexpr f32 dt = 1.0f / 30.0f;
    ModelObject* dancer = scene.dancer;
    const MotionEntry& motion = dancer->motions[dancer->currentMotion];
    if (dancer->time + motion.speed * dt >= motion.end)
        dancer->time = motion.start;
    UpdateModel(dancer, dt);
    if (scene.stage)
        UpdateModel(scene.stage, dt);
    UpdateDemoScene(dancer);
}

void DemoDancerFrame(benchmark::State& state)
{
    DemoScene scene;
    if (!StartDemoScene(scene)) {
        state.SkipWithError("no dancer in build/Game");
        EndDemoScene(scene);
        return;
    }
    const long allocations = g_allocations.load();
    for (auto _ : state)
        StepDemoScene(scene);
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - allocations) / static_cast<double>(state.iterations());
    EndDemoScene(scene);
}
BENCHMARK(DemoDancerFrame)->Unit(benchmark::kMicrosecond);

// FNV-1a over bytes.
struct Hash {
    u64 value = 14695981039346656037ull;
    void Mix(const void* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            value = (value ^ static_cast<const u8*>(data)[i]) * 1099511628211ull;
    }
};

void MixSubtree(Hash& hash, const FrameObject* frame)
{
    hash.Mix(&frame->world, sizeof frame->world);
    for (i32 i = 0; i < frame->childCount; ++i)
        MixSubtree(hash, frame->children[i]);
}

// The digest: an FNV-1a hash over the bytes of every bone's world after every frame, the
// last frame's worlds and the face's vertices in full.
int PrintDigest(int frames)
{
    Run run;
    StartRun(run);
    u64 hash = 14695981039346656037ull;
    auto mix = [&hash](const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ static_cast<const u8*>(data)[i]) * 1099511628211ull;
    };
    for (int f = 0; f < frames; ++f) {
        StepRun(run, 4);
        for (FrameObject* bone : run.rig.bones)
            mix(&bone->world, sizeof bone->world);
    }
    mix(run.rig.face->systemVertices, kFaceVertices * sizeof(MeshVertex));
    for (size_t i = 0; i < run.rig.bones.size(); ++i) {
        const D3DXMATRIX& w = run.rig.bones[i]->world;
        std::printf("bone %2zu", i);
        for (int r = 0; r < 4; ++r)
            std::printf("  %.9g %.9g %.9g %.9g", w.m[r][0], w.m[r][1], w.m[r][2], w.m[r][3]);
        std::printf("\n");
    }
    std::printf("frames %d, bones pushed %ld, hash %016llx\n", frames, run.moved,
                static_cast<unsigned long long>(hash));
    EndRun(run);

    DemoScene scene;
    if (StartDemoScene(scene)) {
        Hash demo;
        for (int f = 0; f < frames; ++f) {
            StepDemoScene(scene);
            MixSubtree(demo, g_SceneRoot);
        }
        std::printf("demo dancer: frames %d, hash %016llx\n", frames, static_cast<unsigned long long>(demo.value));
    }
    EndDemoScene(scene);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--digest") == 0)
        return PrintDigest(argc > 2 ? std::max(1, std::atoi(argv[2])) : 600);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
