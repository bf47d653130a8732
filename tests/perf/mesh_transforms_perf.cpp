// The skinning transforms of one frame: SetMeshTransforms for 20 meshes of 60 bones each
// on a 60-bone skeleton (1,220 cache entries per frame). Prints the time per frame in
// microseconds and the allocations made per frame (target: none).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/graphics.h"
#include "core/object.h"
#include "platform/gfx/device.h"
#include "platform/gfx/recording/recording_device.h"
#include "platform/math/matrix.h"
#include "render/transforms.h"
#include "scene/frame.h"
#include "scene/mesh.h"
#include "tests/perf/allocation_count.h"

namespace {

constexpr int kMeshes = 20;
constexpr u32 kBones = 60;

// The test skeleton: root is bone 0's parent, and bones holds every bone in creation order, so
// bones[i] is bone i.
struct Character {
    FrameObject* root = nullptr;
    std::vector<FrameObject*> bones;
    std::vector<MeshObject*> meshes;
};

Character BuildCharacter()
{
    Character c;
    CreateFrame(nullptr, &c.root);
    for (u32 i = 0; i < kBones; ++i) {
        FrameObject* bone;
        // Every sixth bone branches off bone i / 2 and the rest chain onto bone i - 1, so a parent
        // always exists before its child: bone 12 hangs on bone 6, bone 13 on bone 12.
        CreateFrame(i == 0 ? c.root : c.bones[i % 6 == 0 ? i / 2 : i - 1], &bone);
        D3DXMatrixRotationZ(&bone->local, 0.05f * static_cast<f32>(i));
        // Set after the rotation, so each bone keeps its turn and also sits one unit along its
        // parent's y axis.
        bone->local._42 = 1.0f;
        c.bones.push_back(bone);
    }
    // The offsets below are inverted from the bones' world matrices, so those are brought up to
    // date first.
    UpdateFrameWorld(g_SceneRoot);

    MeshVertex vertices[3] = {};
    const u16 indices[3] = {0, 1, 2};
    std::vector<u32> ids(kBones);
    std::vector<D3DXMATRIX> offsets(kBones);
    for (u32 i = 0; i < kBones; ++i) {
        ids[i] = i + 1;
        // Each offset times its own bone's world is the identity.
        D3DXMatrixInverse(&offsets[i], nullptr, &c.bones[i]->world);
    }
    for (int m = 0; m < kMeshes; ++m) {
        MeshObject* mesh;
        CreateMesh(&mesh, MESH_FVF, vertices, 3, indices, 3);
        mesh->ownerFrame = c.root;
        SetMeshBones(mesh, kBones, ids.data(), offsets.data());
        for (u32 i = 0; i < kBones; ++i)
            mesh->boneFrames[i] = c.bones[(i + static_cast<u32>(m)) % kBones];
        c.meshes.push_back(mesh);
    }
    return c;
}

void MeshTransformsPerFrame(benchmark::State& state)
{
    plat::Direct3D* d3d = plat::CreateRecordingDirect3D();
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 48;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.Windowed = 1;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &g_Device);
    CreateObjectRegistry();
    CreateFixedFrames();
    Character character = BuildCharacter();

    long before = g_allocations.load();
    for (auto _ : state) {
        for (MeshObject* mesh : character.meshes)
            SetMeshTransforms(mesh);
        D3DXMATRIX last;
        // One cached entry goes to DoNotOptimize so the loop's work cannot be dropped.
        GetCachedTransform(256 + kBones, &last);
        benchmark::DoNotOptimize(last);
    }
    // Only allocations made inside the timed loop are counted; setup and release fall outside it.
    long allocations = g_allocations.load() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));

    for (MeshObject* mesh : character.meshes)
        ReleaseObject(mesh);
    ReleaseObject(character.root);
    ReleaseFixedFrames();
    DestroyObjectRegistry();
    plat::SafeRelease(g_Device);
    plat::SafeRelease(d3d);
}
BENCHMARK(MeshTransformsPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
