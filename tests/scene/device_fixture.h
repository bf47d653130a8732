// The scene fixture with a recording device as g_Device, an empty light table and camera
// list, and a cleared game record.
#pragma once
#include <cstring>

#include "core/game_state.h"
#include "core/graphics.h"
#include "render/transforms.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "tests/platform/gfx/recording_fixture.h"
#include "tests/scene/model_texture.h"
#include "tests/scene/scene_fixture.h"

struct SceneDeviceTest : SceneTest {
    void SetUp() override
    {
        d3d = plat::CreateRecordingDirect3D();
        D3DPRESENT_PARAMETERS p = plat::TestPresentParameters(64, 48);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &g_Device),
                  S_OK);
        recorder = plat::GetRecorder(g_Device);
        std::memset(&g_GameState, 0, sizeof g_GameState);
        ClearLightTable();
        g_LightColor = 0;
        g_LightSetIndex = 0;
        ClearCameraList();
        SceneTest::SetUp();
    }
    void TearDown() override
    {
        SceneTest::TearDown();
        // Every light is gone with its frame; a slot still taken is a leaked reference.
        EXPECT_EQ(g_LightSlotMask, 0u);
        plat::SafeRelease(g_Device);
        plat::SafeRelease(d3d);
    }

    u32 RenderState(u32 state)
    {
        u32 value = 0;
        g_Device->GetRenderState(state, &value);
        return value;
    }

    plat::Direct3D* d3d = nullptr;
    plat::Recorder* recorder = nullptr;
};
