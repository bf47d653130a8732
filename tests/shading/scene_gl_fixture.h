// A small scene drawn by the scene drawing on the real GL backend (llvmpipe): the fixed
// frames, a camera 10 units in front of the origin looking along +z, a white directional
// light on the light frame (slot 0), the toon effect and a white texture. Meshes hang on
// the frame `model`; DrawFrame draws one frame and saves it as PNG in the build folder.
#pragma once
#include <cmath>
#include <string>

#include "core/graphics.h"
#include "platform/fx/effect.h"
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
#include "shading/shading_params.h"
#include "tests/platform/gfx/gl_fixture.h"
#include "tests/shading/box_mesh.h"
#include "tests/shading/mesh_hanging.h"
#include "tests/shading/source_effect.h"
#include "tests/shading/sphere_mesh.h"

class SceneGlTest : public plat::GlTest {
protected:
    static constexpr u32 WIDTH = 160, HEIGHT = 120;
    static constexpr f32 FOV = 0.5f;

    void SetUp() override
    {
        Open(WIDTH, HEIGHT, 0);
        ASSERT_NE(device, nullptr);
        g_Device = device;
        CreateObjectRegistry();
        CreateFixedFrames();
        ClearLightTable();
        g_ToonEffect = LoadSourceEffect(device, "EF01.ef");
        ASSERT_NE(g_ToonEffect, nullptr);
        g_WhiteTexture = MakeTexture(4, 4, D3DFMT_A8R8G8B8, std::vector<u32>(16, 0xFFFFFFFF));
        g_OutlineOn = 0;
        g_LightLevel = 1.0f;
        g_FieldOfView = FOV;

        SetFramePosition(g_CameraFrame, g_SceneRoot, 0, 0, -10);
        const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
        D3DXMATRIX view, projection;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, FOV, static_cast<f32>(WIDTH) / HEIGHT, 1.0f, 100.0f);
        SetCachedTransform(D3DTS_VIEW, &view);
        SetCachedTransform(D3DTS_PROJECTION, &projection);
        D3DXMatrixMultiply(&viewProjection, &view, &projection);

        // White, travelling along +x: the left side (-x) is lit. The light frame holds it.
        ASSERT_EQ(CreateLight(&sun), 1);
        D3DLIGHT9 data{};
        data.Type = D3DLIGHT_DIRECTIONAL;
        data.Diffuse = {1, 1, 1, 1};
        SetLightData(sun, &data);
        SetFrameLight(g_LightFrame, sun);
        ReleaseObject(sun);
        AimSun({0, 0, 0}, {1, 0, 0});

        model = MakeFrame(nullptr);
        bone = MakeFrame(model);
    }
    void TearDown() override
    {
        ResetDrawLists(nullptr);
        FreeDrawLists();
        ReleaseFixedFrames();
        DestroyObjectRegistry();
        plat::SafeRelease(g_ToonEffect);
        plat::SafeRelease(g_WhiteTexture);
        g_OutlineOn = 1;
        g_Device = nullptr;
        Close();
    }

    // The light sits at position and shines along direction: its frame's z axis, the third
    // row of the frame's matrix.
    static void AimSun(D3DXVECTOR3 position, D3DXVECTOR3 direction)
    {
        const D3DXMATRIX pose = Facing(position, direction);
        SetFrameWorldMatrix(g_LightFrame, &pose);
    }

    // A pose at position whose z axis is direction (its x axis level where it can be).
    static D3DXMATRIX Facing(D3DXVECTOR3 position, D3DXVECTOR3 direction)
    {
        D3DXVECTOR3 z, x, y;
        D3DXVec3Normalize(&z, &direction);
        const D3DXVECTOR3 up = std::fabs(z.y) > 0.9f ? D3DXVECTOR3(0, 0, 1) : D3DXVECTOR3(0, 1, 0);
        D3DXVec3Cross(&x, &up, &z);
        D3DXVec3Normalize(&x, &x);
        D3DXVec3Cross(&y, &z, &x);
        D3DXMATRIX m;
        D3DXMatrixTranslation(&m, position.x, position.y, position.z);
        m._11 = x.x, m._12 = x.y, m._13 = x.z;
        m._21 = y.x, m._22 = y.y, m._23 = y.z;
        m._31 = z.x, m._32 = z.y, m._33 = z.z;
        return m;
    }

    static FrameObject* MakeFrame(FrameObject* parent)
    {
        FrameObject* frame = nullptr;
        CreateFrame(parent, &frame);
        return frame;
    }

    MeshObject* AddShape(const SphereData& s, D3DCOLORVALUE diffuse, u32 flags)
    {
        MeshObject* mesh = nullptr;
        EXPECT_EQ(CreateMesh(&mesh, MESH_FVF, s.vertices.data(), static_cast<u32>(s.vertices.size()), s.indices.data(),
                             static_cast<u32>(s.indices.size())),
                  S_OK);
        GiveMaterial(mesh, diffuse);
        mesh->flags = flags;
        HangMesh(model, mesh);
        return mesh;
    }

    // A sphere on frame `model`, its upper half on bone 1 (the frame `bone`).
    MeshObject* AddSphere(D3DXVECTOR3 centre, f32 radius, D3DCOLORVALUE diffuse, u32 flags, bool upperOnBone = false)
    {
        MeshObject* mesh =
            AddShape(MakeSphere(centre, radius, 16, 24, [&](int ring) { return upperOnBone && ring < 8 ? 1u : 0u; }),
                     diffuse, flags);
        if (upperOnBone) {
            const u32 id = 1;
            D3DXMATRIX offset;
            D3DXMatrixIdentity(&offset);
            SetMeshBones(mesh, 1, &id, &offset);
            mesh->boneFrames[0] = bone;
        }
        return mesh;
    }

    plat::Pixels DrawFrame(const char* name, bool late = false)
    {
        UpdateFrameWorld(g_SceneRoot);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        BeginSceneOnce();
        device->SetRenderState(D3DRS_ZENABLE, 1);
        DrawScene(g_SceneRoot, 1);
        if (late)
            DrawLateMeshes(g_SceneRoot);
        ResetDrawLists(g_SceneRoot);
        EndSceneOnce();
        plat::Pixels pixels = ReadBackBuffer();
        plat::SavePng(pixels, std::string("drawing_") + name);
        return pixels;
    }

    // The pixel a world point lands on.
    void Project(D3DXVECTOR3 p, u32* x, u32* y)
    {
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &p, &viewProjection);
        *x = static_cast<u32>((clip.x * 0.5f + 0.5f) * WIDTH);
        *y = static_cast<u32>((0.5f - clip.y * 0.5f) * HEIGHT);
    }
    u32 At(const plat::Pixels& pixels, D3DXVECTOR3 p)
    {
        u32 x, y;
        Project(p, &x, &y);
        return pixels.at(x, y) & 0xFFFFFF;
    }

    D3DXMATRIX viewProjection;
    LightObject* sun = nullptr;
    FrameObject* model = nullptr;
    FrameObject* bone = nullptr;
};

inline u32 Red(u32 c) { return (c >> 16) & 0xFF; }
inline u32 Green(u32 c) { return (c >> 8) & 0xFF; }
inline u32 Blue(u32 c) { return c & 0xFF; }
