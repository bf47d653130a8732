// The save thumbnail on a real OpenGL device (offscreen; Mesa's llvmpipe in CI).
#include <fstream>
#include <iterator>
#include <string>

#include "core/graphics.h"
#include "core/object.h"
#include "render/sprite.h"
#include "screens/save_files.h"
#include "tests/core/temp_folder.h"
#include "tests/platform/gfx/gl_fixture.h"

namespace {

// The prompt's snapshot of the frame and the save thumbnail made from it read the picture
// out of the back buffer at each multisample level the setup offers.
class SnapshotGlTest : public plat::GlTest, public ::testing::WithParamInterface<u32> {
protected:
    void SetUp() override
    {
        plat::GlTest::SetUp();
        Close();
        Open(64, 64, GetParam());
        g_Device = device;
        g_PresentParams = plat::TestPresentParameters(64, 64);
        g_PresentParams.MultiSampleType = GetParam();
        CreateObjectRegistry();
    }
    void TearDown() override
    {
        DestroyObjectRegistry();
        g_Device = nullptr;
        plat::GlTest::TearDown();
    }

    TempFolder folder;
};

TEST_P(SnapshotGlTest, TheSnapshotAndItsThumbnailHoldTheFrame)
{
    // Red left half, blue right half.
    const D3DRECT right{32, 0, 64, 64};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    device->Clear(1, &right, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    SpriteObject* snapshot = nullptr;
    GrabRenderTarget(&snapshot);
    ASSERT_NE(snapshot, nullptr);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(snapshot->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    const auto texel = [&](u32 x, u32 y) { return static_cast<const u32*>(locked.pBits)[y * locked.Pitch / 4 + x]; };
    EXPECT_EQ(texel(4, 60) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(texel(60, 4) & 0xFFFFFF, 0x0000FFu);
    snapshot->texture->UnlockRect(0);

    WriteThumbnail("thumb.img", snapshot);
    std::ifstream in(folder.path + "/thumb.img", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), THUMBNAIL_FILE_SIZE);
    const auto pixel = [&](u32 x, u32 y) {  // blue, green, red
        const size_t at = y * THUMBNAIL_ROW_BYTES + x * 4;
        return static_cast<u32>(static_cast<u8>(file[at + 2])) << 16 | static_cast<u8>(file[at + 1]) << 8 |
               static_cast<u8>(file[at]);
    };
    EXPECT_EQ(pixel(10, 270), 0xFF0000u);
    EXPECT_EQ(pixel(360, 10), 0x0000FFu);
    ReleaseObject(snapshot);
}

INSTANTIATE_TEST_SUITE_P(Samples, SnapshotGlTest, ::testing::Values(0u, 2u, 4u),
                         [](const auto& info) { return "x" + std::to_string(info.param); });

}  // namespace
