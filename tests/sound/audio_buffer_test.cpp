// The sound buffer rules shared by the backends, on the null device with a hand-moved clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "platform/audio/audio.h"
#include "platform/time/clock.h"
#include "tests/sound/sound_fixtures.h"

namespace {

using namespace plat;

// Tests move this clock by hand, and SetUp resets it to 5000 so each test starts from the same
// reading; every play-cursor expectation below comes from the milliseconds added to it.
std::atomic<u32> g_now{5000};
// Handed to SetMillisecondSource, so the buffers read their time from g_now and positions advance
// only when a test adds to it.
u32 Now() { return g_now.load(); }

// 8000 Hz 16-bit mono: 16 bytes per millisecond.
constexpr WaveFormatEx MONO16 = {WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
// 8000 samples a second times 2 bytes, divided by 1000, gives 16; so 100 ms of playing moves a
// cursor 1600 bytes and 250 ms moves it 4000.
constexpr u32 BYTES_PER_MS = 16;

// Each test gets its own null device with the hand-moved clock installed; TearDown releases the
// device before it removes the clock source.
class AudioBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 5000;
        SetMillisecondSource(Now);
        ASSERT_EQ(CreateNullSoundDevice(&device_), S_OK);
    }
    void TearDown() override
    {
        SafeRelease(device_);
        SetMillisecondSource(nullptr);
    }
    // Every buffer made here uses MONO16, so the cursor values in these tests count 16 bytes per
    // millisecond; the caller must Release the result.
    SoundBuffer* Make(u32 bytes) { return MakeBuffer(device_, bytes, MONO16); }
    SoundDevice* device_ = nullptr;
};

