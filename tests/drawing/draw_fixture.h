// A scene on the recording device with the toon effect loaded, and helpers that hang
// meshes with a material on frames.
#pragma once
#include "mesh_hanging.h"
#include "platform/fx/effect.h"
#include "app/memory.h"
#include "render/effects.h"
#include "render/frame_ops.h"
#include "render/render_targets.h"
#include "scene/device_fixture.h"
#include "scene/draw_lists.h"
#include "scene/material.h"
#include "scene/mesh_fixtures.h"
#include "scene/mesh_list.h"
#include "shading/shading_params.h"
#include "source_effect.h"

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

    // The mesh each recorded draw came from, by its vertex buffer.
    const MeshObject* DrawnMesh(const plat::RecordedDraw& draw, std::initializer_list<const MeshObject*> meshes)
    {
        for (const MeshObject* mesh : meshes)
            if (draw.stream == mesh->vertexBuffer)
                return mesh;
        return nullptr;
    }
};
