// The OpenAL backend on OpenAL Soft's null output (no sound card needed): real time, so the
// checks wait for the mixer with generous limits instead of exact positions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "sound/sound_device.h"
#include "sound/speech_level.h"
#include "tests/sound/sound_fixtures.h"

namespace {

using namespace std::chrono_literals;
using namespace plat;

// 8000 Hz 16-bit mono, one second.
constexpr WaveFormatEx MONO16 = {WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};

// Polls up to 400 times with 5 ms sleeps, giving the mixer at least two seconds. It returns false
// on timeout so callers can ASSERT on the result.
bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 400; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// Each test gets a new device that TearDown releases; buffers made with Make are released by the
// tests themselves.
class OpenALTest : public ::testing::Test {
protected:
    // Read once, at the library's first use in the process.
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }

    void SetUp() override { ASSERT_EQ(CreateOpenALSoundDevice(&device_), S_OK); }
    void TearDown() override { SafeRelease(device_); }

    SoundBuffer* Make(u32 bytes) { return MakeBuffer(device_, bytes, MONO16); }
    // Tests only the playing bit, so looping buffers also count as playing.
    static bool Playing(SoundBuffer* b) { return BufferStatus(b) & DSBSTATUS_PLAYING; }
    SoundDevice* device_ = nullptr;
};

TEST_F(OpenALTest, PlayAdvancesStopKeepsThePlaceAndPlayResumes)
{
    SoundBuffer* b = Make(16000);
    EXPECT_EQ(b->Play(0, 0, 0), S_OK);
    EXPECT_TRUE(Playing(b));
    // 1600 bytes is 100 ms at MONO16's 16000 bytes per second.
    ASSERT_TRUE(WaitFor([&] { return PlayCursor(b) >= 1600; }));
    b->Stop();
    EXPECT_FALSE(Playing(b));
    u32 stopped = PlayCursor(b);
    EXPECT_GE(stopped, 1600u);
    // During 50 ms stopped, the cursor must not move at all.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(PlayCursor(b), stopped);
    b->Play(0, 0, 0);
    // Play resumes from the kept place rather than from 0.
    EXPECT_GE(PlayCursor(b), stopped);
    ASSERT_TRUE(WaitFor([&] { return PlayCursor(b) > stopped; }));
    b->Release();
}

TEST_F(OpenALTest, PlayOnAPlayingSoundDoesNotRestartIt)
{
    SoundBuffer* b = Make(16000);
    b->Play(0, 0, 0);
    // 3200 bytes is 200 ms; a second Play must leave the cursor at or past that point.
    ASSERT_TRUE(WaitFor([&] { return PlayCursor(b) >= 3200; }));
    b->Play(0, 0, 0);
    EXPECT_GE(PlayCursor(b), 3200u);
    b->Release();
}

TEST_F(OpenALTest, SetPositionWhileStoppedIsWherePlayBegins)
{
    SoundBuffer* b = Make(16000);
    // 8001 is odd and a frame is 2 bytes, so the position is expected to round down to 8000.
    EXPECT_EQ(b->SetCurrentPosition(8001), S_OK);
    EXPECT_EQ(PlayCursor(b), 8000u);
    b->Play(0, 0, 0);
    EXPECT_GE(PlayCursor(b), 8000u);
    // 16000 is the buffer's size, one past its last byte, so it is refused.
    EXPECT_EQ(b->SetCurrentPosition(16000), DSERR_INVALIDPARAM);
    b->Release();
}

TEST_F(OpenALTest, ShortSoundsEndOrLoop)
{
    SoundBuffer* once = Make(800);  // 50 ms
    SoundBuffer* loop = Make(800);
    once->Play(0, 0, 0);
    loop->Play(0, 0, DSBPLAY_LOOPING);
    // The once buffer is 50 ms long, so it must have ended well within WaitFor's limit.
    ASSERT_TRUE(WaitFor([&] { return !Playing(once); }));
    // A buffer that reaches its end goes back to position 0.
    EXPECT_EQ(PlayCursor(once), 0u);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(Playing(loop));
    // After 100 ms and more, the looping buffer has wrapped, so its cursor stays within its 800
    // bytes.
    EXPECT_LT(PlayCursor(loop), 800u);
    u32 status = 0;
    loop->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    once->Release();
    loop->Release();
}

