// The graphics device under load at 800 x 600 on an offscreen GL context: frames of 10,000
// sprites drawn as the sprite code draws them, and frames of 1,000 skinned meshes of about
// 3,000 triangles drawn through EF01 as the toon shading does. Prints frames per second,
// the CPU time the device spends per draw call (its own, the GL driver's time taken out,
// target under 2 us), the GL calls per draw, and GL state calls that set what was already
// set (target: none). GL calls are counted by hooking libepoxy's dispatch pointers.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/fx/effect.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "tests/platform/gfx/recording_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// ---- GL call hooks ----

struct GlStats {
    long calls = 0, stateCalls = 0, redundant = 0;
    double seconds = 0;  // inside the GL
    std::map<std::string, long> redundantByName;
};
GlStats g_gl;
// While measuring the device's own time the draws themselves are left out, so that the
// software rasteriser's threads do not compete with it for the processor.
bool g_skipDraws = false;
GLuint g_activeUnit = 0;
// The last arguments of each state setter, by what it sets.
std::map<std::pair<std::string, u64>, std::vector<u64>> g_last;

template <class T>
u64 Bits(T v)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<std::uintptr_t>(v);
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<u64>(v * 1048576.0);
    else
        return static_cast<u64>(v);
}

// Hooked functions that set GL state: a call that repeats what the same setter last set
// (for the same target, unit, attribute or capability) is redundant.
enum Kind {
    OTHER,
    STATE,
    STATE_KEYED,
    STATE_UNIT,
    STATE_ATTRIBUTE
};
GLuint g_arrayBuffer = 0;
std::vector<void (*)()> g_uninstall;

template <auto* Slot, class F>
struct Hook;

template <auto* Slot, class R, class... A>
struct Hook<Slot, R (*)(A...)> {
    static inline R (*real)(A...) = nullptr;
    static inline const char* name = "";
    static inline Kind kind = OTHER;
    static bool Same(const void* other) { return static_cast<const void*>(Slot) == other; }

    // The whole hook counts as GL time: its bookkeeping is not the device's.
    static R Call(A... a)
    {
        const auto start = Clock::now();
        ++g_gl.calls;
        if (kind != OTHER) {
            ++g_gl.stateCalls;
            std::vector<u64> args{Bits(a)...};
            u64 key = 0;
            if (kind == STATE_KEYED || kind == STATE_ATTRIBUTE)
                key = args[0];
            if (kind == STATE_UNIT)
                key = g_activeUnit;
            if (kind == STATE_ATTRIBUTE)
                args.push_back(g_arrayBuffer);  // a pointer into another buffer is a change
            if (Same(&epoxy_glBindBuffer) && args[0] == GL_ARRAY_BUFFER)
                g_arrayBuffer = static_cast<GLuint>(args[1]);
            std::string setter = name;
            // Enabling and disabling set one state.
            if (Same(&epoxy_glEnable) || Same(&epoxy_glDisable)) {
                setter = "glEnable/glDisable";
                args.push_back(Same(&epoxy_glEnable));
            }
            auto [it, fresh] = g_last.try_emplace({setter, key}, args);
            if (!fresh && it->second == args) {
                ++g_gl.redundant;
                ++g_gl.redundantByName[setter];
            }
            it->second = args;
        }
        if constexpr (std::is_void_v<R>) {
            if (!(g_skipDraws && (Same(&epoxy_glDrawArrays) || Same(&epoxy_glDrawElementsBaseVertex))))
                real(a...);
            g_gl.seconds += std::chrono::duration<double>(Clock::now() - start).count();
        } else {
            R r = real(a...);
            g_gl.seconds += std::chrono::duration<double>(Clock::now() - start).count();
            return r;
        }
    }
    static void Install(const char* n, Kind k)
    {
        name = n;
        kind = k;
        real = *Slot;
        *Slot = &Call;
        g_uninstall.push_back([] { *Slot = real; });
    }
};

