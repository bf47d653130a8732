// A GL device with the post and filter effects compiled from data/Ef and every render
// target the glow, the soft filter and the depth of field use, at a small back-buffer size.
#pragma once
#include <algorithm>
#include <cstdlib>

#include "core/graphics.h"
#include "core/settings.h"
#include "platform/fx/effect.h"
#include "render/effects.h"
#include "render/frame_ops.h"
#include "render/render_targets.h"
#include "shading/shading_params.h"
#include "tests/platform/gfx/gl_fixture.h"
#include "tests/shading/source_effect.h"

class EffectsGlTest : public plat::GlTest {
protected:
    static constexpr u32 W = 320, H = 240;

    void SetUp() override
    {
        Open(W, H, samples);
        ASSERT_NE(device, nullptr);
        g_Device = device;
        savedParams_ = g_PresentParams;
        savedSettings_ = g_SystemBlock;
        g_PresentParams = plat::TestPresentParameters(W, H);
        g_PresentParams.MultiSampleType = samples;
        g_SystemBlock.hdrOn = 1;
        g_SystemBlock.softFilterOn = 1;
        g_SystemBlock.depthOfFieldOn = 1;
        g_SystemBlock.selfShadow = 0;
        g_PostEffect = LoadSourceEffect(device, "EF04.ef");
        g_FilterEffect = LoadSourceEffect(device, "EF05.ef");
        ASSERT_NE(g_PostEffect, nullptr);
        ASSERT_NE(g_FilterEffect, nullptr);
        CreateRenderTargets();
        g_HdrOn = 1;
        g_HdrPower = 0.8f;
    }
    void TearDown() override
    {
        EndSceneOnce();
        ReleaseRenderTargets();
        plat::SafeRelease(g_PostEffect);
        plat::SafeRelease(g_FilterEffect);
        g_HdrOn = 0;
        g_SystemBlock = savedSettings_;
        g_PresentParams = savedParams_;
        g_Device = nullptr;
        Close();
    }

    // The same fixture again over a back buffer of another sample count.
    void Reopen(u32 sampleCount)
    {
        EffectsGlTest::TearDown();
        samples = sampleCount;
        EffectsGlTest::SetUp();
    }

    // Colour and depth over the pixels [left, right) x [top, bottom), all when right is 0.
    void Fill(D3DCOLOR argb, i32 left = 0, i32 top = 0, i32 right = 0, i32 bottom = 0)
    {
        const D3DRECT rect{left, top, right, bottom};
        device->Clear(right ? 1 : 0, right ? &rect : nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, argb, 1.0f, 0);
    }
    plat::Pixels Save(const char* name)
    {
        plat::Pixels pixels = ReadBackBuffer();
        plat::SavePng(pixels, std::string("effects_") + name);
        return pixels;
    }

    u32 samples = 0;  // of the back buffer; a test sets it before SetUp

private:
    D3DPRESENT_PARAMETERS savedParams_{};
    SystemBlock savedSettings_{};
};

inline int Red(u32 c) { return static_cast<int>((c >> 16) & 0xFF); }
inline int Green(u32 c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int Blue(u32 c) { return static_cast<int>(c & 0xFF); }

// Mean and largest difference of any channel between two pictures of one size.
struct PictureDifference {
    double mean = 0;
    int largest = 0;
};
inline PictureDifference Compare(const plat::Pixels& a, const plat::Pixels& b)
{
    PictureDifference d;
    if (a.argb.size() != b.argb.size() || a.argb.empty())
        return {255, 255};
    double sum = 0;
    for (size_t i = 0; i < a.argb.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const int delta =
                std::abs(static_cast<int>((a.argb[i] >> shift) & 0xFF) - static_cast<int>((b.argb[i] >> shift) & 0xFF));
            sum += delta;
            d.largest = std::max(d.largest, delta);
        }
    d.mean = sum / (a.argb.size() * 3.0);
    return d;
}