// The two accepted cases are 8 or 16 bit PCM with one or two channels; each refused format breaks
// one rule: format tag, bit depth, channel count, a rate of 99 or 200001, or a block size of 2
// where 2 channels of 16 bits need 4.
TEST_F(AudioBufferTest, RefusesFormatsAndSizesItCannotPlay)
{
    struct Case {
        const char* what;
        WaveFormatEx format;
        u32 bytes;
        HRESULT expected;
    };
    const Case cases[] = {
        {"16-bit mono", MONO16, 64, S_OK},
        {"8-bit stereo", {WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0}, 64, S_OK},
        {"float samples", {3, 1, 8000, 32000, 4, 32, 0}, 64, DSERR_BADFORMAT},
        {"24-bit", {WAVE_FORMAT_PCM, 1, 8000, 24000, 3, 24, 0}, 63, DSERR_BADFORMAT},
        {"six channels", {WAVE_FORMAT_PCM, 6, 8000, 96000, 12, 16, 0}, 120, DSERR_BADFORMAT},
        {"no channels", {WAVE_FORMAT_PCM, 0, 8000, 0, 0, 16, 0}, 64, DSERR_BADFORMAT},
        {"rate too low", {WAVE_FORMAT_PCM, 1, 99, 198, 2, 16, 0}, 64, DSERR_BADFORMAT},
        {"rate too high", {WAVE_FORMAT_PCM, 1, 200001, 400002, 2, 16, 0}, 64, DSERR_BADFORMAT},
        {"wrong block size", {WAVE_FORMAT_PCM, 2, 8000, 32000, 2, 16, 0}, 64, DSERR_BADFORMAT},
        {"below the smallest buffer", MONO16, 3, DSERR_INVALIDPARAM},
        {"above the largest buffer", MONO16, DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        // The descriptor points at the case's own format, which lives for the whole loop
        // iteration.
        SoundBufferDesc desc = {DSBCAPS_CTRLVOLUME, c.bytes, &c.format};
        SoundBuffer* buffer = nullptr;
        EXPECT_EQ(device_->CreateSoundBuffer(&desc, &buffer), c.expected) << c.what;
        // A failed create must leave the out pointer null and a successful one must fill it, so
        // SafeRelease below only ever sees a real buffer or null.
        EXPECT_EQ(buffer != nullptr, c.expected == S_OK) << c.what;
        SafeRelease(buffer);
    }
    // With no format pointer a secondary buffer is refused as a bad parameter, not as a bad
    // format.
    SoundBufferDesc noFormat = {0, 64, nullptr};
    SoundBuffer* buffer = nullptr;
    EXPECT_EQ(device_->CreateSoundBuffer(&noFormat, &buffer), DSERR_INVALIDPARAM);
}

// A short sound and a song (whose bytes are mapped on their own) alike.
TEST_F(AudioBufferTest, ReportsItsCapsFormatAndStartsSilentStoppedAtZero)
{
    // 5 << 20 is 5,242,880, plus 6 gives 5,242,886 bytes for the song case.
    for (u32 bytes : {100u, (5u << 20) + 6}) {
        SCOPED_TRACE(bytes);
        SoundBuffer* b = Make(bytes);
        SoundBufferCaps caps = {};
        WaveFormatEx format = {};
        ASSERT_EQ(b->GetCaps(&caps), S_OK);
        ASSERT_EQ(b->GetFormat(&format), S_OK);
        EXPECT_EQ(caps.bufferBytes, bytes);
        EXPECT_EQ(caps.flags, DSBCAPS_CTRLVOLUME);
        EXPECT_EQ(std::memcmp(&format, &MONO16, sizeof format), 0);
        // Status 0 means neither the playing nor the looping bit is set.
        EXPECT_EQ(BufferStatus(b), 0u);
        EXPECT_EQ(PlayCursor(b), 0u);
        void* p1;
        void* p2;
        u32 n1, n2;
        // Locking the whole buffer from 0 gives a single span covering every byte, and each must
        // read as zero.
        ASSERT_EQ(b->Lock(0, bytes, &p1, &n1, &p2, &n2, 0), S_OK);
        ASSERT_EQ(n1, bytes);
        for (u32 i = 0; i < n1; ++i)
            ASSERT_EQ(static_cast<u8*>(p1)[i], 0);
        static_cast<u8*>(p1)[bytes - 1] = 0x5A;  // the last byte is the sound's own
        EXPECT_EQ(b->Unlock(p1, n1, p2, n2), S_OK);
        // A second lock over the last two bytes shows the write survived the unlock; index 1 of
        // that span is byte bytes - 1.
        ASSERT_EQ(b->Lock(bytes - 2, 2, &p1, &n1, &p2, &n2, 0), S_OK);
        EXPECT_EQ(static_cast<u8*>(p1)[1], 0x5A);
        EXPECT_EQ(b->Unlock(p1, n1, p2, n2), S_OK);
        b->Release();
    }
}

TEST_F(AudioBufferTest, LockSplitsRangesThatPassTheEnd)
{
    SoundBuffer* b = Make(1000);
    struct Case {
        u32 offset, bytes, flags;
        HRESULT hr;
        u32 first, firstBytes, secondBytes;
    };
    // Expected columns are the p1 offset from base and the two span lengths; 900 + 300 in 1000
    // bytes gives 100 bytes at 900 and 200 from the start, and DSBLOCK_ENTIREBUFFER ignores the
    // byte count and locks all 1000 from 500, split 500 and 500.
    const Case cases[] = {
        {0, 1000, 0, S_OK, 0, 1000, 0},
        {100, 200, 0, S_OK, 100, 200, 0},
        {900, 300, 0, S_OK, 900, 100, 200},
        {999, 1000, 0, S_OK, 999, 1, 999},
        {500, 0, DSBLOCK_ENTIREBUFFER, S_OK, 500, 500, 500},
        {1000, 1, 0, DSERR_INVALIDPARAM, 0, 0, 0},
        {0, 1001, 0, DSERR_INVALIDPARAM, 0, 0, 0},
        {0, 0, 0, DSERR_INVALIDPARAM, 0, 0, 0},
    };
    // base comes from a one-byte lock at 0, so every expected pointer below is base plus an
    // offset.
    u8* base = nullptr;
    {
        void* p1;
        u32 n1;
        ASSERT_EQ(b->Lock(0, 1, &p1, &n1, nullptr, nullptr, 0), S_OK);
        base = static_cast<u8*>(p1);
        b->Unlock(p1, n1, nullptr, 0);
    }
    for (const Case& c : cases) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        // Seeding the counts with 7 and the pointers with null means a success that left any of
        // them untouched fails the checks below.
        u32 n1 = 7, n2 = 7;
        ASSERT_EQ(b->Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2, c.flags), c.hr) << c.offset << "+" << c.bytes;
        if (FAILED(c.hr)) {
            EXPECT_EQ(p1, nullptr);
            continue;
        }
        EXPECT_EQ(p1, base + c.first);
        EXPECT_EQ(n1, c.firstBytes);
        EXPECT_EQ(n2, c.secondBytes);
        // A range that does not wrap leaves p2 null; one that wraps continues at the buffer start.
        EXPECT_EQ(p2, c.secondBytes ? base : nullptr);
        EXPECT_EQ(b->Unlock(p1, n1, p2, n2), S_OK);
    }
    // Pointers from elsewhere are refused.
    u8 other[4];
    EXPECT_EQ(b->Unlock(other, 4, nullptr, 0), DSERR_INVALIDPARAM);
    // A span that starts inside the buffer but runs past its end (900 + 200 > 1000) is refused as
    // well.
    EXPECT_EQ(b->Unlock(base + 900, 200, nullptr, 0), DSERR_INVALIDPARAM);
    b->Release();
}