void ActiveTexture(GLenum unit);
void (*g_realActiveTexture)(GLenum) = nullptr;

#define HOOK(fn, kind) Hook<&epoxy_##fn, decltype(epoxy_##fn)>::Install(#fn, kind)

// Only functions the warm-up frame has called: libepoxy resolves a pointer at its first
// call, which a hook installed before would get in the way of.
void InstallHooks()
{
    HOOK(glBindFramebuffer, STATE_KEYED);
    HOOK(glViewport, STATE);
    HOOK(glDepthRange, STATE);
    HOOK(glScissor, STATE);
    HOOK(glEnable, STATE_KEYED);
    HOOK(glDisable, STATE_KEYED);
    HOOK(glBlendFuncSeparate, STATE);
    HOOK(glBlendEquationSeparate, STATE);
    HOOK(glColorMask, STATE);
    HOOK(glDepthFunc, STATE);
    HOOK(glDepthMask, STATE);
    HOOK(glCullFace, STATE);
    HOOK(glPolygonMode, STATE);
    HOOK(glUseProgram, STATE);
    HOOK(glBindTexture, STATE_UNIT);
    HOOK(glBindSampler, STATE_KEYED);
    HOOK(glBindBuffer, STATE_KEYED);
    HOOK(glBindBufferRange, STATE_KEYED);
    HOOK(glVertexAttribPointer, STATE_ATTRIBUTE);
    HOOK(glEnableVertexAttribArray, STATE_KEYED);
    HOOK(glDisableVertexAttribArray, STATE_KEYED);
    HOOK(glUniform4f, OTHER);
    HOOK(glUniformMatrix4fv, OTHER);
    HOOK(glBufferData, OTHER);
    HOOK(glTexSubImage2D, OTHER);
    HOOK(glDrawArrays, OTHER);
    HOOK(glDrawElementsBaseVertex, OTHER);
    HOOK(glClear, OTHER);
    HOOK(glFlush, OTHER);
    // The active unit keys texture bindings.
    g_realActiveTexture = epoxy_glActiveTexture;
    epoxy_glActiveTexture = &ActiveTexture;
    g_uninstall.push_back([] { epoxy_glActiveTexture = g_realActiveTexture; });
}

void RemoveHooks()
{
    for (auto undo : g_uninstall)
        undo();
    g_uninstall.clear();
}

void ActiveTexture(GLenum unit)
{
    const auto start = Clock::now();
    ++g_gl.calls;
    ++g_gl.stateCalls;
    if (unit - GL_TEXTURE0 == g_activeUnit) {
        ++g_gl.redundant;
        ++g_gl.redundantByName["glActiveTexture"];
    }
    g_activeUnit = unit - GL_TEXTURE0;
    g_realActiveTexture(unit);
    g_gl.seconds += std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- The scene ----

constexpr u32 WIDTH = 800, HEIGHT = 600;
constexpr int SPRITES = 10000;
constexpr int MESHES = 1000;
constexpr int GRID = 40;  // 40 x 40 vertices: 3,042 triangles

struct SpriteVertex {
    f32 x, y, z, rhw;
    D3DCOLOR colour;
    f32 u, v;
};

struct MeshVertex {
    f32 position[3];
    f32 blend[4];
    f32 normal[3];
    D3DCOLOR colour;
    f32 uv[2];
    f32 uv2[2];
};
static_assert(sizeof(MeshVertex) == 60);

struct Mesh {
    plat::VertexBuffer* vertices = nullptr;
    plat::IndexBuffer* indices = nullptr;
    u32 vertexCount = 0, indexCount = 0;
};

plat::Texture* MakeTexture(plat::Device* device, u32 seed)
{
    plat::Texture* t = nullptr;
    device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t);
    D3DLOCKED_RECT locked;
    t->LockRect(0, &locked, nullptr, 0);
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 16; ++x)
            static_cast<u32*>(locked.pBits)[y * locked.Pitch / 4 + x] = 0xFF000000u | (seed * 2654435761u + x * 16 + y);
    t->UnlockRect(0);
    return t;
}