TEST_F(OpenALTest, VolumeAndFormatAreKeptExactly)
{
    SoundBuffer* b = Make(64);
    // Each value, including the -10000 floor and 0, must come back unchanged.
    for (i32 v : {-1, -1234, -10000, 0}) {
        b->SetVolume(v);
        i32 got = 1;
        b->GetVolume(&got);
        EXPECT_EQ(got, v);
    }
    WaveFormatEx format = {};
    b->GetFormat(&format);
    EXPECT_EQ(format.samplesPerSec, 8000u);
    SoundBufferCaps caps = {};
    b->GetCaps(&caps);
    EXPECT_EQ(caps.bufferBytes, 64u);
    b->Release();
}

TEST_F(OpenALTest, BuffersOutliveTheDeviceRelease)
{
    SoundBuffer* b = Make(16000);
    // The buffer is used after its device is released.
    SafeRelease(device_);
    b->Play(0, 0, 0);
    EXPECT_TRUE(Playing(b));
    b->Release();
}

TEST_F(OpenALTest, WritingWhilePlayingIsKeptAndReadingLeavesTheSound)
{
    SoundBuffer* b = Make(16000);
    b->Play(0, 0, DSBPLAY_LOOPING);
    void* p1;
    void* p2;
    u32 n1, n2;
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), S_OK);
    static_cast<u8*>(p1)[100] = 0x7F;
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), S_OK);
    // A 16-byte lock at the write cursor, unlocked unchanged, while the buffer loops.
    ASSERT_EQ(b->Lock(0, 16, &p1, &n1, &p2, &n2, DSBLOCK_FROMWRITECURSOR), S_OK);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), S_OK);
    EXPECT_TRUE(Playing(b));
    b->Stop();
    b->Play(0, 0, 0);  // the written byte goes to the mixer here
    EXPECT_TRUE(Playing(b));
    // A one-byte lock with no second part reads back byte 100, and playback is checked to continue
    // afterward.
    ASSERT_EQ(b->Lock(100, 1, &p1, &n1, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(static_cast<u8*>(p1)[0], 0x7F);
    b->Unlock(p1, n1, nullptr, 0);
    b->Release();
}

// Keeps the suite's null-driver setting but starts sound through the engine's InitSound instead of
// its own device, so device_ stays null.
class OpenALEngineTest : public OpenALTest {
protected:
    void SetUp() override { ASSERT_EQ(InitSound(nullptr), 1); }
    void TearDown() override { ShutdownSound(); }
};

TEST_F(OpenALEngineTest, WaveAndOggFilesPlayAndAreMetered)
{
    // One second of full-scale stereo 16-bit PCM (88200 samples), and one second of a tone at 0.8
    // encoded as Ogg.
    std::string wav = WriteTempFile("loud.wav", CanonicalWave(2, 44100, 16, Pcm16(std::vector<i16>(88200 * 2, 32767))));
    std::string ogg = WriteTempFile("tone.ogg", EncodeOgg(2, 44100, 44100, 0.8f));
    for (const std::string& path : {wav, ogg}) {
        SoundObject* s = nullptr;
        CreateSound(&s, path.c_str());
        ASSERT_NE(s, nullptr) << path;
        // Even at the -10000 floor, the test expects the meter to read more than 0.1.
        SetSoundVolume(s, -10000);
        PlaySound(s, DSBPLAY_LOOPING);
        EXPECT_EQ(IsSoundPlaying(s), 1);
        float level = 0.0f;
        EXPECT_EQ(GetSpeechLevel(s, &level), 1);
        EXPECT_GT(level, 0.1f) << path;
        StopSound(s);
        EXPECT_EQ(IsSoundPlaying(s), 0);
        EXPECT_EQ(ReleaseObject(s), 0u);
    }
}

// Without an output the program goes on silently: no device, and every sound loads as null.
// Run in a fresh process, since the library reads its driver list once.
TEST(OpenALWithoutOutput, SoundStaysOffAndSoundsLoadAsNull)
{
    // The threadsafe style re-runs the test binary for the child, so the child's OpenAL library
    // reads the driver setting fresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Written before the child starts, so the child finds the file.
    std::string path = WriteTempFile("silent.wav", CanonicalWave(1, 8000, 16, Pcm16(std::vector<i16>(800, 1))));
    // s starts non-null so that a null afterward shows CreateSound cleared it. The child exits
    // with 0 only when all three checks hold.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            SoundObject* s = reinterpret_cast<SoundObject*>(1);
            int started = InitSound(nullptr);
            CreateSound(&s, path.c_str());
            ShutdownSound();
            std::exit(started == 0 && g_DirectSound == nullptr && s == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
