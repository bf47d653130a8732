// The music fade thread: its steps, its end, and its stop from the main thread. This file
// also runs under ThreadSanitizer (sound_fade_tsan_tests), so it uses only the fade's own
// sources: the null device and hand-made sound objects.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "core/memory.h"
#include "core/object_release.h"
#include "sound/bgm_fade.h"

namespace {

using namespace std::chrono_literals;

// What a recording buffer saw; it outlives the buffer.
struct Record {
    std::vector<i32> volumes;
    bool playing = true;
    bool released = false;
};

// A buffer that plays while told to and records every volume set.
class RecordingBuffer final : public plat::SoundBuffer {
public:
    explicit RecordingBuffer(Record* record) : record_(record) {}

    HRESULT Restore() override { return S_OK; }
    HRESULT Lock(u32, u32, void**, u32*, void**, u32*, u32) override { return E_FAIL; }
    HRESULT Unlock(void*, u32, void*, u32) override { return E_FAIL; }
    HRESULT Play(u32, u32, u32) override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    HRESULT GetCurrentPosition(u32*, u32*) override { return E_FAIL; }
    HRESULT SetCurrentPosition(u32) override { return E_FAIL; }
    HRESULT GetStatus(u32* status) override
    {
        *status = record_->playing ? plat::DSBSTATUS_PLAYING : 0;
        return S_OK;
    }
    HRESULT GetCaps(plat::SoundBufferCaps*) override { return E_FAIL; }
    HRESULT GetFormat(plat::WaveFormatEx*) override { return E_FAIL; }
    HRESULT GetVolume(i32* volume) override
    {
        *volume = record_->volumes.empty() ? 0 : record_->volumes.back();
        return S_OK;
    }
    HRESULT SetVolume(i32 volume) override
    {
        record_->volumes.push_back(volume);
        return S_OK;
    }

protected:
    ~RecordingBuffer() override { record_->released = true; }

private:
    Record* record_;
};

SoundObject* WrapBuffer(plat::SoundBuffer* buffer)
{
    auto* sound = MemAllocRecord<SoundObject>();
    InitObjectHeader(sound, OBJ_SOUND);
    sound->buffer = buffer;
    return sound;
}

class BgmFadeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        StopBgmFade(&thread_);
        g_BgmFadeSpeed = 1.0f;
    }
    // Polls once per frame, as the adventure screen does, until the fade has been released.
    void PollUntilEnded()
    {
        for (int frame = 0; frame < 2000 && thread_; ++frame) {
            PollBgmFade(&thread_);
            std::this_thread::sleep_for(5ms);
        }
    }
    void StartRecordedFade(Record* record)
    {
        music_ = WrapBuffer(new RecordingBuffer(record));
        StartBgmFade(&music_, &thread_);
        EXPECT_EQ(music_, nullptr);  // the thread owns it now
        ASSERT_NE(thread_, nullptr);
    }

    SoundObject* music_ = nullptr;
    BgmFadeThread* thread_ = nullptr;
};

TEST_F(BgmFadeTest, WithoutMusicNoThreadStartsAndStopOnlyClearsTheFlag)
{
    StartBgmFade(&music_, &thread_);
    EXPECT_EQ(thread_, nullptr);
    EXPECT_EQ(g_FadingBgm, nullptr);
    g_BgmFadeStop = 1;
    StopBgmFade(&thread_);
    EXPECT_EQ(g_BgmFadeStop.load(), 0u);
}

TEST_F(BgmFadeTest, AtSpeedOneTheFadeSets66StepsAndThenReleasesTheMusic)
{
    Record record;
    StartRecordedFade(&record);
    PollUntilEnded();
    ASSERT_EQ(thread_, nullptr);
    EXPECT_TRUE(record.released);
    EXPECT_EQ(g_FadingBgm, nullptr);
    ASSERT_EQ(record.volumes.size(), 66u);
    for (size_t i = 0; i < 66; ++i)
        EXPECT_EQ(record.volumes[i], -150 * static_cast<i32>(i + 1));
}

