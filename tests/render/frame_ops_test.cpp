/*
 * Covers the frame-level device helpers against a recording device. The helpers are the transform
 * cache, the projection built from the layout aspect and field of view, the target clears, the
 * once-only scene begin and end, and the end-of-frame present with its screen-mode paths. Each
 * case clears the recorder's log first, so call counts belong to that case alone. FailCall makes a
 * chosen device call fail, a given number of times where a count is passed.
 */
#include <cmath>
#include <cstring>

#include "core/graphics.h"
#include "core/screen_mode.h"
#include "platform/math/matrix.h"
#include "render/frame_ops.h"
#include "render/transforms.h"
#include "tests/render/render_fixture.h"

namespace {

// Fills a matrix row by row with base, base + 1 up to base + 15, so matrices built from different
// bases never match.
D3DXMATRIX Numbered(f32 base)
{
    D3DXMATRIX m;
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = base + static_cast<f32>(i);
    return m;
}

// A byte comparison, so a stored matrix must match exactly, not just within a tolerance.
bool SameMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

using TransformCacheTest = RenderTest;

TEST_F(TransformCacheTest, StoresByIndexAndGivesOnlyViewAndProjectionToTheDevice)
{
    struct Case {
        int index;
        int result;
        bool onDevice;
    };
    // Indexes below 0 or above 1000 are refused and leave the output untouched. Indexes 2 and 3,
    // the view and projection slots, also reach the device, while 0 and 256 through 1000 are only
    // cached.
    for (const Case& c : {Case{-1, 0, false}, Case{1001, 0, false}, Case{0, 1, false}, Case{2, 1, true},
                          Case{3, 1, true}, Case{256, 1, false}, Case{257 + 127, 1, false}, Case{1000, 1, false}}) {
        SCOPED_TRACE(c.index);
        recorder->ClearLog();
        const D3DXMATRIX m = Numbered(static_cast<f32>(c.index));
        EXPECT_EQ(SetCachedTransform(c.index, &m), c.result);
        EXPECT_EQ(recorder->CountCalls("SetTransform"), c.onDevice ? 1u : 0u);
        // The output is prefilled with a known pattern, so a refused read shows it was left alone.
        D3DXMATRIX out = Numbered(-5.0f);
        EXPECT_EQ(GetCachedTransform(c.index, &out), c.result);
        EXPECT_TRUE(SameMatrix(out, c.result ? m : Numbered(-5.0f)));
        if (c.onDevice) {
            D3DXMATRIX device;
            g_Device->GetTransform(static_cast<u32>(c.index), &device);
            EXPECT_TRUE(SameMatrix(device, m));
        }
    }
}

TEST_F(TransformCacheTest, ProjectionAspectIsTheLayoutsIncludingTheWideShift)
{
    struct Case {
        u32 width, height;
        f32 aspect;
    };
    // 1024 x 640: (853.33 + 85.12) / 640, not 1.6.
    for (const Case& c :
         {Case{800, 600, 800.0f / 600.0f}, Case{1024, 640, 938.4533f / 640.0f}, Case{1280, 960, 1280.0f / 960.0f}}) {
        SCOPED_TRACE(c.width);
        UseDevice(c.width, c.height);
        SetClipPlanes(2.0f, 500.0f);
        D3DXMATRIX expected;
        // The expected matrix uses the same near and far planes, so only the aspect differs
        // between cases.
        D3DXMatrixPerspectiveFovLH(&expected, g_FieldOfView, c.aspect, 2.0f, 500.0f);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(g_ProjectionMatrix.m[i / 4][i % 4], expected.m[i / 4][i % 4], 1e-5f);
        // In a left-handed perspective matrix _11 is _22 divided by the aspect, so this ratio
        // recovers the aspect directly.
        EXPECT_NEAR(g_ProjectionMatrix._22 / g_ProjectionMatrix._11, c.aspect, 1e-4f);
        D3DXMATRIX cached, device;
        GetCachedTransform(D3DTS_PROJECTION, &cached);
        g_Device->GetTransform(D3DTS_PROJECTION, &device);
        EXPECT_TRUE(SameMatrix(cached, g_ProjectionMatrix));
        EXPECT_TRUE(SameMatrix(device, g_ProjectionMatrix));
    }
    SetFieldOfView(0.5f);
    EXPECT_EQ(g_FieldOfView, 0.5f);
    // _22 is the cotangent of half the field of view; for 0.5 that is 1 / tan(0.25).
    EXPECT_NEAR(g_ProjectionMatrix._22, 1.0f / std::tan(0.25f), 1e-5f);
    // Restoring the defaults keeps later tests from inheriting this test's projection.
    SetFieldOfView(g_DefaultFieldOfView);
    SetClipPlanes(1.0f, 1000.0f);
}

using ClearTargetsTest = RenderTest;

TEST_F(ClearTargetsTest, OneClearPerBitStencilFirst)
{
    struct Case {
        int flags;
        std::vector<u64> clears;  // the flags of each Clear, in order
    };
    // Bits 4, 2 and 1 each produce one Clear, highest first, so bit 4, the stencil, comes first.
    // Bits 8 and 16 are ignored, so 8 | 16 clears nothing and 1 | 8 clears only the target.
    for (const Case& c :
         {Case{7, {4, 2, 1}}, Case{3, {2, 1}}, Case{4, {4}}, Case{0, {}}, Case{8 | 16, {}}, Case{1 | 8, {1}}}) {
        SCOPED_TRACE(c.flags);
        recorder->ClearLog();
        ClearTargets(c.flags);
        std::vector<u64> seen;
        for (const plat::RecordedCall& call : CallsNamed("Clear")) {
            seen.push_back(call.args[2]);
            EXPECT_EQ(call.args[0], 0u);           // no rectangles: the whole viewport
            EXPECT_EQ(call.args[3], 0x00808080u);  // mid grey
            EXPECT_EQ(call.args[4], 1000000u);     // depth 1.0
            EXPECT_EQ(call.args[5], 0u);           // stencil 0
        }
        EXPECT_EQ(seen, c.clears);
    }
}

using SceneOnceTest = RenderTest;

TEST_F(SceneOnceTest, NestedBeginsAndEndsComposeAndFailuresKeepTheFlagHonest)
{
    // Ending with no open scene returns 0 and makes no device call.
    EXPECT_EQ(EndSceneOnce(), 0);
    EXPECT_TRUE(recorder->calls().empty());

    // A second begin while a scene is open returns 1 again and sets the vertex shader again, but
    // issues no second BeginScene.
    EXPECT_EQ(BeginSceneOnce(), 1);
    EXPECT_EQ(BeginSceneOnce(), 1);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"SetVertexShader", "SetVertexShader", "BeginScene"}));
    EXPECT_EQ(IsInScene(), 1);
    EXPECT_EQ(EndSceneOnce(), 0);
    EXPECT_EQ(IsInScene(), 0);
    EXPECT_EQ(recorder->CountCalls("EndScene"), 1u);

    // A failed BeginScene leaves no scene open.
    recorder->FailCall("BeginScene", D3DERR_INVALIDCALL);
    EXPECT_EQ(BeginSceneOnce(), 0);
    EXPECT_EQ(IsInScene(), 0);

    // A failed EndScene leaves the scene open, and the next begin begins nothing.
    ASSERT_EQ(BeginSceneOnce(), 1);
    recorder->FailCall("EndScene", D3DERR_INVALIDCALL);
    // The failed end reports 1 because the scene is still open.
    EXPECT_EQ(EndSceneOnce(), 1);
    EXPECT_EQ(IsInScene(), 1);
    recorder->ClearLog();
    EXPECT_EQ(BeginSceneOnce(), 1);
    EXPECT_EQ(recorder->CountCalls("BeginScene"), 0u);
    // This time EndScene succeeds, so the scene left open by the failure is closed.
    EXPECT_EQ(EndSceneOnce(), 0);
}

