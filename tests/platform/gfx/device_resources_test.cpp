// Pools, locks, clears and copies on the recording device (its GPU images live in memory).
#include "tests/platform/gfx/recording_fixture.h"

namespace plat {
namespace {

using DeviceResourcesTest = RecordingTest;

// Returns level 0 of the texture through GetSurfaceLevel. The surface carries its own reference,
// so each caller releases it separately from the texture, as the copy test's final loop does.
Surface* Level0(Texture* texture)
{
    Surface* s = nullptr;
    texture->GetSurfaceLevel(0, &s);
    return s;
}

// Only the managed and system-memory pools can be locked. The default pool refuses with or without
// render-target usage. A failed lock leaves nothing locked, so the unlock below is refused in
// every case.
TEST_F(DeviceResourcesTest, LocksFollowThePool)
{
    const struct {
        u32 pool, usage;
        HRESULT lock;
    } cases[] = {
        {D3DPOOL_MANAGED, 0, S_OK},
        {D3DPOOL_SYSTEMMEM, 0, S_OK},
        {D3DPOOL_DEFAULT, 0, D3DERR_INVALIDCALL},
        {D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, D3DERR_INVALIDCALL},
    };
    for (const auto& c : cases) {
        Texture* t = nullptr;
        ASSERT_EQ(device->CreateTexture(8, 4, 1, c.usage, D3DFMT_A8R8G8B8, c.pool, &t), S_OK);
        D3DLOCKED_RECT locked;
        RECT part{2, 1, 4, 3};
        EXPECT_EQ(t->LockRect(0, &locked, &part, 0), c.lock) << c.pool;
        if (c.lock == S_OK) {
            // The pitch is a whole row of 8 A8R8G8B8 texels (8 × 4 = 32 bytes), even though the
            // locked part is only 2 texels wide.
            EXPECT_EQ(locked.Pitch, 32);
            EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
            EXPECT_EQ(t->UnlockRect(0), S_OK);
        }
        // Every texture is unlocked at this point: either it was unlocked just above, or it was
        // never locked.
        EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);
        // The right edge 9 is past the width of 8, so the rectangle is refused.
        RECT outside{6, 0, 9, 1};
        EXPECT_EQ(t->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
        t->Release();
    }
    Texture* t = nullptr;
    // A render target in the managed pool is refused, and so are a level count of 3, a zero width
    // and the D16 depth format as a managed texture.
    EXPECT_EQ(device->CreateTexture(8, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(8, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_D16, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
}

// The target is 64×48, as the row stride and the (63, 47) probe show. The first clear sets the
// whole target to 0x102030, and the two rectangles then overwrite parts of it.
TEST_F(DeviceResourcesTest, ClearCoversRectanglesInsideViewportAndScissor)
{
    Surface* target = nullptr;
    device->GetRenderTarget(0, &target);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00102030, 1.0f, 0), S_OK);
    D3DRECT rects[2] = {{0, 0, 4, 2}, {60, 40, 70, 50}};
    ASSERT_EQ(device->Clear(2, rects, D3DCLEAR_TARGET, 0x11FF0000, 0.0f, 0), S_OK);
    // Right and bottom are exclusive, so this scissor covers only (10,10) and (11,10). With the
    // scissor test on, a full clear reaches just those two pixels.
    RECT scissor{10, 10, 12, 11};
    device->SetScissorRect(&scissor);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), S_OK);

    const std::vector<u32> px = ReadBack(target);
    auto at = [&](int x, int y) { return px[y * 64 + x]; };
    // The back buffer is X8R8G8B8: alpha reads as opaque.
    EXPECT_EQ(at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(at(3, 1), 0xFFFF0000u);
    EXPECT_EQ(at(4, 1), 0xFF102030u);
    EXPECT_EQ(at(63, 47), 0xFFFF0000u);  // the second rectangle, cut to the target
    EXPECT_EQ(at(59, 47), 0xFF102030u);
    EXPECT_EQ(at(10, 10), 0xFF0000FFu);
    EXPECT_EQ(at(11, 10), 0xFF0000FFu);
    EXPECT_EQ(at(12, 10), 0xFF102030u);
    EXPECT_EQ(at(10, 11), 0xFF102030u);

    // A rectangle count of 1 with no rectangle array is refused. A stencil clear works with the
    // bound D24S8 buffer, and once no depth buffer is bound, a z-buffer clear is refused.
    EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1, 0), S_OK);  // D24S8 has stencil
    device->SetDepthStencilSurface(nullptr);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1, 0), D3DERR_INVALIDCALL);
    target->Release();
}

