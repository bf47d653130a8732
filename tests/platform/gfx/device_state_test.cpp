// Device states: Direct3D 9 defaults, read-back, Reset, targets, scenes and draw rules.
#include "tests/platform/gfx/recording_fixture.h"

#include "platform/gfx/device_state.h"

namespace plat {
namespace {

using DeviceStateTest = RecordingTest;

// FOGEND and POINTSIZE_MAX hold the bits of the floats 1.0 and 64.0.
TEST_F(DeviceStateTest, RenderStatesStartAtDirect3DDefaults)
{
    const struct {
        u32 state, value;
    } cases[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},          {D3DRS_FILLMODE, D3DFILL_SOLID},    {D3DRS_ZWRITEENABLE, 1},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},       {D3DRS_DESTBLEND, D3DBLEND_ZERO},   {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},      {D3DRS_ALPHABLENDENABLE, 0},        {D3DRS_LIGHTING, 1},
        {D3DRS_MULTISAMPLEANTIALIAS, 1},      {D3DRS_COLORWRITEENABLE, 0xF},      {D3DRS_STENCILMASK, 0xFFFFFFFFu},
        {D3DRS_FOGEND, 0x3F800000u},          {D3DRS_POINTSIZE_MAX, 0x42800000u}, {D3DRS_SCISSORTESTENABLE, 0},
        {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
    };
    for (const auto& c : cases) {
        // The value starts as 12345 so that a Get which writes nothing fails the comparison.
        u32 value = 12345;
        EXPECT_EQ(device->GetRenderState(c.state, &value), S_OK) << c.state;
        EXPECT_EQ(value, c.value) << "state " << c.state;
    }
    u32 value;
    // These state numbers are refused both when read and when written.
    for (u32 bad : {0u, 6u, 10u, 138u, 210u, 1000u}) {
        EXPECT_EQ(device->GetRenderState(bad, &value), D3DERR_INVALIDCALL) << bad;
        EXPECT_EQ(device->SetRenderState(bad, 1), D3DERR_INVALIDCALL) << bad;
    }
}

// Sampler 15 is the last one accepted and 16 is refused. Stage 8 is refused. Each stage's
// TEXCOORDINDEX starts at its own stage number, which is why stage 5 reads 5.
TEST_F(DeviceStateTest, SamplerAndStageStatesStartAtDefaults)
{
    u32 v;
    device->GetSamplerState(3, D3DSAMP_ADDRESSU, &v);
    EXPECT_EQ(v, D3DTADDRESS_WRAP);
    device->GetSamplerState(15, D3DSAMP_MINFILTER, &v);
    EXPECT_EQ(v, D3DTEXF_POINT);
    device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, D3DTOP_MODULATE);
    device->GetTextureStageState(0, D3DTSS_ALPHAOP, &v);
    EXPECT_EQ(v, D3DTOP_SELECTARG1);
    device->GetTextureStageState(1, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, D3DTOP_DISABLE);
    device->GetTextureStageState(5, D3DTSS_TEXCOORDINDEX, &v);
    EXPECT_EQ(v, 5u);
    device->GetTextureStageState(2, D3DTSS_COLORARG2, &v);
    EXPECT_EQ(v, D3DTA_CURRENT);
    EXPECT_EQ(device->GetSamplerState(16, D3DSAMP_MINFILTER, &v), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
}

// The screen-mode switch saves the 103 states, resets and writes them back.
TEST_F(DeviceStateTest, ResetRestoresDefaultsAndSavedStatesComeBack)
{
    // Every listed state gets its own value, 1000 + i, and is read back into saved. This makes any
    // mix-up between slots visible after the restore.
    const u32* list = RenderStateList();
    std::vector<u32> saved(RENDER_STATE_COUNT);
    for (u32 i = 0; i < RENDER_STATE_COUNT; ++i) {
        ASSERT_EQ(device->SetRenderState(list[i], 1000 + i), S_OK);
        ASSERT_EQ(device->GetRenderState(list[i], &saved[i]), S_OK);
    }
    D3DPRESENT_PARAMETERS p = TestPresentParameters(32, 16);
    // Reset puts states back to their defaults (CULLMODE returns to CCW) and sizes the viewport to
    // the new 32×16 back buffer.
    ASSERT_EQ(device->Reset(&p), S_OK);
    u32 v;
    device->GetRenderState(D3DRS_CULLMODE, &v);
    EXPECT_EQ(v, D3DCULL_CCW);
    for (u32 i = 0; i < RENDER_STATE_COUNT; ++i)
        device->SetRenderState(list[i], saved[i]);
    for (u32 i = 0; i < RENDER_STATE_COUNT; ++i) {
        device->GetRenderState(list[i], &v);
        EXPECT_EQ(v, 1000 + i);
    }
    D3DVIEWPORT9 vp;
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 32u);
    EXPECT_EQ(vp.Height, 16u);
}

