/*
 * Drives StartLoadingScreen and StopLoadingScreen on the recording device from RenderTest, after
 * writing the strip picture CHIP/load_b.tga and, when asked, the background CHIP/load_a.bmp into a
 * temp folder. The tests then read the recorder's draws and presents, the loading globals and the
 * sprite registry count. Stop joins the thread and releases the sprites, so every test either
 * stops explicitly or is stopped by TearDown. Timed waits poll the recorder with a five-second
 * cap, so a stalled thread fails the test rather than hanging it.
 */
#include <chrono>
#include <cstring>
#include <thread>

#include "core/frame_clock.h"
#include "core/graphics.h"
#include "render/frame_ops.h"
#include "render/loading_screen.h"
#include "tests/core/temp_folder.h"
#include "tests/platform/image/image_writers.h"
#include "tests/render/render_fixture.h"

namespace {

using imagetest::Bytes;

// Byte layout of one recorded vertex: a pre-transformed position with rhw, a diffuse colour and
// one texture-coordinate pair. Corner steps through the draw by this size, so the fields must
// match the drawn format.
struct QuadVertex {
    f32 x, y, z, rhw;
    u32 diffuse;
    f32 u, v;
};

class LoadingScreenTest : public RenderTest {
protected:
    void TearDown() override
    {
        // Stopping first joins the loading thread before the base fixture drops the device that
        // thread draws on.
        StopLoadingScreen();
        RenderTest::TearDown();
    }

    // The strip picture is always written, while the background is written only on request, so
    // tests can cover the path without a background.
    void PutPictures(bool background)
    {
        imagetest::TgaLayout strip;
        strip.depth = 32;
        strip.descriptor = 0x28;
        folder.Put("CHIP/load_b.tga", imagetest::WriteTga(strip, imagetest::Colours(256, 256, 8, true)));
        if (background)
            folder.Put("CHIP/load_a.bmp", imagetest::WriteBmp({}, imagetest::Colours(64, 48)));
    }

    // Waits (up to five seconds) until the thread has presented `count` frames.
    bool WaitForPresents(u32 count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (recorder->presents() < count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Checked once more after the loop, so a timeout returns false and the caller's ASSERT
        // fails.
        return recorder->presents() >= count;
    }

    static QuadVertex Corner(const plat::RecordedDraw& draw, int i)
    {
        QuadVertex v;
        // Vertex i starts i × sizeof(QuadVertex) bytes in; the checks below show that corner 0 is
        // the top-left and corner 2 the bottom-right.
        std::memcpy(&v, draw.vertices.data() + i * sizeof v, sizeof v);
        return v;
    }

    TempFolder folder;
};

TEST_F(LoadingScreenTest, WithoutTheStripPictureNoThreadRuns)
{
    PutPictures(false);
    // PutPictures(false) wrote only the strip, so deleting it leaves just a background, which must
    // not be enough to start the thread.
    std::remove(folder.Linux("CHIP/load_b.tga").c_str());
    folder.Put("CHIP/load_a.bmp", imagetest::WriteBmp({}, imagetest::Colours(8, 8)));
    StartLoadingScreen();
    EXPECT_FALSE(g_LoadingThread.joinable());
    EXPECT_EQ(g_LoadingAnimSprite, nullptr);
    EXPECT_EQ(g_FastForwardAllowed, 0u);
    // The screen was cleared to black all the same.
    const std::vector<plat::RecordedCall> clears = CallsNamed("Clear");
    ASSERT_EQ(clears.size(), 1u);
    // For Clear, args[2] is the flags and args[3] the colour: a target-only clear to zero.
    EXPECT_EQ(clears[0].args[2], static_cast<u64>(D3DCLEAR_TARGET));
    EXPECT_EQ(clears[0].args[3], 0u);

    StopLoadingScreen();
    EXPECT_EQ(g_LoadingBackSprite, nullptr);
    EXPECT_EQ(g_FastForwardAllowed, 1u);
    // A sprite count of zero shows Stop released the background sprite even though no thread ran.
    EXPECT_EQ(g_RegistryCount[OBJ_SPRITE], 0);
}

TEST_F(LoadingScreenTest, TheThreadDrawsTheBackgroundAndTheStripCellByCell)
{
    PutPictures(true);
    StartLoadingScreen();
    ASSERT_TRUE(g_LoadingThread.joinable());
    u32 blend = 0;
    g_Device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 1u);
    ASSERT_TRUE(WaitForPresents(2));
    StopLoadingScreen();
    EXPECT_FALSE(g_LoadingThread.joinable());
    EXPECT_EQ(g_LoadingAnimSprite, nullptr);
    EXPECT_EQ(g_LoadingBackSprite, nullptr);
    EXPECT_EQ(g_FastForwardAllowed, 1u);
    EXPECT_EQ(IsInScene(), 0);

