// The scene drawing under load at 800 x 600 (or the size given: toon_scene_perf [width
// height [samples]], samples multisampling the back buffer) on an offscreen GL context:
// 30 toon-shaded meshes of 5,000 triangles skinned on 60 bones each, with outlines, drawn
// every frame by DrawScene through EF01. Prints frames per second and the engine's CPU time per frame
// outside the GL driver (target under 1 ms): a second run hooks libepoxy's dispatch
// pointers, leaves the draws out (so llvmpipe's threads do not compete for the
// processor) and takes the time spent inside GL calls away from the frame's. Then the
// effects (back highlight, self shadow, glow, soft filter, depth of field, screen filters),
// each alone and all together, with their cost over toon shading alone
// (target: all together at most 2.5 x its frame time).
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/graphics.h"
#include "core/object.h"
#include "core/settings.h"
#include "platform/fx/effect.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "render/effects.h"
#include "render/frame_ops.h"
#include "render/render_targets.h"
#include "render/transforms.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/light.h"
#include "scene/material.h"
#include "scene/mesh_list.h"
#include "shading/draw_lists.h"
#include "shading/glow.h"
#include "shading/screen_filters.h"
#include "shading/shading_params.h"
#include "shading/soft_filter.h"
#include "tests/perf/gl_floor.h"
#include "tests/perf/gl_hooks.h"
#include "tests/platform/gfx/recording_fixture.h"
#include "tests/shading/mesh_hanging.h"
#include "tests/shading/source_effect.h"
#include "tests/shading/sphere_mesh.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace glhooks;

u32 WIDTH = 800, HEIGHT = 600;  // or as given on the command line
u32 SAMPLES = 0;                // multisampling of the back buffer (and of the floor's frame)
constexpr int MESHES = 30;
constexpr int BONES = 60;
constexpr int RINGS = 50, SEGMENTS = 50;  // 5,000 triangles

struct Scene {
    std::vector<std::vector<FrameObject*>> bones;
    glfloor::Scene floor;  // the same meshes for the plain-GL floor
};

MeshObject* MakeSkinnedMesh(FrameObject* model, std::vector<FrameObject*>& bones, glfloor::Scene* floor)
{
    SphereData s = MakeSphere({0, 0, 0}, 3.0f, RINGS, SEGMENTS, [](int) { return 0u; });
    // Each ring shared between two neighbouring bones of 60 stacked bottom to top.
    for (size_t i = 0; i < s.vertices.size(); ++i) {
        const f32 t = static_cast<f32>(i / (SEGMENTS + 1)) / RINGS * (BONES - 1);
        const u32 first = static_cast<u32>(t);
        const f32 w = 1.0f - (t - static_cast<f32>(first));
        s.vertices[i].blend[0] = static_cast<f32>(first + 1) + 0.999f * w;
        s.vertices[i].blend[1] = static_cast<f32>(first + 2 > BONES ? BONES : first + 2) + 0.999f * (1 - w);
    }
    static_assert(sizeof(MeshVertex) == sizeof(MdtVertex));
    glfloor::Mesh& copy = floor->meshes.emplace_back();
    copy.vertices.resize(s.vertices.size());
    std::memcpy(copy.vertices.data(), s.vertices.data(), s.vertices.size() * sizeof(MdtVertex));
    copy.indices = s.indices;
    copy.diffuse = {0.9f, 0.8f, 0.7f, 1.0f};
    copy.flags = MESH_FLAG_OUTLINE_BIAS | MESH_FLAG_SHADOW;
    MeshObject* mesh = nullptr;
    CreateMesh(&mesh, MESH_FVF, s.vertices.data(), static_cast<u32>(s.vertices.size()), s.indices.data(),
               static_cast<u32>(s.indices.size()));
    GiveMaterial(mesh, {0.9f, 0.8f, 0.7f, 1.0f});
    mesh->material->d3dMaterial.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
    mesh->material->d3dMaterial.Power = 4.0f;
    mesh->flags = MESH_FLAG_OUTLINE_BIAS | MESH_FLAG_SHADOW;
    mesh->lineWidth = 1.0f;
    std::vector<u32> ids(BONES);
    std::vector<D3DXMATRIX> offsets(BONES);
    for (int b = 0; b < BONES; ++b) {
        FrameObject* bone = nullptr;
        CreateFrame(model, &bone);
        bones.push_back(bone);
        ids[b] = static_cast<u32>(b + 1);
        D3DXMatrixIdentity(&offsets[b]);
    }
    SetMeshBones(mesh, BONES, ids.data(), offsets.data());
    for (int b = 0; b < BONES; ++b)
        mesh->boneFrames[b] = bones[b];
    HangMesh(model, mesh);
    return mesh;
}

