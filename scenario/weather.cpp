/*
 * Keeps one table of particles, filled with random positions, depths and spins on the first draw.
 * Each DrawWeather then advances the first count particles by the frame delta and draws them. Rain
 * is drawn as sprites with depth testing off. Snow and confetti are drawn by re-posing one
 * particle model's root frame for each particle and toon-drawing its mesh. The update functions
 * take their generator as a parameter, while drawing passes std::rand masked to 15 bits.
 */
#include "scenario/weather.h"

#include <cstdlib>

#include "core/frame_clock.h"
#include "core/graphics.h"
#include "platform/gfx/d3d_constants.h"
#include "render/device_states.h"
#include "render/layout.h"
#include "render/sprite.h"
#include "render/transforms.h"
#include "scenario/scenario_state.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "scene/mesh_list.h"
#include "scene/model.h"
#include "shading/draw_lists.h"
#include "shading/toon.h"

// Holds 105 entries though at most 99 are drawn, so the flake draw's read of entry i + 1 stays
// inside the table.
WeatherParticle g_WeatherParticles[WEATHER_PARTICLES];
i32 g_WeatherParticlesMade = 0;

namespace {

// Masked to 15 bits, the range WeatherRandom promises.
i32 StandardRandom() { return std::rand() & 0x7FFF; }

// From −10 to 809, a little past both sides of the layout.
f32 RandomX(WeatherRandom random) { return static_cast<f32>(random() % 820 - 10); }
// From −128 to −727, above the top.
f32 RandomRespawnY(WeatherRandom random) { return static_cast<f32>(-128 - random() % 600); }
// From −0.5 to 0.49.
f32 RandomSpin(WeatherRandom random) { return static_cast<f32>(random() % 100 - 50) / 100.0f; }

}  // namespace

i32 WeatherParticleCount(i32 kind)
{
    if (kind < 0 || kind > 5)
        return 0;
    // Kinds 4 and 5 take 99; below that, even kinds take 49 and odd ones 99.
    if (kind >= 4)
        return 99;
    return kind % 2 == 0 ? 49 : 99;
}

void MakeWeatherParticles(WeatherRandom random)
{
    for (WeatherParticle& p : g_WeatherParticles) {
        p.x = RandomX(random);
        // Initial heights run from −128 to 727, spread over the whole fall.
        p.y = static_cast<f32>(random() % 856 - 128);
        // With r from 0 to 99: r = 0 gives 1, r = 10 gives 0.5, and r = 99 gives about 0.092.
        p.depth = 1.0f / (static_cast<f32>(random() % 100) / 10.0f + 1.0f);
        p.spin = RandomSpin(random);
    }
    g_WeatherParticlesMade = 1;
}

void UpdateRainDrop(WeatherParticle& p, f32 dt, WeatherRandom random)
{
    // Example: depth 1 falls 2000 units a second, and depth 0.5 falls 1500.
    p.y += dt * 2000.0f * (p.depth / 2.0f + 0.5f);
    if (p.y >= 728.0f) {
        p.y = RandomRespawnY(random);
        p.x = RandomX(random);
    }
}

void UpdateFlake(WeatherParticle& p, i32 index, f32 dt, WeatherRandom random)
{
    p.y += dt * 100.0f;
    if (p.y >= 600.0f) {
        p.y = RandomRespawnY(random);
        p.x = RandomX(random);
        p.spin = RandomSpin(random);
    }
    p.spin += index % 2 == 0 ? 5.0f * dt : -5.0f * dt;
}

void FlakeScenePosition(const WeatherParticle& p, f32 out[3])
{
    // Example: a flake at layout (400, 600) with depth 0.4 sits at the scene origin; depth 1 moves
    // it to z −90.
    out[0] = (p.x - 400.0f) / 4.0f;
    out[1] = (600.0f - p.y) / 8.0f;
    out[2] = -(p.depth - 0.4f) * 150.0f;
}

u32 ConfettiColor(i32 index)
{
    static const u32 kColors[4] = {0x00FF0000, 0x00FFFFFF, 0x00FFFF00, 0x000000FF};
    // The colour cycles every four particles.
    return kColors[index % 4];
}