Mesh MakeMesh(plat::Device* device, u32 seed)
{
    std::vector<MeshVertex> vertices;
    for (int y = 0; y < GRID; ++y)
        for (int x = 0; x < GRID; ++x) {
            const f32 fx = x / f32(GRID - 1) - 0.5f, fy = y / f32(GRID - 1) - 0.5f;
            MeshVertex v{};
            v.position[0] = fx * 10;
            v.position[1] = fy * 10;
            v.position[2] = std::sin(fx * 6 + seed) * 0.5f;
            // Two bones (palette entries 1 and 2) sharing the weight across the grid.
            v.blend[0] = 1 + 0.999f * (x / f32(GRID - 1));
            v.blend[1] = 2 + 0.999f * (1 - x / f32(GRID - 1));
            v.normal[2] = -1;
            v.colour = 0xFFFFFFFF;
            v.uv[0] = fx + 0.5f;
            v.uv[1] = fy + 0.5f;
            vertices.push_back(v);
        }
    std::vector<u16> indices;
    for (int y = 0; y + 1 < GRID; ++y)
        for (int x = 0; x + 1 < GRID; ++x) {
            const u16 a = static_cast<u16>(y * GRID + x), b = a + 1, c = a + GRID, d = c + 1;
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    Mesh m;
    m.vertexCount = static_cast<u32>(vertices.size());
    m.indexCount = static_cast<u32>(indices.size());
    void* p = nullptr;
    device->CreateVertexBuffer(m.vertexCount * 60, 0, 0x25C, D3DPOOL_MANAGED, &m.vertices);
    m.vertices->Lock(0, 0, &p, 0);
    std::memcpy(p, vertices.data(), m.vertexCount * 60);
    m.vertices->Unlock();
    device->CreateIndexBuffer(m.indexCount * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m.indices);
    m.indices->Lock(0, 0, &p, 0);
    std::memcpy(p, indices.data(), m.indexCount * 2);
    m.indices->Unlock();
    return m;
}

// The device calls of one sprite draw, in the order the sprite code makes them.
void DrawSprite(plat::Device* d, plat::Texture* texture, f32 x, f32 y)
{
    u32 savedU = 0, savedV = 0;
    d->GetSamplerState(0, D3DSAMP_ADDRESSU, &savedU);
    d->GetSamplerState(0, D3DSAMP_ADDRESSV, &savedV);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    const SpriteVertex q[4] = {{x, y, 0, 1, 0xFFFFFFFF, 0, 0},
                               {x + 16, y, 0, 1, 0xFFFFFFFF, 1, 0},
                               {x + 16, y + 16, 0, 1, 0xFFFFFFFF, 1, 1},
                               {x, y + 16, 0, 1, 0xFFFFFFFF, 0, 1}};
    d->SetTexture(0, texture);
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    d->SetStreamSource(0, nullptr, 0, 0);
    d->SetIndices(nullptr);
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, sizeof(SpriteVertex));
    d->SetTexture(0, nullptr);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, savedU);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, savedV);
}