    // Two draws a frame: the background over the whole layout, then the strip's cell.
    const std::vector<plat::RecordedDraw>& draws = recorder->draws();
    ASSERT_GE(draws.size(), 4u);
    for (size_t frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const plat::RecordedDraw& back = draws[2 * frame];
        EXPECT_EQ(Corner(back, 0).x, 0.0f);
        EXPECT_EQ(Corner(back, 2).x, 800.0f);
        EXPECT_EQ(Corner(back, 2).y, 600.0f);
        const plat::RecordedDraw& strip = draws[2 * frame + 1];
        EXPECT_EQ(Corner(strip, 0).x, 150.0f);
        EXPECT_EQ(Corner(strip, 0).y, 260.0f);
        EXPECT_EQ(Corner(strip, 2).x, 300.0f);
        EXPECT_EQ(Corner(strip, 2).y, 300.0f);
        // The strip's cell moves down 64 rows per frame in the 256-high picture: frame 0 samples v
        // from 0/256 to 63/256, and frame 1 from 64/256 to 127/256.
        EXPECT_FLOAT_EQ(Corner(strip, 0).v, 64.0f * frame / 256.0f);
        EXPECT_FLOAT_EQ(Corner(strip, 2).v, (64.0f * frame + 63.0f) / 256.0f);
        EXPECT_FLOAT_EQ(Corner(strip, 2).u, 255.0f / 256.0f);
    }
    EXPECT_EQ(recorder->CountCalls("BeginScene"), recorder->CountCalls("EndScene"));
}

TEST_F(LoadingScreenTest, LoadingThatEndsWithinAQuarterSecondShowsNoFrame)
{
    PutPictures(true);
    StartLoadingScreen();
    StopLoadingScreen();
    // An immediate stop comes before the thread's first frame, so nothing is drawn or presented.
    EXPECT_EQ(recorder->presents(), 0u);
    EXPECT_TRUE(recorder->draws().empty());
}

// The pauses end when the stop is asked, but a frame already drawn is still presented.
TEST_F(LoadingScreenTest, AStopDuringAFramesPauseStillPresentsThatFrame)
{
    PutPictures(true);
    StartLoadingScreen();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Two draws make one frame, background then strip. Stopping in that frame's pause must still
    // present it exactly once and leave no scene open.
    while (recorder->draws().size() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    StopLoadingScreen();
    EXPECT_EQ(recorder->draws().size(), 2u);
    EXPECT_EQ(recorder->presents(), 1u);
    EXPECT_EQ(IsInScene(), 0);
}

TEST_F(LoadingScreenTest, AFailedPresentEndsTheThread)
{
    PutPictures(false);
    // Present answers with a lost device, so the thread's first present fails.
    recorder->FailCall("Present", D3DERR_DEVICELOST, 100);
    StartLoadingScreen();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (recorder->CountCalls("Present") == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The thread ended on its own after that present: a live one would try again 750 ms on.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(recorder->CountCalls("Present"), 1u);
    StopLoadingScreen();
    EXPECT_EQ(g_LoadingAnimSprite, nullptr);
}

TEST_F(LoadingScreenTest, StoppingWithoutAThreadReleasesAndAllowsFastForward)
{
    g_FastForwardAllowed = 0;
    StopLoadingScreen();
    // Fast forward is allowed again even with no thread or sprites, so Stop may be called without
    // a matching Start.
    EXPECT_EQ(g_FastForwardAllowed, 1u);
    EXPECT_FALSE(g_LoadingThread.joinable());
}

TEST_F(LoadingScreenTest, TheMainThreadCreatesTexturesWhileTheLoadingScreenDraws)
{
    PutPictures(true);
    for (int i = 0; i < 8; ++i)
        folder.Put("MDL/t" + std::to_string(i) + ".tga", imagetest::WriteTga({}, imagetest::Colours(64, 64)));
    StartLoadingScreen();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    std::vector<SpriteObject*> loaded;
    while (std::chrono::steady_clock::now() < until) {
        SpriteObject* texture = nullptr;
        // The engine path uses backslashes while folder.Put takes forward slashes; the modulo
        // cycles through the eight files written above.
        const std::string path = "MDL\\t" + std::to_string(loaded.size() % 8) + ".tga";
        ASSERT_EQ(LoadModelTexture(&texture, path.c_str()), 1);
        loaded.push_back(texture);
    }
    StopLoadingScreen();
    // At least one present shows the thread drew while the loads ran, not only after them.
    EXPECT_GE(recorder->presents(), 1u);
    for (SpriteObject* s : loaded)
        ReleaseObject(s);
}

}  // namespace