TEST_F(DeviceStateTest, ResetKeepsResourcesAndEmptiesBindings)
{
    // The managed texture's contents and the default-pool render target both survive Reset, but
    // texture bindings do not.
    Texture* managed = nullptr;
    Texture* target = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), S_OK);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), S_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, 0), S_OK);
    static_cast<u32*>(locked.pBits)[0] = 0x12345678;
    managed->UnlockRect(0);
    device->SetTexture(0, managed);

    D3DPRESENT_PARAMETERS p = TestPresentParameters(64, 48);
    ASSERT_EQ(device->Reset(&p), S_OK);

    // The variable starts non-null so the test can see that GetTexture really wrote null.
    Texture* bound = reinterpret_cast<Texture*>(1);
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    EXPECT_EQ(static_cast<u32*>(locked.pBits)[0], 0x12345678u);
    managed->UnlockRect(0);
    Surface* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), S_OK);
    EXPECT_EQ(device->ColorFill(level, nullptr, 0xFF00FF00), S_OK);
    EXPECT_EQ(ReadBack(level)[5], 0xFF00FF00u);
    level->Release();
    managed->Release();
    target->Release();
}

TEST_F(DeviceStateTest, SetRenderTargetResetsViewportAndScissor)
{
    Texture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(20, 10, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture),
              S_OK);
    Surface* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    // A viewport and scissor are set here only so that the render-target change below has
    // something to overwrite.
    D3DVIEWPORT9 small{2, 2, 8, 8, 0.25f, 0.5f};
    ASSERT_EQ(device->SetViewport(&small), S_OK);
    RECT scissor{1, 1, 3, 3};
    device->SetScissorRect(&scissor);
    // Binding a new target resets the viewport to the full 20×10 target with Z from 0 to 1, and
    // the scissor to the same full rectangle.
    ASSERT_EQ(device->SetRenderTarget(0, level), S_OK);
    D3DVIEWPORT9 vp;
    device->GetViewport(&vp);
    EXPECT_EQ(vp.X, 0u);
    EXPECT_EQ(vp.Width, 20u);
    EXPECT_EQ(vp.Height, 10u);
    EXPECT_EQ(vp.MaxZ, 1.0f);
    device->GetScissorRect(&scissor);
    EXPECT_EQ(scissor.right, 20);
    EXPECT_EQ(scissor.bottom, 10);
    // X 10 plus width 20 reaches 30, past the 20-wide target, so this viewport is refused.
    D3DVIEWPORT9 outside{10, 0, 20, 10, 0, 1};
    EXPECT_EQ(device->SetViewport(&outside), D3DERR_INVALIDCALL);

    Surface* current = nullptr;
    // GetRenderTarget returns a counted reference, which is released right after the check.
    device->GetRenderTarget(0, &current);
    EXPECT_EQ(current, level);
    current->Release();
    // Slot 0 cannot be emptied, and slot 1 is refused.
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetRenderTarget(1, level), D3DERR_INVALIDCALL);
    level->Release();
    texture->Release();
}