using PresentFrameTest = RenderTest;

TEST_F(PresentFrameTest, PathsOfTheEndOfAFrame)
{
    struct Case {
        const char* name;
        int pump;
        i32 screenMode, appliedMode;
        u32 presentFailures;
        int switchResult;
        int result;
        u32 presents;               // Present calls
        std::vector<int> switches;  // SwitchScreenMode calls
    };
    // After the name come the pump result, the requested and applied screen modes, the number of
    // failing Presents and the switch result. Then come the expected return, the Present count and
    // the SwitchScreenMode arguments. A requested mode that differs from the applied one switches
    // instead of presenting. Two failed Presents lead to a switch to the current mode, and a
    // failed switch ends the frame with -1.
    const Case cases[] = {
        {"presents", 0, 1, 1, 0, 0, 0, 1, {}},
        {"window gone", -1, 1, 1, 0, 0, -1, 0, {}},
        {"quit request", 0, SCREEN_REQUEST_QUIT, 1, 0, 0, -1, 0, {}},
        {"restart request", 0, SCREEN_REQUEST_RESTART, 0, 0, 0, -1, 0, {}},
        {"mode change: not presented", 0, 0, 1, 0, -1, 0, 0, {0}},
        {"one failed present", 0, 1, 1, 1, 0, 0, 2, {}},
        {"lost: reset succeeds", 0, 1, 1, 2, 0, 0, 2, {1}},
        {"lost: reset fails", 0, 0, 0, 2, -1, -1, 2, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->ClearLog();
        g_ScreenModeStandIn = {c.pump, c.switchResult};
        g_ScreenMode = c.screenMode;
        g_AppliedScreenMode = c.appliedMode;
        if (c.presentFailures)
            recorder->FailCall("Present", D3DERR_DEVICELOST, c.presentFailures);
        EXPECT_EQ(PresentFrame(), c.result);
        // Exactly one pump happens in every case, whatever path the frame takes.
        EXPECT_EQ(g_ScreenModeStandIn.pumps, 1);
        EXPECT_EQ(recorder->CountCalls("Present"), c.presents);
        EXPECT_EQ(g_ScreenModeStandIn.switches, c.switches);
    }
}

// The first call switches to mode 0 and skips the present. The second finds the modes equal and
// presents once, with no second switch.
TEST_F(PresentFrameTest, TheFrameAfterAModeChangeIsPresented)
{
    g_ScreenMode = 0;
    EXPECT_EQ(PresentFrame(), 0);
    EXPECT_EQ(recorder->presents(), 0u);
    EXPECT_EQ(PresentFrame(), 0);
    EXPECT_EQ(recorder->presents(), 1u);
    EXPECT_EQ(g_ScreenModeStandIn.switches, std::vector<int>{0});
}

}  // namespace