// The device copies only what Direct3D 9 allows; the engine falls back to locks for the rest.
TEST_F(DeviceResourcesTest, CopiesFollowThePoolRules)
{
    Texture* rtTex = nullptr;
    Texture* managed = nullptr;
    Texture* plainTex = nullptr;
    Surface* sysmem = nullptr;
    Surface* small = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rtTex), S_OK);
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), S_OK);
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plainTex), S_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sysmem), S_OK);
    ASSERT_EQ(device->CreateRenderTarget(4, 4, D3DFMT_X8R8G8B8, 0, 0, 0, &small), S_OK);
    Surface* rt = Level0(rtTex);
    Surface* man = Level0(managed);
    Surface* plain = Level0(plainTex);

    // System memory into the GPU, then a fill, then back out.
    D3DLOCKED_RECT locked;
    // Each of the 64 texels gets 0x80000000 + i, so a texel's value names its index: texel 2 holds
    // 0x80000002, and texel 63 holds 0x8000003F.
    ASSERT_EQ(sysmem->LockRect(&locked, nullptr, 0), S_OK);
    for (int i = 0; i < 64; ++i)
        static_cast<u32*>(locked.pBits)[i] = 0x80000000u + i;
    sysmem->UnlockRect();
    ASSERT_EQ(device->UpdateSurface(sysmem, nullptr, rt, nullptr), S_OK);
    // The fill covers texels 0 and 1 of the first row only. Texel 2 therefore keeps the value that
    // was uploaded.
    RECT fill{0, 0, 2, 1};
    ASSERT_EQ(device->ColorFill(rt, &fill, 0x7F00FF00), S_OK);
    std::vector<u32> px = ReadBack(rt);
    EXPECT_EQ(px[0], 0x7F00FF00u);
    EXPECT_EQ(px[2], 0x80000002u);
    EXPECT_EQ(px[63], 0x8000003Fu);

    // A halving stretch into an X8R8G8B8 target: alpha becomes opaque.
    ASSERT_EQ(device->StretchRect(rt, nullptr, small, nullptr, D3DTEXF_POINT), S_OK);
    // With point sampling at half size, small (x, y) takes rt (2x, 2y). Pixel 1 reads texel 2, and
    // pixel 5 (x1, y1) reads rt (2, 2), which is index 18 = 0x12. Alpha reads as 0xFF.
    px = ReadBack(small);
    EXPECT_EQ(px[1], 0xFF000002u);
    EXPECT_EQ(px[4 + 1], 0xFF000012u);

    // Each call runs while the array is built, in the order listed, and the loop below only
    // compares the stored results.
    const struct {
        const char* what;
        HRESULT got, expected;
    } refused[] = {
        {"stretch from managed", device->StretchRect(man, nullptr, rt, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL},
        {"stretch into managed", device->StretchRect(rt, nullptr, man, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL},
        {"stretch into plain texture", device->StretchRect(rt, nullptr, plain, nullptr, D3DTEXF_NONE),
         D3DERR_INVALIDCALL},
        {"stretch onto itself", device->StretchRect(rt, nullptr, rt, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL},
        {"read back into managed", device->GetRenderTargetData(rt, man), D3DERR_INVALIDCALL},
        {"read back other size", device->GetRenderTargetData(small, sysmem), D3DERR_INVALIDCALL},
        {"update into managed", device->UpdateSurface(sysmem, nullptr, man, nullptr), D3DERR_INVALIDCALL},
        {"fill managed", device->ColorFill(man, nullptr, 0), D3DERR_INVALIDCALL},
        {"fill plain texture", device->ColorFill(plain, nullptr, 0), D3DERR_INVALIDCALL},
        {"update into other format", device->UpdateSurface(sysmem, nullptr, small, nullptr), D3DERR_INVALIDCALL},
    };
    for (const auto& r : refused)
        EXPECT_EQ(r.got, r.expected) << r.what;
    // The first rectangle runs one column past the 8-wide source. The second has zero width (left
    // = right = 3).
    RECT beyond{0, 0, 9, 8};
    EXPECT_EQ(device->StretchRect(rt, &beyond, small, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    RECT empty{3, 3, 3, 4};
    EXPECT_EQ(device->StretchRect(rt, &empty, small, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);

    // The surfaces are released alongside their textures because Level0 gave each surface its own
    // reference.
    for (Unknown* u : std::initializer_list<Unknown*>{rt, man, plain, rtTex, managed, plainTex, sysmem, small})
        u->Release();
}

// Releasing the texture leaves a count of 1, the surface's reference. The surface's description
// can still be read after that.
TEST_F(DeviceResourcesTest, SurfaceKeepsItsTextureAlive)
{
    Texture* t = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t), S_OK);
    Surface* s = Level0(t);
    EXPECT_EQ(t->Release(), 1u);  // the surface holds the other reference
    D3DSURFACE_DESC desc;
    ASSERT_EQ(s->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Pool, static_cast<u32>(D3DPOOL_MANAGED));
    s->Release();
}

// In a 64-byte buffer, a size of 0 locks all of it, and a second lock is refused. Offset 60 + size
// 8 = 68 overruns the buffer, while 56 + 8 = 64 fits exactly.
TEST_F(DeviceResourcesTest, BuffersLockWithinTheirSize)
{
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &vb), S_OK);
    void* data = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), S_OK);
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Unlock(), S_OK);
    EXPECT_EQ(vb->Lock(60, 8, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(56, 8, &data, 0), S_OK);
    vb->Unlock();
    vb->Release();
    IndexBuffer* ib = nullptr;
    // An index buffer needs an index format, so the colour format X8R8G8B8 is refused.
    EXPECT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &ib), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace plat