TEST_F(DeviceStateTest, ScenesAndDrawsFollowDirect3DRules)
{
    struct Vertex {
        f32 x, y, z, rhw;
        u32 colour;
    } quad[4] = {{0, 0, 0, 1, 1}, {1, 0, 0, 1, 2}, {1, 1, 0, 1, 3}, {0, 1, 0, 1, 4}};
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    // A draw or EndScene outside a scene is refused. BeginScene cannot be nested. Present is
    // refused while a scene is open.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), S_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, 12), D3DERR_INVALIDCALL);  // stride too small
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), S_OK);
    // The recorder keeps one entry per accepted draw, with a copy of the vertex bytes. Two fan
    // triangles use 4 vertices.
    ASSERT_EQ(recorder->draws().size(), 1u);
    const RecordedDraw& draw = recorder->draws()[0];
    EXPECT_EQ(draw.vertexCount, 4u);
    ASSERT_EQ(draw.vertices.size(), sizeof quad);
    EXPECT_EQ(std::memcmp(draw.vertices.data(), quad, sizeof quad), 0);

    // Indexed draws need both buffers and stay inside them.
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(Vertex), 0, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &vb),
              S_OK);
    // The index buffer holds 6 16-bit indices, which is two triangles.
    ASSERT_EQ(device->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), S_OK);
    // This draw is refused because neither a stream source nor an index buffer is bound yet.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    device->SetStreamSource(0, vb, 0, sizeof(Vertex));
    device->SetIndices(ib);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), S_OK);
    // Start index 1 plus 6 indices needs 7, which is more than the buffer holds. Base vertex 1
    // plus 4 vertices runs past the 4-vertex buffer.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 1, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    // A draw from memory leaves stream 0 empty.
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex));
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->EndScene(), S_OK);
    // Present succeeds only once the scene has ended, and the recorder counts it.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(recorder->presents(), 1u);
    vb->Release();
    ib->Release();
}

// SetTexture takes a reference of its own, so the caller's Release leaves 1. GetTexture adds one
// more, and unbinding drops the device's reference, which is the last.
TEST_F(DeviceStateTest, BoundResourcesStayAliveUntilUnbound)
{
    Texture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
    device->SetTexture(2, texture);
    EXPECT_EQ(texture->Release(), 1u);  // the device's reference is left
    Texture* bound = nullptr;
    device->GetTexture(2, &bound);
    EXPECT_EQ(bound, texture);
    EXPECT_EQ(bound->Release(), 1u);
    device->SetTexture(2, nullptr);
}

TEST_F(DeviceStateTest, InjectedFailuresAreTheCallsResults)
{
    // With these arguments, only the second of the three creations fails. Failed calls are still
    // counted, so the total is 3.
    recorder->FailCall("CreateTexture", E_OUTOFMEMORY, 1, 1);
    Texture* a = nullptr;
    Texture* b = nullptr;
    Texture* c = nullptr;
    EXPECT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &a), S_OK);
    EXPECT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &b), E_OUTOFMEMORY);
    EXPECT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &c), S_OK);
    EXPECT_EQ(recorder->CountCalls("CreateTexture"), 3u);
    a->Release();
    c->Release();
}

TEST(AdapterTest, OffersModesDepthFormatsAndSampleCounts)
{
    // The recording adapter offers an X8R8G8B8 desktop (format 22) with 5 modes, where mode 2 is
    // 1024×640. It supports D24X8 but not D32, 4 samples but not 8, and pixel shader major version
    // 3.
    Direct3D* d3d = CreateRecordingDirect3D();
    D3DDISPLAYMODE desktop;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), S_OK);
    EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, desktop.Format), 5u);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->EnumAdapterModes(0, desktop.Format, 2, &mode), S_OK);
    EXPECT_EQ(mode.Width, 1024u);
    EXPECT_EQ(mode.Height, 640u);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, 22, 22, D3DFMT_D32), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, 22, 22, D3DFMT_D24X8), S_OK);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, 22, 1, 4, nullptr), S_OK);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, 22, 1, 8, nullptr), D3DERR_NOTAVAILABLE);
    D3DCAPS9 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), S_OK);
    EXPECT_EQ((caps.PixelShaderVersion >> 8) & 0xFF, 3u);
    D3DPRESENT_PARAMETERS p = TestPresentParameters(64, 48);
    // Creating a device with the 8 samples that CheckDeviceMultiSampleType refused is itself
    // refused.
    p.MultiSampleType = 8;
    Device* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3DERR_INVALIDCALL);
    d3d->Release();
}

}  // namespace
}  // namespace plat
