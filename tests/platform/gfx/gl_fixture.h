// An offscreen OpenGL device for tests that draw, with helpers to read its pixels back
// through the device (GetRenderTargetData) and to save them as PNG in the build folder.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "tests/platform/gfx/recording_fixture.h"

namespace plat {

// Pre-transformed vertex with colour and one texture coordinate set (FVF 0x144).
struct ScreenVertex {
    f32 x, y, z, rhw;
    D3DCOLOR colour;
    f32 u, v;
};
constexpr u32 SCREEN_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A quad over pixels [left, right) x [top, bottom) with Direct3D's half-pixel offset.
inline void ScreenQuad(ScreenVertex (&q)[4], f32 left, f32 top, f32 right, f32 bottom, D3DCOLOR colour, f32 z = 0.0f)
{
    q[0] = {left - 0.5f, top - 0.5f, z, 1, colour, 0, 0};
    q[1] = {right - 0.5f, top - 0.5f, z, 1, colour, 1, 0};
    q[2] = {right - 0.5f, bottom - 0.5f, z, 1, colour, 1, 1};
    q[3] = {left - 0.5f, bottom - 0.5f, z, 1, colour, 0, 1};
}

struct Pixels {
    u32 width = 0, height = 0;
    std::vector<u32> argb;
    u32 at(u32 x, u32 y) const { return argb[y * width + x]; }
};

void SavePng(const Pixels& pixels, const std::string& name);

class GlTest : public ::testing::Test {
protected:
    void SetUp() override { Open(64, 64, 0); }
    void TearDown() override { Close(); }

    void Open(u32 width, u32 height, u32 samples, void* window = nullptr)
    {
        d3d = CreateGlDirect3D();
        ASSERT_NE(d3d, nullptr) << "no GL context available";
        D3DPRESENT_PARAMETERS p = TestPresentParameters(width, height);
        p.MultiSampleType = samples;
        p.hDeviceWindow = window;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), S_OK);
        ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), S_OK);
    }
    void Close()
    {
        SafeRelease(backBuffer);
        SafeRelease(device);
        SafeRelease(d3d);
    }

    Pixels Read(Surface* surface);
    Pixels ReadBackBuffer() { return Read(backBuffer); }
    void DrawQuad(const ScreenVertex (&q)[4]);
    Texture* MakeTexture(u32 width, u32 height, u32 format, const std::vector<u32>& argb);

    Direct3D* d3d = nullptr;
    Device* device = nullptr;
    Surface* backBuffer = nullptr;
};

}  // namespace plat
