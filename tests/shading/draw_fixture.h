// A scene on the recording device with the toon effect loaded, and helpers that hang
// meshes with a material on frames.
#pragma once
#include <algorithm>
#include <array>
#include <vector>

#include "core/graphics.h"
#include "core/memory.h"
#include "platform/fx/effect.h"
#include "platform/gfx/program.h"
#include "render/effects.h"
#include "render/frame_ops.h"
#include "render/render_targets.h"
#include "render/sprite.h"
#include "render/transforms.h"
#include "scene/light.h"
#include "scene/material.h"
#include "scene/mesh_list.h"
#include "shading/draw_lists.h"
#include "shading/shading_params.h"
#include "tests/scene/device_fixture.h"
#include "tests/scene/mesh_fixtures.h"
#include "tests/scene/model_texture.h"
#include "tests/shading/mesh_hanging.h"
#include "tests/shading/source_effect.h"

struct DrawTest : SceneDeviceTest {
    void SetUp() override
    {
        SceneDeviceTest::SetUp();
        g_ToonEffect = LoadSourceEffect(g_Device, "EF01.ef");
        ASSERT_NE(g_ToonEffect, nullptr);
        BeginSceneOnce();
        g_OutlineOn = 0;
        g_SelfShadowOn = 0;
        g_LightLevel = 1.0f;
    }
    void TearDown() override
    {
        ResetDrawLists(nullptr);
        FreeDrawLists();
        plat::SafeRelease(g_ToonEffect);
        plat::SafeRelease(g_ScreenWorkTexture1);
        g_OutlineOn = 1;
        EndSceneOnce();
        SceneDeviceTest::TearDown();
    }

    // A quad mesh with a fresh white material of the given alpha on frame.
    MeshObject* AddMesh(FrameObject* frame, u32 flags, f32 alpha = 1.0f, f32 sortValue = 0.0f)
    {
        MeshObject* mesh = MakeQuadMesh();
        GiveMaterial(mesh, {1, 1, 1, alpha});
        mesh->flags = flags;
        mesh->sortValue = sortValue;
        HangMesh(frame, mesh);
        return mesh;
    }

    // What DrawMesh sets up before it hands a mesh to a shading draw.
    static void ReadyForDraw(MeshObject* mesh)
    {
        ApplyMaterial(mesh->material);
        SetMeshTransforms(mesh);
        g_Device->SetFVF(mesh->fvf);
        g_Device->SetStreamSource(0, mesh->vertexBuffer, 0, mesh->vertexSize);
        g_Device->SetIndices(mesh->indexBuffer);
    }
    // A sprite of the material slot holding a new managed 4 x 4 texture; the material
    // holds the only reference.
    static plat::Texture* GiveSlotTexture(MeshObject* mesh, u32 slot, const char* name)
    {
        SpriteObject* sprite = MakeModelTexture(name, 0);
        g_Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &sprite->texture);
        plat::Texture* texture = sprite->texture;
        SetMeshTexture(mesh, slot, sprite);
        ReleaseObject(sprite);
        return texture;
    }
    // A directional light in the next free slot; the caller holds its reference.
    static LightObject* MakeDirectionalLight(D3DCOLORVALUE diffuse, D3DCOLORVALUE specular,
                                             D3DXVECTOR3 direction = {0, 0, 1})
    {
        LightObject* light = nullptr;
        EXPECT_EQ(CreateLight(&light), 1);
        D3DLIGHT9 data{};
        data.Type = D3DLIGHT_DIRECTIONAL;
        data.Diffuse = diffuse;
        data.Specular = specular;
        data.Direction = direction;
        SetLightData(light, &data);
        return light;
    }
    // The same, hung on a new frame under parent (the scene root when null), which holds it.
    static LightObject* AddFramedLight(FrameObject* parent, D3DCOLORVALUE diffuse, D3DCOLORVALUE specular,
                                       D3DXVECTOR3 direction = {0, 0, 1})
    {
        LightObject* light = MakeDirectionalLight(diffuse, specular, direction);
        SetFrameLight(Make(parent), light);
        ReleaseObject(light);
        return light;
    }
    // Every draw ends with stages 0 to count - 1 empty.
    static void ExpectStagesEmpty(u32 count)
    {
        for (u32 stage = 0; stage < count; ++stage) {
            plat::Texture* bound = nullptr;
            g_Device->GetTexture(stage, &bound);
            EXPECT_EQ(bound, nullptr) << "stage " << stage;
            plat::SafeRelease(bound);
        }
    }

    // The program of each pass of the technique, so that a recorded draw tells its pass.
    static std::vector<const plat::Program*> PassPrograms(plat::Effect* effect, const char* technique, u32 passes)
    {
        std::vector<const plat::Program*> programs;
        effect->SetTechnique(effect->GetTechniqueByName(technique));
        effect->Begin(nullptr, 0);
        for (u32 pass = 0; pass < passes; ++pass) {
            effect->Pass(pass);
            plat::Program* program = nullptr;
            plat::ConstantBuffer* constants = nullptr;
            g_Device->GetProgram(&program, &constants);
            programs.push_back(program);
            plat::SafeRelease(program);
            plat::SafeRelease(constants);
        }
        effect->End();
        return programs;
    }
    // The pass number of each recorded draw (-1 for a program of none of them).
    std::vector<int> DrawnPasses(const std::vector<const plat::Program*>& programs)
    {
        std::vector<int> passes;
        for (const plat::RecordedDraw& d : recorder->draws()) {
            const auto it = std::find(programs.begin(), programs.end(), d.program);
            passes.push_back(it == programs.end() ? -1 : static_cast<int>(it - programs.begin()));
        }
        return passes;
    }
    // Four components of a vector or vector-array parameter as the effect holds it.
    static std::array<f32, 4> Vector(plat::Effect* effect, const char* name, u32 index = 0)
    {
        std::vector<f32> v(4 * 64, 0.0f);
        const plat::EffectParameter* p = effect->FindParameter(name);
        EXPECT_NE(p, nullptr) << name;
        if (!p)
            return {};
        effect->GetValue(name, v.data(), p->count * p->floats * 4);
        return {v[index * 4], v[index * 4 + 1], v[index * 4 + 2], v[index * 4 + 3]};
    }

    // The mesh each recorded draw came from, by its vertex buffer.
    const MeshObject* DrawnMesh(const plat::RecordedDraw& draw, std::initializer_list<const MeshObject*> meshes)
    {
        for (const MeshObject* mesh : meshes)
            if (draw.stream == mesh->vertexBuffer)
                return mesh;
        return nullptr;
    }
};