namespace {

constexpr int TRANSFORM_MESH_WORLD = 256;

// The particle mesh, the first of the particle frame's list, bound to the device once for
// all particles; null without one.
MeshObject* BindParticleMesh(FrameObject* particleFrame)
{
    const MeshListObject* list = particleFrame->meshList;
    MeshObject* mesh = list && list->itemCount > 0 ? list->items[0] : nullptr;
    if (!mesh || !g_Device)
        return nullptr;
    // The vertices are uploaded before the buffers are bound.
    UploadMeshVertices(mesh);
    // The toon draw reads the device's material; the particle models are never drawn by
    // the scene passes, which would set it.
    if (mesh->material)
        g_Device->SetMaterial(&mesh->material->d3dMaterial);
    g_Device->SetFVF(mesh->fvf);
    g_Device->SetStreamSource(0, mesh->vertexBuffer, 0, mesh->vertexSize);
    g_Device->SetIndices(mesh->indexBuffer);
    return mesh;
}

void UnbindParticleMesh()
{
    g_Device->SetIndices(nullptr);
    g_Device->SetStreamSource(0, nullptr, 0, 0);
    g_Device->SetFVF(0);
}

void DrawRain(SpriteObject* drop, i32 count, f32 dt)
{
    // With depth testing and writes off, drops draw over the scene regardless of depth; the test
    // is restored from the saved value and writes are set back on.
    const u32 depthTest = GetDeviceRenderState(D3DRS_ZENABLE);
    SetDeviceRenderState(D3DRS_ZENABLE, 0);
    SetDeviceRenderState(D3DRS_ZWRITEENABLE, 0);
    for (i32 i = 0; i < count; ++i) {
        WeatherParticle& p = g_WeatherParticles[i];
        UpdateRainDrop(p, dt, StandardRandom);
        // The nearest drops (depth 1) get sprite depth 0 and scale LayoutToScreenY(1); the
        // farthest get about 4.5 and about LayoutToScreenY(0.32).
        drop->depth = (1.0f - p.depth) * 5.0f;
        drop->scale = LayoutToScreenY(p.depth * 0.75f + 0.25f);
        drop->alpha = 0.5f;
        DrawSpriteRotated(drop, LayoutToScreenXf(p.x), LayoutToScreenY(p.y));
    }
    SetDeviceRenderState(D3DRS_ZWRITEENABLE, 1);
    // What is drawn after the weather keeps its depth test.
    SetDeviceRenderState(D3DRS_ZENABLE, depthTest);
}

void DrawFlakes(ModelObject* model, i32 count, bool confetti, f32 dt)
{
    FrameObject* root = model->rootFrame;
    // The particle frame is the first child of the root's first child; if either is missing,
    // nothing is drawn.
    FrameObject* particleFrame = root ? GetChildFrame(GetChildFrame(root, 0), 0) : nullptr;
    if (!particleFrame)
        return;
    // Snow draws without depth writes, while confetti keep them.
    if (!confetti)
        SetDeviceRenderState(D3DRS_ZWRITEENABLE, 0);
    // The root is shown only for the particle loop and hidden again afterwards.
    root->hidden = 0;
    if (MeshObject* mesh = BindParticleMesh(particleFrame)) {
        for (i32 i = 0; i < count; ++i) {
            WeatherParticle& p = g_WeatherParticles[i];
            UpdateFlake(p, i, dt, StandardRandom);
            // The orientation is reset for each particle before two spins are applied: around y by
            // its own spin, and around x by a tenth of the next particle's spin.
            SetFrameOrientation(root, g_SceneRoot, D3DXVECTOR3{0, 0, 1}, D3DXVECTOR3{0, 1, 0});
            RotateFrame(root, D3DXVECTOR3{0, 1, 0}, p.spin, 0);
            RotateFrame(root, D3DXVECTOR3{1, 0, 0}, g_WeatherParticles[i + 1].spin / 10.0f, 0);
            f32 pos[3];
            FlakeScenePosition(p, pos);
            SetFramePosition(root, g_SceneRoot, pos[0], pos[1], pos[2]);
            // Snow keeps the model's own size; confetti are halved.
            if (confetti)
                SetFrameScale(root, 0.5f, 0.5f, 0.5f);
            UpdateFrameWorld(root);
            // Read after UpdateFrameWorld, so the particle frame's world matrix is current for the
            // mesh draw.
            SetCachedTransform(TRANSFORM_MESH_WORLD, &particleFrame->world);
            DrawMeshToon(mesh, 0, confetti ? ConfettiColor(i) : 0xFFFFFFFF);
        }
        UnbindParticleMesh();
    }
    root->hidden = 1;
    if (!confetti)
        SetDeviceRenderState(D3DRS_ZWRITEENABLE, 1);
}

}  // namespace

void DrawWeather(ScenarioState& state, int kind)
{
    const i32 count = WeatherParticleCount(kind);
    if (count == 0)
        return;
    // Blending is set for rain and models alike.
    SetDeviceRenderState(D3DRS_ALPHABLENDENABLE, 1);
    SetDeviceRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetDeviceRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    if (!g_WeatherParticlesMade)
        MakeWeatherParticles(StandardRandom);
    const f32 dt = GetFrameDelta();
    // Kinds 0 and 1 draw rain, 2 and 3 the second particle model as snow, and 4 and 5 the first
    // model as confetti.
    if (kind <= 1) {
        if (state.rainSprite)
            DrawRain(state.rainSprite, count, dt);
    } else if (ModelObject* model = state.particleModels[kind <= 3 ? 1 : 0]) {
        DrawFlakes(model, count, kind >= 4, dt);
    }
}
