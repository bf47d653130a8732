// A device that plays nothing: each buffer's play cursor advances with TimeGetTime() at the
// buffer's byte rate, so tests drive positions, ends and looping with an injected clock.
#include "platform/audio/pcm_buffer.h"
#include "platform/time/clock.h"

namespace plat {
namespace {

class NullSoundBuffer final : public PcmSoundBuffer {
public:
    explicit NullSoundBuffer(const SoundBufferDesc& desc) : PcmSoundBuffer(desc) {}

protected:
    HRESULT StartVoice(u32 position, bool) override
    {
        Rebase(position);
        return S_OK;
    }
    void StopVoice() override {}
    void SeekVoice(u32 position) override { Rebase(position); }
    void SetVoiceLooping(bool) override { Rebase(static_cast<u32>(Travelled() % PlayableBytes())); }
    bool VoiceRunning() override { return looping_ || Travelled() < PlayableBytes(); }
    u32 VoicePosition() override
    {
        u64 travelled = Travelled();
        if (!looping_ && travelled >= PlayableBytes())
            return 0;
        return static_cast<u32>(travelled % PlayableBytes());
    }
    void ApplyVolume(i32) override {}

private:
    void Rebase(u32 position)
    {
        startPosition_ = position;
        startMs_ = TimeGetTime();
    }
    // Bytes from the start of the buffer to where the voice is now, not yet wrapped.
    u64 Travelled() const
    {
        u32 elapsedMs = TimeGetTime() - startMs_;
        u64 frames = u64{elapsedMs} * format_.samplesPerSec / 1000;
        return startPosition_ + frames * format_.blockAlign;
    }

    u32 startPosition_ = 0;
    u32 startMs_ = 0;
};

class NullSoundDevice final : public PcmSoundDevice {
protected:
    HRESULT CreateSecondaryBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer) override
    {
        *buffer = new NullSoundBuffer(desc);
        return S_OK;
    }
};

}  // namespace

HRESULT CreateNullSoundDevice(SoundDevice** device)
{
    if (!device)
        return DSERR_INVALIDPARAM;
    *device = new NullSoundDevice;
    return S_OK;
}

}  // namespace plat