void PoseBones(Scene& scene, int frame)
{
    for (size_t m = 0; m < scene.bones.size(); ++m)
        for (size_t b = 0; b < scene.bones[m].size(); ++b) {
            D3DXMATRIX turn;
            D3DXMatrixRotationY(&turn, 0.01f * static_cast<f32>(frame + b + m));
            SetFrameLocalMatrix(scene.bones[m][b], &turn);
        }
    UpdateFrameWorld(g_SceneRoot);
}

// One frame as the story frame draws its 3D part; returns the seconds spent in DrawScene
// and ResetDrawLists (with the GL calls they make; the clear is outside) and, in *glInside,
// those of them spent inside hooked GL calls.
double DrawFrame(plat::Device* d, double* glInside = nullptr)
{
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF404040, 1.0f, 0);
    BeginSceneOnce();
    d->SetRenderState(D3DRS_ZENABLE, 1);
    const double glBefore = g_glSeconds;
    const auto start = Clock::now();
    DrawScene(g_SceneRoot, 1);
    ResetDrawLists(g_SceneRoot);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (glInside)
        *glInside += g_glSeconds - glBefore;
    EndSceneOnce();
    return seconds;
}

// The post-processing of a frame in the benchmark's order (the screen filters, which only
// the story frame runs, before the soft filter).
struct EffectMode {
    const char* name;
    bool highlight, selfShadow, glow, softFilter, depthOfField, screenFilters;
};
constexpr EffectMode EFFECT_MODES[] = {
    {"toon shading alone", false, false, false, false, false, false},
    {"back highlight", true, false, false, false, false, false},
    {"self shadow", false, true, false, false, false, false},
    {"glow", false, false, true, false, false, false},
    {"soft filter", false, false, false, true, false, false},
    {"depth of field", false, false, false, false, true, false},
    {"screen filters (all six)", false, false, false, false, false, true},
    {"benchmark chain (no filters)", true, true, true, true, true, false},
    {"all together", true, true, true, true, true, true},
};
i32 g_ShadowMapMade = 0;

// With parts, the GL work of each part is finished and timed on its own (the scene with
// the shadow map and the glow's capture, the glow's post-process, each filter).
void DrawEffectsFrame(plat::Device* d, const EffectMode& mode, glfloor::Parts* parts = nullptr)
{
    double since = glfloor::ProcessCpuSeconds();
    auto part = [&](double glfloor::Parts::*slot) {
        if (!parts)
            return;
        glFinish();
        const double now = glfloor::ProcessCpuSeconds();
        parts->*slot += now - since;
        since = now;
    };
    g_HdrOn = mode.glow ? 1 : 0;
    g_SystemBlock.backHighlightOn = mode.highlight ? 1 : 0;
    g_SelfShadowOn = mode.selfShadow ? g_ShadowMapMade : 0;
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF404040, 1.0f, 0);
    part(&glfloor::Parts::clear);
    BeginSceneOnce();
    d->SetRenderState(D3DRS_ZENABLE, 1);
    DrawScene(g_SceneRoot, 1);
    part(&glfloor::Parts::scene);
    RenderHdrPostProcess();
    EndSceneOnce();
    part(&glfloor::Parts::glow);
    if (mode.screenFilters)
        ApplyScreenFilters();
    part(&glfloor::Parts::screenFilters);
    if (mode.softFilter)
        ApplySoftFilter(0, 0, WIDTH, HEIGHT, SOFT_FILTER_BLEND);
    part(&glfloor::Parts::softFilter);
    if (mode.depthOfField) {
        RenderDepthOfField(0);
        ApplySoftFilter(0, 0, WIDTH, HEIGHT, SOFT_FILTER_BLUR);
        RenderDepthOfField(1);
    }
    ResetDrawLists(g_SceneRoot);
    EndSceneOnce();
    part(&glfloor::Parts::depthOfField);
}