TEST_F(AudioBufferTest, WriteCursorRunsAheadWhilePlaying)
{
    SoundBuffer* b = Make(16000);  // one second
    // Seeking while stopped puts both cursors at 3200.
    b->SetCurrentPosition(3200);
    u32 play = 0, write = 0;
    b->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 3200u);
    EXPECT_EQ(write, 3200u);
    b->Play(0, 0, 0);
    g_now += 100;
    b->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 3200u + 100 * BYTES_PER_MS);
    // After 100 ms, play is 3200 + 1600 = 4800 and write leads it by 10 ms of data, 160 bytes, at
    // 4960.
    EXPECT_EQ(write, play + 10 * BYTES_PER_MS);

    void* p1;
    void* p2;
    u32 n1, n2;
    // The clock has not moved since the position was read, so the lock must start at that write
    // cursor rather than at offset 0.
    ASSERT_EQ(b->Lock(0, 64, &p1, &n1, &p2, &n2, DSBLOCK_FROMWRITECURSOR), S_OK);
    void* expected = nullptr;
    u32 any;
    b->Unlock(p1, n1, p2, n2);
    ASSERT_EQ(b->Lock(write, 1, &expected, &any, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(p1, expected);
    b->Unlock(expected, any, nullptr, 0);
    b->Release();
}

TEST_F(AudioBufferTest, StopKeepsThePositionAndPlayResumesThere)
{
    SoundBuffer* b = Make(16000);
    b->Play(0, 0, 0);
    EXPECT_EQ(BufferStatus(b), DSBSTATUS_PLAYING);
    g_now += 250;
    b->Stop();
    EXPECT_EQ(BufferStatus(b), 0u);
    g_now += 400;
    // The 400 ms spent stopped add nothing: the cursor holds 250 ms, 4000 bytes.
    EXPECT_EQ(PlayCursor(b), 250 * BYTES_PER_MS);
    b->Play(0, 0, 0);
    g_now += 100;
    // Resuming for 100 ms continues from 4000, giving 350 ms, 5600 bytes.
    EXPECT_EQ(PlayCursor(b), 350 * BYTES_PER_MS);
    b->Release();
}

TEST_F(AudioBufferTest, PlayOnAPlayingBufferDoesNotRestartIt)
{
    SoundBuffer* b = Make(16000);
    b->Play(0, 0, 0);
    g_now += 300;
    b->Play(0, 0, 0);
    g_now += 100;
    // The second Play left the cursor alone: 300 + 100 ms give 6400 bytes.
    EXPECT_EQ(PlayCursor(b), 400 * BYTES_PER_MS);
    // Switching to looping while playing keeps the place too.
    b->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_EQ(BufferStatus(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    g_now += 700;  // 1.1 s into a 1 s sound
    // 300 + 100 + 700 = 1100 ms in a 1000 ms buffer wraps to 100 ms, 1600 bytes.
    EXPECT_EQ(PlayCursor(b), 100 * BYTES_PER_MS);
    b->Release();
}

TEST_F(AudioBufferTest, APlayOnceSoundEndsAtZeroAndALoopingOneWraps)
{
    // 1600 bytes divided by 16 bytes a millisecond is 100 ms.
    SoundBuffer* once = Make(1600);  // 100 ms
    SoundBuffer* loop = Make(1600);
    once->Play(0, 0, 0);
    loop->Play(0, 0, DSBPLAY_LOOPING);
    g_now += 99;
    EXPECT_EQ(BufferStatus(once), DSBSTATUS_PLAYING);
    g_now += 1;
    // At exactly 100 ms the play-once sound stops and its cursor returns to 0.
    EXPECT_EQ(BufferStatus(once), 0u);
    EXPECT_EQ(PlayCursor(once), 0u);
    g_now += 130;  // 230 ms
    EXPECT_EQ(BufferStatus(loop), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // 230 ms in a 100 ms loop wraps twice, leaving 30 ms, 480 bytes.
    EXPECT_EQ(PlayCursor(loop), 30 * BYTES_PER_MS);
    // Played again, the ended sound starts from its beginning.
    once->Play(0, 0, 0);
    g_now += 50;
    EXPECT_EQ(PlayCursor(once), 50 * BYTES_PER_MS);
    once->Release();
    loop->Release();
}

TEST_F(AudioBufferTest, SetCurrentPositionSeeksPlayingAndStoppedBuffers)
{
    SoundBuffer* b = Make(16001);  // an odd tail byte that no frame covers
    EXPECT_EQ(b->SetCurrentPosition(16001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetCurrentPosition(16000), S_OK);
    // A position equal to the size is refused; 16000 lands on 15998, the start of the last whole
    // two-byte frame, since a frame at 16000 would hold only the tail byte.
    EXPECT_EQ(PlayCursor(b), 15998u);
    EXPECT_EQ(b->SetCurrentPosition(801), S_OK);
    EXPECT_EQ(PlayCursor(b), 800u);  // whole samples
    b->Play(0, 0, 0);
    g_now += 10;
    b->SetCurrentPosition(8000);
    g_now += 10;
    // The seek takes effect while playing: 8000 plus 10 ms gives 8160, and the 10 ms before the
    // seek do not count.
    EXPECT_EQ(PlayCursor(b), 8000 + 10 * BYTES_PER_MS);
    b->Release();
}

TEST_F(AudioBufferTest, VolumeIsKeptExactlyAndOutOfRangeValuesAreRefused)
{
    SoundBuffer* b = Make(64);
    i32 volume = 1;
    b->GetVolume(&volume);
    // The variable is seeded with 1 so a GetVolume that wrote nothing would show; a new buffer
    // reads 0.
    EXPECT_EQ(volume, 0);
    for (i32 v : {0, -1, -150, -1234, -9999, -10000}) {
        ASSERT_EQ(b->SetVolume(v), S_OK);
        b->GetVolume(&volume);
        EXPECT_EQ(volume, v);
    }
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    b->GetVolume(&volume);
    // Refused values leave the last accepted volume, -10000, in place.
    EXPECT_EQ(volume, -10000);
    b->Release();
}

TEST_F(AudioBufferTest, ThePrimaryBufferNeedsNoSizeOrFormat)
{
    SoundBufferDesc primary = {DSBCAPS_PRIMARYBUFFER, 0, nullptr};
    SoundBuffer* b = nullptr;
    ASSERT_EQ(device_->CreateSoundBuffer(&primary, &b), S_OK);
    SoundBufferCaps caps = {};
    b->GetCaps(&caps);
    EXPECT_EQ(caps.flags, DSBCAPS_PRIMARYBUFFER);
    b->Release();
    SoundBufferDesc sized = {DSBCAPS_PRIMARYBUFFER, 64, nullptr};
    // The flag alone with no format is accepted, but adding a size is refused; b still held the
    // released pointer, so the check below shows a failed create resets it to null.
    EXPECT_EQ(device_->CreateSoundBuffer(&sized, &b), DSERR_INVALIDPARAM);
    EXPECT_EQ(b, nullptr);
}

}  // namespace
