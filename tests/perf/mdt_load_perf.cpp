// Loading a large model: 300 frames, 100,000 skinned vertices in 50 meshes and a motion set
// with a track per frame, written with the project's writer (about 7.5 MB; the vertices
// alone are 6 MB). Prints the parse rate (target: at least 300 MB/s), the milliseconds from
// the file image to a posed, drawable scene on the recording device, and the allocations of
// each, which must not grow with the vertex count.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/graphics.h"
#include "core/object.h"
#include "platform/gfx/device.h"
#include "platform/gfx/recording/recording_device.h"
#include "render/transforms.h"
#include "scene/frame.h"
#include "scene/mdt_reader.h"
#include "scene/model.h"
#include "scene/model_load.h"
#include "tests/perf/allocation_count.h"
#include "tools/mdt/mdt_writer.h"

namespace {

constexpr int kFrames = 300;
constexpr int kMeshes = 50;
constexpr int kVerticesPerMesh = 2000;
constexpr int kKeysPerTrack = 30;

MdtMesh MakeMesh(int index)
{
    MdtMesh mesh;
    mesh.name = "Mesh" + std::to_string(index);
    mesh.id = 1000 + static_cast<u32>(index);
    mesh.vertices.resize(kVerticesPerMesh);
    for (int i = 0; i < kVerticesPerMesh; ++i) {
        MdtVertex& v = mesh.vertices[i];
        f32 a = 0.01f * i;
        v = {};
        v.position = {std::cos(a), 0.001f * i, std::sin(a)};
        v.blend[0] = 1.999f;
        v.normal = {std::cos(a), 0.0f, std::sin(a)};
        v.diffuse = 0xFFFFFFFF;
        v.uv0 = {a, 0.5f};
    }
    for (int i = 0; i + 2 < kVerticesPerMesh; ++i)
        mesh.indices.insert(mesh.indices.end(),
                            {static_cast<u16>(i), static_cast<u16>(i + 1), static_cast<u16>(i + 2)});
    mesh.vertexIds.resize(kVerticesPerMesh);
    for (int i = 0; i < kVerticesPerMesh; ++i)
        mesh.vertexIds[i] = static_cast<u32>(i);
    mesh.textures = {"skin.bmp", "", "toon.bmp"};
    mesh.bones = {{static_cast<u32>(2 + index), {}}};
    return mesh;
}

// Frames in chains of ten under the root; the first 50 carry one mesh each.
MdtFile MakeLargeModel()
{
    MdtFile file;
    file.root.id = 1;
    file.root.name = "Root";
    MdtFrame* chain = nullptr;
    for (int i = 0; i < kFrames - 1; ++i) {
        MdtFrame frame;
        frame.id = 2 + static_cast<u32>(i);
        frame.name = "Bone" + std::to_string(i);
        frame.local._42 = 1.0f;
        if (i < kMeshes)
            frame.meshes = {MakeMesh(i)};
        if (i % 10 == 0)
            chain = &file.root.children.emplace_back(std::move(frame));
        else
            chain = &chain->children.emplace_back(std::move(frame));
    }
    file.motion.name = "Motion";
    file.motion.length = kKeysPerTrack - 1;
    for (int i = 0; i < kFrames; ++i) {
        MdtTrack track{"Bone" + std::to_string(i), 1 + static_cast<u32>(i), {}};
        for (int k = 0; k < kKeysPerTrack; ++k) {
            AnimKey key = ANIM_KEY_UNUSED;
            key.time = static_cast<f32>(k);
            key.hasPosition = key.hasScale = key.hasRotation = 1;
            key.position = {0.0f, 1.0f, 0.0f};
            key.rotation = {0.0f, std::sin(0.05f * k), 0.0f, std::cos(0.05f * k)};
            track.keys.push_back(key);
        }
        file.motion.tracks.push_back(std::move(track));
    }
    file.trailer.motions = {{"Dance", 0.0f, kKeysPerTrack - 1.0f, 30.0f}};
    return file;
}

long Allocations() { return g_allocations.load(); }

std::vector<u8> LargeModelBytes(benchmark::State& state)
{
    std::vector<u8> bytes;
    if (!WriteMdtFile(MakeLargeModel(), &bytes))
        state.SkipWithError("the writer refused the model");
    return bytes;
}

void ParseLargeModel(benchmark::State& state)
{
    std::vector<u8> bytes = LargeModelBytes(state);
    MdtFile file;
    long allocations = 0;
    for (auto _ : state) {
        long before = Allocations();
        bool ok = ReadMdtFile(bytes.data(), bytes.size(), &file);
        allocations += Allocations() - before;
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        file = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["allocs_per_parse"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}
BENCHMARK(ParseLargeModel)->Unit(benchmark::kMillisecond);

// From the file image to a posed model whose meshes are ready to draw, on the recording
// device: read, frames, meshes with their buffers, tracks, the first pose.
void LoadLargeModelScene(benchmark::State& state)
{
    std::vector<u8> bytes = LargeModelBytes(state);
    plat::Direct3D* d3d = plat::CreateRecordingDirect3D();
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 48;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.Windowed = 1;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &g_Device);
    CreateObjectRegistry();
    CreateFixedFrames();

    long allocations = 0;
    for (auto _ : state) {
        long before = Allocations();
        ModelObject* model = ParseModelImage(bytes.data(), static_cast<u32>(bytes.size()), "");
        allocations += Allocations() - before;
        if (!model) {
            state.SkipWithError("the model did not load");
            break;
        }
        state.PauseTiming();
        ReleaseModel(model);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["allocs_per_load"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));

    ReleaseFixedFrames();
    DestroyObjectRegistry();
    plat::SafeRelease(g_Device);
    plat::SafeRelease(d3d);
}
BENCHMARK(LoadLargeModelScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
