// A recording device for unit tests of the device rules.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/recording/recording_device.h"

namespace plat {

inline D3DPRESENT_PARAMETERS TestPresentParameters(u32 width, u32 height)
{
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = 1;
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return p;
}

// A recording adapter into *d3d and its device with a back buffer of that size (null when
// it cannot be made); *params receives the present parameters it was made with.
inline Device* CreateRecordingDevice(u32 width, u32 height, Direct3D** d3d, D3DPRESENT_PARAMETERS* params,
                                     const RecordingOptions& options = {})
{
    *d3d = CreateRecordingDirect3D(options);
    *params = TestPresentParameters(width, height);
    Device* device = nullptr;
    if (FAILED((*d3d)->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, params, &device)))
        return nullptr;
    return device;
}

class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        d3d = CreateRecordingDirect3D();
        D3DPRESENT_PARAMETERS p = TestPresentParameters(64, 48);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
                  S_OK);
        recorder = GetRecorder(device);
        ASSERT_NE(recorder, nullptr);
    }
    void TearDown() override
    {
        SafeRelease(device);
        SafeRelease(d3d);
    }

    // The pixels of a DEFAULT colour surface, read through GetRenderTargetData.
    std::vector<u32> ReadBack(Surface* surface)
    {
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        Surface* copy = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy),
                  S_OK);
        EXPECT_EQ(device->GetRenderTargetData(surface, copy), S_OK);
        std::vector<u32> pixels(desc.Width * desc.Height);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
        for (u32 y = 0; y < desc.Height; ++y)
            std::memcpy(&pixels[y * desc.Width], static_cast<u8*>(locked.pBits) + y * locked.Pitch, desc.Width * 4);
        copy->UnlockRect();
        copy->Release();
        return pixels;
    }

    Direct3D* d3d = nullptr;
    Device* device = nullptr;
    Recorder* recorder = nullptr;
};

}  // namespace plat