TEST_F(BgmFadeTest, StepsFollowTheSpeedFromTheNextStepOn)
{
    Record record;
    g_BgmFadeSpeed = 1.0f;
    StartRecordedFade(&record);
    std::this_thread::sleep_for(120ms);
    g_BgmFadeSpeed = 2.0f;  // steps of 250 from here
    PollUntilEnded();
    ASSERT_TRUE(record.released);

    const std::vector<i32>& v = record.volumes;
    ASSERT_GE(v.size(), 3u);
    EXPECT_EQ(v[0], -150);
    size_t i = 1;
    while (i < v.size() && v[i - 1] - v[i] == 150)
        ++i;
    EXPECT_LT(i, v.size());
    for (; i < v.size(); ++i)
        EXPECT_EQ(v[i - 1] - v[i], 250) << i;
    EXPECT_LE(v.back() - 250, -10000);
}

TEST_F(BgmFadeTest, MusicThatStopsPlayingEndsTheFade)
{
    Record record;
    record.playing = false;
    StartRecordedFade(&record);
    PollUntilEnded();
    EXPECT_TRUE(record.released);
    EXPECT_TRUE(record.volumes.empty());
}

// Hand-made objects on the null device (a looping sound that plays until stopped).
class BgmFadeNullDeviceTest : public BgmFadeTest {
protected:
    void SetUp() override { ASSERT_EQ(plat::CreateNullSoundDevice(&device_), S_OK); }
    void TearDown() override
    {
        BgmFadeTest::TearDown();
        plat::SafeRelease(device_);
    }
    SoundObject* LoopingMusic()
    {
        plat::WaveFormatEx format = {plat::WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
        plat::SoundBufferDesc desc = {plat::DSBCAPS_CTRLVOLUME, 176400, &format};
        plat::SoundBuffer* buffer = nullptr;
        EXPECT_EQ(device_->CreateSoundBuffer(&desc, &buffer), S_OK);
        SoundObject* sound = WrapBuffer(buffer);
        PlaySound(sound, plat::DSBPLAY_LOOPING);
        return sound;
    }
    plat::SoundDevice* device_ = nullptr;
};

TEST_F(BgmFadeNullDeviceTest, StopFromTheMainThreadEndsTheFadeAndReleasesTheMusic)
{
    music_ = LoopingMusic();
    SoundObject* fading = music_;
    AddRefObject(fading);  // to look at it afterwards
    StartBgmFade(&music_, &thread_);
    ASSERT_NE(thread_, nullptr);
    std::this_thread::sleep_for(170ms);

    auto before = std::chrono::steady_clock::now();
    StopBgmFade(&thread_);
    auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_LT(waited, 1s);  // one 50 ms step, with room for a loaded machine
    EXPECT_EQ(thread_, nullptr);
    EXPECT_EQ(g_FadingBgm, nullptr);
    EXPECT_EQ(g_BgmFadeStop.load(), 0u);
    EXPECT_EQ(fading->header.refCount, 1);  // the fade's reference is gone

    i32 volume = GetSoundVolume(fading);
    EXPECT_LT(volume, 0);
    EXPECT_GT(volume, -9900);
    // Nothing lowers it any more.
    std::this_thread::sleep_for(120ms);
    EXPECT_EQ(GetSoundVolume(fading), volume);
    EXPECT_EQ(IsSoundPlaying(fading), 1);
    ReleaseSound(fading);
}

TEST_F(BgmFadeNullDeviceTest, ANewFadeEndsTheOlderOneFirst)
{
    music_ = LoopingMusic();
    SoundObject* first = music_;
    AddRefObject(first);
    StartBgmFade(&music_, &thread_);
    std::this_thread::sleep_for(60ms);

    music_ = LoopingMusic();
    SoundObject* second = music_;
    StartBgmFade(&music_, &thread_);
    EXPECT_EQ(first->header.refCount, 1);  // released by the new start
    EXPECT_EQ(g_FadingBgm, second);
    i32 firstVolume = GetSoundVolume(first);
    std::this_thread::sleep_for(120ms);
    EXPECT_EQ(GetSoundVolume(first), firstVolume);
    StopBgmFade(&thread_);
    ReleaseSound(first);
}

}  // namespace