// The device and effect calls of one toon body draw.
void DrawMesh(plat::Device* d, plat::Effect* e, const Mesh& m, plat::Texture* texture, const D3DXMATRIX& viewProj,
              const D3DXMATRIX* bones, int i)
{
    d->SetFVF(0x25C);
    d->SetStreamSource(0, m.vertices, 0, 60);
    d->SetIndices(m.indices);
    const D3DXVECTOR4 eye{0, 0, -60, 0}, ambient{0.3f, 0.3f, 0.3f, 1}, colour{1, 0, 0, 1};
    const D3DXVECTOR4 directions[4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}};
    const D3DXVECTOR4 diffuse[4] = {{0.8f, 0.8f, 0.8f, 0}, {0.2f, 0.2f, 0.3f, 0}, {}, {}};
    const D3DXVECTOR4 white{1, 1, 1, 1}, specular{0, 0, 0, 1};
    e->SetVector("EyePos", &eye);
    e->SetFloat("Parse", 1.0f);
    e->SetFloat("ZBias", 0.0f);
    e->SetFloat("Lines", 1.0f);
    e->SetFloat("RNor", 1.0f);
    e->SetVector("LineColor", &colour);
    e->SetVector("MaterialAmbient", &ambient);
    e->SetVectorArray("LightDirection", directions, 4);
    e->SetVectorArray("LightDiffuse", diffuse, 4);
    e->SetVector("MaterialDiffuse", &white);
    e->SetVector("MaterialSpecular", &specular);
    e->SetInt("BornIndex", 2);
    e->SetMatrixArray("WMx", bones + (i % 8), 3);
    e->SetMatrix("mWVP", &viewProj);
    d->SetTexture(0, texture);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    e->SetTechnique(e->GetTechniqueByName("Technique0"));
    e->Begin(nullptr, 0);
    e->Pass(0);
    d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m.vertexCount, 0, m.indexCount / 3);
    e->End();
    e->SetTechnique(nullptr);
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    for (u32 s = 0; s < 4; ++s)
        d->SetTexture(s, nullptr);
    d->SetIndices(nullptr);
    d->SetStreamSource(0, nullptr, 0, 0);
}

// Waits for the frame: a copy out of the back buffer.
void Finish(plat::Device* d, plat::Surface* backBuffer, plat::Surface* sysmem)
{
    d->GetRenderTargetData(backBuffer, sysmem);
}

struct Result {
    double fps, layerMicros, layerMedian, totalMicros, glCallsPerDraw, stateCallsPerDraw;
    long redundant;
};

template <class Frame>
double Run(int frames, Frame frame, plat::Device* d, plat::Surface* bb, plat::Surface* sys, double* deviceSeconds)
{
    *deviceSeconds = 0;
    const auto start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        const auto t0 = Clock::now();
        frame();
        *deviceSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        Finish(d, bb, sys);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs with the GL hooked and the draws left out, for the calls, the device's time and
// the time inside the hooks (the device's own time is the difference; the best and the
// median of five, as other programs share the processor); then a run as it is, for the
// frame rate and the time with the driver.
template <class Frame>
Result Measure(int frames, int drawsPerFrame, Frame frame, plat::Device* d, plat::Surface* bb, plat::Surface* sys)
{
    frame();  // warm up: programs, uploads
    Finish(d, bb, sys);
    const double draws = static_cast<double>(frames) * drawsPerFrame;
    std::vector<double> own;
    GlStats counted;
    InstallHooks();
    g_skipDraws = true;
    for (int repeat = 0; repeat < 5; ++repeat) {
        g_gl = GlStats{};
        g_last.clear();
        double hooked = 0;
        Run(frames, frame, d, bb, sys, &hooked);
        own.push_back((hooked - g_gl.seconds) / draws * 1e6);
        if (repeat == 0)
            counted = g_gl;
    }
    g_skipDraws = false;
    RemoveHooks();
    g_gl = counted;
    std::sort(own.begin(), own.end());
    double plain = 0;
    const double wall = Run(frames, frame, d, bb, sys, &plain);
    return {frames / wall,           own.front(),   own[own.size() / 2], plain / draws * 1e6, g_gl.calls / draws,
            g_gl.stateCalls / draws, g_gl.redundant};
}

void Print(const char* what, const Result& r)
{
    std::printf("%s\n", what);
    std::printf("  frames per second          %8.2f\n", r.fps);
    std::printf(
        "  device CPU per draw (us)   %8.3f   (best of five, median %.3f; target < 2; the GL driver's time excluded)\n",
        r.layerMicros, r.layerMedian);
    std::printf("  with the GL driver (us)    %8.3f\n", r.totalMicros);
    std::printf("  GL calls per draw          %8.2f   (state calls %.2f)\n", r.glCallsPerDraw, r.stateCallsPerDraw);
    std::printf("  redundant GL state calls   %8ld   (target 0)\n", r.redundant);
    for (const auto& [name, n] : g_gl.redundantByName)
        std::printf("    %s: %ld\n", name.c_str(), n);
}

}  // namespace