// TOON_PROFILE=n: only mode n's frames are drawn, ours and then the floor's, each group
// inside a function of its own for a profiler to count (valgrind --tool=callgrind
// --toggle-collect='*ProfiledFrames*', LP_NUM_THREADS=0 so that llvmpipe draws on this
// thread); TOON_PROFILE_FRAMES frames each (3).
int g_ProfiledMode = -1, g_ProfiledFrames = 3;

template <class Draw>
[[gnu::noinline]] void OurProfiledFrames(Draw draw)
{
    for (int f = 0; f < g_ProfiledFrames; ++f)
        draw();
}

[[gnu::noinline]] void FloorProfiledFrames(glfloor::Floor* floor, const glfloor::Effects& effects)
{
    for (int f = 0; f < g_ProfiledFrames; ++f)
        glfloor::DrawFrame(floor, effects);
}

void PrintParts(const char* who, const glfloor::Parts& p, int frames)
{
    const double k = 1e3 / frames;
    std::printf(
        "    %-6s clear %6.2f  scene+shadow %6.2f  glow %6.2f  filters %6.2f  soft %6.2f  dof %6.2f  total %6.2f\n",
        who, p.clear * k, (p.scene + p.shadowMap + p.highlight) * k, p.glow * k, p.screenFilters * k, p.softFilter * k,
        p.depthOfField * k, p.total() * k);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        WIDTH = static_cast<u32>(std::clamp(std::atoi(argv[1]), 320, 4096));
        HEIGHT = static_cast<u32>(std::clamp(std::atoi(argv[2]), 240, 4096));
    }
    if (argc > 3)
        SAMPLES = static_cast<u32>(std::clamp(std::atoi(argv[3]), 0, 8));
    plat::Direct3D* d3d = plat::CreateGlDirect3D();
    if (!d3d) {
        std::fprintf(stderr, "no GL context\n");
        return 1;
    }
    D3DPRESENT_PARAMETERS p = plat::TestPresentParameters(WIDTH, HEIGHT);
    p.MultiSampleType = SAMPLES > 1 ? SAMPLES : 0;
    plat::Device* d = nullptr;
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &d))) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    g_Device = d;
    CreateObjectRegistry();
    CreateFixedFrames();
    ClearLightTable();
    struct {
        plat::Effect** effect;
        const char* file;
    } const effects[] = {{&g_ToonEffect, "EF01.ef"}, {&g_ToonHighlightEffect, "EF02.ef"}, {&g_ShadowEffect, "EF03.ef"}};
    for (const auto& e : effects) {
        *e.effect = LoadSourceEffect(d, e.file);
        if (!*e.effect) {
            std::fprintf(stderr, "%s does not compile\n", e.file);
            return 1;
        }
    }
    d->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_WhiteTexture);
    g_OutlineOn = 1;
    g_FieldOfView = 0.5f;

    SetFramePosition(g_CameraFrame, g_SceneRoot, 0, 0, -60);
    const D3DXVECTOR3 eye(0, 0, -60), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.5f, static_cast<f32>(WIDTH) / HEIGHT, 1.0f, 200.0f);
    SetCachedTransform(D3DTS_VIEW, &view);
    SetCachedTransform(D3DTS_PROJECTION, &projection);

    std::vector<LightObject*> lights;
    for (D3DXVECTOR3 direction : {D3DXVECTOR3(1, -1, 1), D3DXVECTOR3(-1, 0, 1)}) {
        LightObject* light = nullptr;
        CreateLight(&light);
        D3DLIGHT9 data{};
        data.Type = D3DLIGHT_DIRECTIONAL;
        data.Diffuse = {0.7f, 0.7f, 0.7f, 1};
        data.Specular = {0.5f, 0.5f, 0.5f, 1};
        data.Direction = direction;
        SetLightData(light, &data);
        lights.push_back(light);
    }
    // The key light hangs on the light frame 150 units away, so that the shadow light's
    // view takes in the whole scene.
    lights[0]->shadowValue = 1;
    SetFrameLight(g_LightFrame, lights[0]);
    D3DXVECTOR3 key;
    D3DXVec3Normalize(&key, &lights[0]->d3dLight.Direction);
    SetFramePosition(g_LightFrame, g_SceneRoot, key * -150.0f);
    SetFrameOrientation(g_LightFrame, g_SceneRoot, key, {0, 1, 0});

    Scene scene;
    for (int m = 0; m < MESHES; ++m) {
        FrameObject* model = nullptr;
        CreateFrame(nullptr, &model);
        SetFramePosition(model, g_SceneRoot, static_cast<f32>(m % 6) * 8.0f - 20.0f,
                         static_cast<f32>(m / 6) * 8.0f - 16.0f, 0.0f);
        scene.bones.emplace_back();
        MeshObject* mesh = MakeSkinnedMesh(model, scene.bones.back(), &scene.floor);
        // A third of the meshes glow and a third are the depth of field's focus.
        mesh->flags |= m % 3 == 1 ? MESH_FLAG_BRIGHT : m % 3 == 2 ? MESH_FLAG_DOF_MASK : 0u;
        glfloor::Mesh& copy = scene.floor.meshes.back();
        copy.flags = mesh->flags;
        // The floor's bones stay at the model's place: the same coverage, not the twist.
        D3DXMATRIX place;
        D3DXMatrixTranslation(&place, static_cast<f32>(m % 6) * 8.0f - 20.0f, static_cast<f32>(m / 6) * 8.0f - 16.0f,
                              0);
        copy.palette.assign(BONES + 1, place);
    }

    plat::Surface* backBuffer = nullptr;
    plat::Surface* sysmem = nullptr;
    d->GetRenderTarget(0, &backBuffer);
    d->CreateOffscreenPlainSurface(WIDTH, HEIGHT, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &sysmem);
    // Each frame ends read back, as a window's present would wait for it; a multisampled
    // frame is resolved first, as the device reads back only single-sample targets.
    plat::Surface* resolved = nullptr;
    if (SAMPLES > 1)
        d->CreateRenderTarget(WIDTH, HEIGHT, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &resolved);
    auto finish = [&] {
        if (resolved)
            d->StretchRect(backBuffer, nullptr, resolved, nullptr, D3DTEXF_NONE);
        d->GetRenderTargetData(resolved ? resolved : backBuffer, sysmem);
    };

    PoseBones(scene, 0);
    DrawFrame(d);  // warm up: programs, uploads
    finish();

    // TOON_QUICK=1: a short run for trying a change, with fewer and shorter rounds.
    const bool quick = std::getenv("TOON_QUICK") != nullptr;
    const int FRAMES = quick ? 10 : 60;
    if (const char* profiled = std::getenv("TOON_PROFILE")) {
        g_ProfiledMode = std::clamp(std::atoi(profiled), 0, static_cast<int>(std::size(EFFECT_MODES)) - 1);
        if (const char* frames = std::getenv("TOON_PROFILE_FRAMES"))
            g_ProfiledFrames = std::max(1, std::atoi(frames));
    }
    const bool profile = g_ProfiledMode >= 0;
    // Frame rate as drawn.
    const auto start = Clock::now();
    for (int f = 0; f < (profile ? 0 : FRAMES); ++f) {
        PoseBones(scene, f);
        DrawFrame(d);
        finish();
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();

    // Engine time: the GL hooked, the draws left out; the time inside GL calls made during
    // DrawScene is taken away from DrawScene's.
    InstallHooks();
    double drawing = 0, glInside = 0;
    for (int f = 0; f < (profile ? 0 : FRAMES); ++f) {
        PoseBones(scene, f);
        g_skipDraws = true;
        drawing += DrawFrame(d, &glInside);
        g_skipDraws = false;
        finish();
    }
    RemoveHooks();

    std::printf("toon scene: %d skinned meshes (%d bones, %d triangles each) with outlines, %u x %u, %u samples\n",
                MESHES, BONES, RINGS * SEGMENTS * 2, WIDTH, HEIGHT, SAMPLES);
    std::printf("  frames per second                 %8.2f\n", FRAMES / wall);
    std::printf("  engine CPU per frame (ms)         %8.3f   (target < 1; GL driver time excluded)\n",
                (drawing / FRAMES - glInside / FRAMES) * 1e3);
    std::printf("  GL driver time in the draw (ms)   %8.3f\n", glInside / FRAMES * 1e3);

    // The screen effects: every target made as the settings with all effects on make them.
    g_PresentParams = p;
    g_SystemBlock.hdrOn = g_SystemBlock.softFilterOn = g_SystemBlock.depthOfFieldOn = 1;
    g_SystemBlock.selfShadow = 1;
    g_SelfShadowOn = 1;
    g_PostEffect = LoadSourceEffect(d, "EF04.ef");
    g_FilterEffect = LoadSourceEffect(d, "EF05.ef");
    if (!g_PostEffect || !g_FilterEffect) {
        std::fprintf(stderr, "EF04.ef or EF05.ef does not compile\n");
        return 1;
    }
    CreateRenderTargets();
    g_ShadowMapMade = g_SelfShadowOn;
    g_GameState.screenFilterMask = SCREEN_FILTER_CHROMA | SCREEN_FILTER_OPPOSITE | SCREEN_FILTER_BLUR |
                                   SCREEN_FILTER_BRIGHT | SCREEN_FILTER_GAMMA | SCREEN_FILTER_COLOR;
    g_GameState.brightFilterLevel = g_GameState.brightOverlayLevel = g_GameState.gammaFilterLevel = 20;
    g_GameState.blurPercentX = g_GameState.blurPercentY = 10;
    g_GameState.colorFilterColor = 0x40FF8000;
    // Modes take turns in short rounds and each keeps its best round, so that the load of
    // a shared machine does not fall on one mode alone.
    constexpr int MODES = std::size(EFFECT_MODES);
    const int ROUNDS = quick ? 2 : 4, ROUND_FRAMES = quick ? 5 : 15;
    double best[MODES], bestCpu[MODES];
    for (int m = 0; m < MODES; ++m) {
        if (!profile || m == g_ProfiledMode) {
            DrawEffectsFrame(d, EFFECT_MODES[m]);  // warm up
            finish();
        }
        best[m] = bestCpu[m] = 1e9;
    }
    if (profile)
        OurProfiledFrames([&] {
            DrawEffectsFrame(d, EFFECT_MODES[g_ProfiledMode]);
            finish();
        });
    // Every effect on, each part finished on its own.
    glfloor::Parts ourParts;
    const int PART_FRAMES = profile ? 0 : quick ? 3 : 10;
    for (int f = 0; f < PART_FRAMES; ++f) {
        DrawEffectsFrame(d, EFFECT_MODES[MODES - 1], &ourParts);
        const double start = glfloor::ProcessCpuSeconds();
        finish();
        ourParts.readBack += glfloor::ProcessCpuSeconds() - start;
    }
    // TOON_PICTURE=prefix: each mode's frame, to look at and to compare between builds
    // (prefix-<mode>.ppm, the bones at rest).
    if (const char* prefix = std::getenv("TOON_PICTURE")) {
        PoseBones(scene, 0);
        for (int m = 0; m < MODES; ++m) {
            DrawEffectsFrame(d, EFFECT_MODES[m]);
            finish();
            D3DLOCKED_RECT locked{};
            if (FAILED(sysmem->LockRect(&locked, nullptr, 0)))
                continue;
            const std::string path = std::string(prefix) + "-" + std::to_string(m) + ".ppm";
            if (FILE* out = std::fopen(path.c_str(), "wb")) {
                std::fprintf(out, "P6 %u %u 255\n", WIDTH, HEIGHT);
                for (u32 y = 0; y < HEIGHT; ++y) {
                    const u8* row = static_cast<const u8*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
                    for (u32 x = 0; x < WIDTH; ++x)
                        std::fputc(row[4 * x + 2], out), std::fputc(row[4 * x + 1], out), std::fputc(row[4 * x], out);
                }
                std::fclose(out);
            }
            sysmem->UnlockRect();
        }
    }
    // TOON_TRACE=n: the GL calls of one frame of mode n on stderr, with the calls counted.
    if (const char* traced = std::getenv("TOON_TRACE")) {
        const int m = std::clamp(std::atoi(traced), 0, MODES - 1);
        InstallHooks();
        ResetCounts();
        g_counting = g_trace = true;
        glfloor::Parts tracedParts;
        DrawEffectsFrame(d, EFFECT_MODES[m], std::getenv("TOON_TRACE_PARTS") ? &tracedParts : nullptr);
        finish();
        g_counting = g_trace = false;
        RemoveHooks();
        std::printf("  %s:\n", EFFECT_MODES[m].name);
        PrintCounts(1, "    ");
    }
    for (int round = 0; round < (profile ? 0 : ROUNDS); ++round)
        for (int m = 0; m < MODES; ++m) {
            const auto begin = Clock::now();
            const double cpuBegin = glfloor::ProcessCpuSeconds();
            for (int f = 0; f < ROUND_FRAMES; ++f) {
                PoseBones(scene, f);
                DrawEffectsFrame(d, EFFECT_MODES[m]);
                finish();
            }
            best[m] =
                std::min(best[m], std::chrono::duration<double>(Clock::now() - begin).count() / ROUND_FRAMES * 1e3);
            bestCpu[m] = std::min(bestCpu[m], (glfloor::ProcessCpuSeconds() - cpuBegin) / ROUND_FRAMES * 1e3);
        }
    std::printf("  screen effects (the glow from 10 bright meshes, depth of field masked to 10):\n");
    for (int m = 0; m < MODES; ++m)
        std::printf("  %-26s %8.2f fps  %8.2f ms  cost %+7.2f ms  (%.2f x)\n", EFFECT_MODES[m].name, 1e3 / best[m],
                    best[m], best[m] - best[0], best[m] / best[0]);
    std::printf("  target: all together at most 2.5 x toon shading alone\n");
    ReleaseRenderTargets();
    plat::SafeRelease(g_PostEffect);
    plat::SafeRelease(g_FilterEffect);
    g_HdrOn = 0;

    plat::SafeRelease(sysmem);
    plat::SafeRelease(resolved);
    plat::SafeRelease(backBuffer);
    ResetDrawLists(nullptr);
    FreeDrawLists();
    for (LightObject* light : lights)
        ReleaseObject(light);
    ReleaseFixedFrames();
    DestroyObjectRegistry();
    plat::SafeRelease(g_ToonEffect);
    plat::SafeRelease(g_ToonHighlightEffect);
    plat::SafeRelease(g_ShadowEffect);
    plat::SafeRelease(g_WhiteTexture);
    g_Device = nullptr;
    plat::SafeRelease(d);
    plat::SafeRelease(d3d);

    // The same meshes, targets and passes in plain GL, in the same run.
    scene.floor.view = view;
    scene.floor.projection = projection;
    scene.floor.eye = eye;
    scene.floor.lightDirection = key;
    {
        const D3DXVECTOR3 from = key * -150.0f, centre(0, 0, 0), upY(0, 1, 0);
        D3DXMATRIX lightView, lightProjection;
        D3DXMatrixLookAtLH(&lightView, &from, &centre, &upY);
        D3DXMatrixPerspectiveFovLH(&lightProjection, 0.5f, 1.0f, 50.0f, 300.0f);
        D3DXMatrixMultiply(&scene.floor.lightViewProjection, &lightView, &lightProjection);
    }
    if (glfloor::Floor* floor =
            glfloor::CreateFloor(WIDTH, HEIGHT, ALDERVALE_SOURCE_DIR "/data/Ef", scene.floor, SAMPLES)) {
        if (profile) {
            glfloor::DrawFrame(floor, glfloor::MODES[g_ProfiledMode].effects);  // warm up
            FloorProfiledFrames(floor, glfloor::MODES[g_ProfiledMode].effects);
            glfloor::DestroyFloor(floor);
            return 0;
        }
        double floorBest[glfloor::MODE_COUNT], floorCpu[glfloor::MODE_COUNT];
        glfloor::TimeModes(floor, ROUNDS, ROUND_FRAMES, floorBest, floorCpu);
        glfloor::Parts floorParts;
        for (int f = 0; f < PART_FRAMES; ++f)
            glfloor::DrawFrame(floor, glfloor::MODES[glfloor::MODE_COUNT - 1].effects, &floorParts);
        std::printf("  every effect, each part finished on its own (processor ms, all threads):\n");
        PrintParts("ours", ourParts, PART_FRAMES);
        PrintParts("floor", floorParts, PART_FRAMES);
        glfloor::DestroyFloor(floor);
        std::printf("  against the plain-GL floor (gl_floor.cpp), same meshes, targets and passes:\n");
        glfloor::PrintRatios(best, floorBest, bestCpu, floorCpu);
    }
    return 0;
}
