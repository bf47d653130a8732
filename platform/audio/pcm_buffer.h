// What the audio backends share: the device's buffer creation rules, the primary buffer, and
// a secondary buffer that keeps the whole sound as PCM bytes (for Lock and the level meter),
// its play state, cursor rules and volume. A backend supplies the voice that makes it heard.
#pragma once
#include <memory>
#include <mutex>

#include "platform/audio/audio.h"

namespace plat {

// PCM, 8 or 16 bits, one or two channels, a rate DirectSound accepts, a consistent block
// size and a buffer size within the device's limits.
HRESULT CheckSecondaryBufferDesc(const SoundBufferDesc& desc);

class PcmSoundDevice : public SoundDevice {
public:
    HRESULT SetCooperativeLevel(void* window, u32 level) override;
    HRESULT CreateSoundBuffer(const SoundBufferDesc* desc, SoundBuffer** buffer) override;

protected:
    // Called with a description that passed CheckSecondaryBufferDesc.
    virtual HRESULT CreateSecondaryBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer) = 0;
};

class PcmSoundBuffer : public SoundBuffer {
public:
    HRESULT Restore() override;
    HRESULT Lock(u32 offset, u32 bytes, void** part1, u32* bytes1, void** part2, u32* bytes2, u32 flags) override;
    HRESULT Unlock(void* part1, u32 bytes1, void* part2, u32 bytes2) override;
    HRESULT Play(u32 reserved, u32 priority, u32 flags) override;
    HRESULT Stop() override;
    HRESULT GetCurrentPosition(u32* playCursor, u32* writeCursor) override;
    HRESULT SetCurrentPosition(u32 position) override;
    HRESULT GetStatus(u32* status) override;
    HRESULT GetCaps(SoundBufferCaps* caps) override;
    HRESULT GetFormat(WaveFormatEx* format) override;
    HRESULT GetVolume(i32* volume) override;
    HRESULT SetVolume(i32 volume) override;

protected:
    explicit PcmSoundBuffer(const SoundBufferDesc& desc);

    // The voice hooks run with mutex_ held. Positions are block-aligned byte offsets below
    // PlayableBytes().
    virtual HRESULT StartVoice(u32 position, bool looping) = 0;
    virtual void StopVoice() = 0;
    virtual void SeekVoice(u32 position) = 0;
    virtual void SetVoiceLooping(bool looping) = 0;
    // False once a sound played once has reached its end.
    virtual bool VoiceRunning() = 0;
    virtual u32 VoicePosition() = 0;
    virtual void ApplyVolume(i32 volume) = 0;
    // After Lock and Unlock of the given parts of pcm_.
    virtual void SamplesLocked(const u8* part1, u32 bytes1, const u8* part2, u32 bytes2) {}
    virtual HRESULT SamplesUnlocked(const u8* part1, u32 bytes1, const u8* part2, u32 bytes2) { return S_OK; }

    // The bytes of whole sample frames; what a voice plays.
    u32 PlayableBytes() const { return static_cast<u32>(pcm_.size()) / format_.blockAlign * format_.blockAlign; }
    u32 AlignToBlock(u32 bytes) const { return bytes / format_.blockAlign * format_.blockAlign; }
    // True while playing; notices a sound that ended by itself.
    bool RefreshPlaying();

    // A buffer's bytes start as silence. A whole sound is megabytes, and the bytes a sound
    // is made with replace them at once: zero pages cost no pass of their own.
    class Bytes {
    public:
        explicit Bytes(size_t size);
        u8* data() { return bytes_.get(); }
        const u8* data() const { return bytes_.get(); }
        size_t size() const { return size_; }

    private:
        struct Free {
            size_t mapped = 0;  // the mapping's length; 0 for a block from calloc
            void operator()(u8* p) const;
        };
        std::unique_ptr<u8, Free> bytes_;
        size_t size_;
    };

    std::mutex mutex_;
    WaveFormatEx format_;
    u32 flags_;
    Bytes pcm_;
    i32 volume_ = 0;
    bool playing_ = false;
    bool looping_ = false;
    u32 position_ = 0;  // while stopped

private:
    u32 WriteCursor(u32 playCursor) const;
    bool InPcm(const void* part, u32 bytes) const;
};

// The device's primary buffer: made at start, used for nothing.
SoundBuffer* NewPrimarySoundBuffer();

}  // namespace plat