int main(int argc, char** argv)
{
    // "sprites" or "meshes" runs one part only.
    const std::string only = argc > 1 ? argv[1] : "";
    plat::Direct3D* d3d = plat::CreateGlDirect3D();
    if (!d3d) {
        std::fprintf(stderr, "no GL context\n");
        return 1;
    }
    D3DPRESENT_PARAMETERS p = plat::TestPresentParameters(WIDTH, HEIGHT);
    p.AutoDepthStencilFormat = D3DFMT_D24X8;
    plat::Device* d = nullptr;
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &d))) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    D3DADAPTER_IDENTIFIER9 id;
    d3d->GetAdapterIdentifier(0, 0, &id);
    std::printf("%s, %u x %u\n", id.Description, WIDTH, HEIGHT);

    plat::Surface* backBuffer = nullptr;
    plat::Surface* sysmem = nullptr;
    d->GetRenderTarget(0, &backBuffer);
    d->CreateOffscreenPlainSurface(WIDTH, HEIGHT, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &sysmem);
    std::vector<plat::Texture*> textures;
    for (u32 i = 0; i < 64; ++i)
        textures.push_back(MakeTexture(d, i));

    std::ifstream in(std::string(ALDERVALE_SOURCE_DIR) + "/data/Ef/EF01.ef", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    plat::Effect* effect = nullptr;
    std::string errors;
    if (FAILED(plat::CreateEffect(d, text.str().data(), text.str().size(), &effect, &errors))) {
        std::fprintf(stderr, "EF01: %s\n", errors.c_str());
        return 1;
    }
    std::vector<Mesh> meshes;
    for (int i = 0; i < MESHES; ++i)
        meshes.push_back(MakeMesh(d, i));
    D3DXMATRIX view, projection, viewProj, bones[11];
    const D3DXVECTOR3 eye{0, 0, -60}, at{0, 0, 0}, up{0, 1, 0};
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 800.0f / 600.0f, 1.0f, 1000.0f);
    D3DXMatrixMultiply(&viewProj, &view, &projection);
    for (int i = 0; i < 11; ++i)
        D3DXMatrixTranslation(&bones[i], (i % 5 - 2) * 8.0f, (i % 3 - 1) * 8.0f, i * 2.0f);

    // Alpha blending as the engine's defaults set it.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    if (only != "meshes") {
        const Result sprites = Measure(
            20, SPRITES,
            [&] {
                d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080, 1.0f, 0);
                d->BeginScene();
                for (int i = 0; i < SPRITES; ++i)
                    DrawSprite(d, textures[i % textures.size()], static_cast<f32>((i * 37) % (WIDTH - 16)),
                               static_cast<f32>((i * 53) % (HEIGHT - 16)));
                d->EndScene();
            },
            d, backBuffer, sysmem);
        Print("10,000 sprites a frame (DrawPrimitiveUP, fixed function)", sprites);
    }

    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    if (only != "sprites") {
        const Result meshFrames = Measure(
            3, MESHES,
            [&] {
                d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080, 1.0f, 0);
                d->BeginScene();
                for (int i = 0; i < MESHES; ++i)
                    DrawMesh(d, effect, meshes[i], textures[i % textures.size()], viewProj, bones, i);
                d->EndScene();
            },
            d, backBuffer, sysmem);
        Print("1,000 skinned meshes of 3,042 triangles a frame (EF01, DrawIndexedPrimitive)", meshFrames);
    }

    for (Mesh& m : meshes) {
        m.vertices->Release();
        m.indices->Release();
    }
    for (plat::Texture* t : textures)
        t->Release();
    effect->Release();
    sysmem->Release();
    backBuffer->Release();
    d->Release();
    d3d->Release();
    return 0;
}
