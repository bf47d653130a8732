// The sound device on OpenAL Soft: one AL buffer and one source per sound buffer. The PCM
// copy in the base class stays authoritative; the AL buffer is filled from it whenever the
// source is not playing it (AL refuses to change the storage of a buffer in use).
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/pcm_buffer.h"

namespace plat {
namespace {

class AlSoundDevice final : public PcmSoundDevice {
public:
    AlSoundDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}

    // One context per device; another device of the process may have made its own current.
    void MakeCurrent()
    {
        if (alcGetCurrentContext() != context_)
            alcMakeContextCurrent(context_);
    }

protected:
    ~AlSoundDevice() override
    {
        if (alcGetCurrentContext() == context_)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }
    HRESULT CreateSecondaryBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer) override;

private:
    ALCdevice* device_;
    ALCcontext* context_;
};

class AlSoundBuffer final : public PcmSoundBuffer {
public:
    AlSoundBuffer(AlSoundDevice* device, const SoundBufferDesc& desc) : PcmSoundBuffer(desc), device_(device)
    {
        device_->AddRef();  // the context must outlive its sources
    }

    HRESULT Create()
    {
        device_->MakeCurrent();
        alGetError();
        alGenBuffers(1, &buffer_);
        if (alGetError() != AL_NO_ERROR)
            return E_OUTOFMEMORY;
        hasBuffer_ = true;
        alGenSources(1, &source_);
        if (alGetError() != AL_NO_ERROR)
            return E_OUTOFMEMORY;
        hasSource_ = true;
        // Heard as is: no distance attenuation, no panning of mono sounds.
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
        return S_OK;
    }

protected:
    ~AlSoundBuffer() override
    {
        device_->MakeCurrent();
        if (hasSource_) {
            alSourceStop(source_);
            alSourcei(source_, AL_BUFFER, 0);
            alDeleteSources(1, &source_);
        }
        if (hasBuffer_)
            alDeleteBuffers(1, &buffer_);
        device_->Release();
    }

    HRESULT StartVoice(u32 position, bool looping) override
    {
        device_->MakeCurrent();
        if (stale_) {
            HRESULT hr = Upload();
            if (FAILED(hr))
                return hr;
        }
        alSourcei(source_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        alSourcei(source_, AL_BYTE_OFFSET, static_cast<ALint>(position));
        alSourcePlay(source_);
        return S_OK;
    }
    void StopVoice() override
    {
        device_->MakeCurrent();
        alSourceStop(source_);
    }
    void SeekVoice(u32 position) override
    {
        device_->MakeCurrent();
        alSourcei(source_, AL_BYTE_OFFSET, static_cast<ALint>(position));
    }
    void SetVoiceLooping(bool looping) override
    {
        device_->MakeCurrent();
        alSourcei(source_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    }
    bool VoiceRunning() override
    {
        device_->MakeCurrent();
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    u32 VoicePosition() override
    {
        device_->MakeCurrent();
        ALint offset = 0;
        alGetSourcei(source_, AL_BYTE_OFFSET, &offset);
        u32 position = offset > 0 ? static_cast<u32>(offset) : 0;
        return position < PlayableBytes() ? position : 0;
    }
    void ApplyVolume(i32 volume) override
    {
        device_->MakeCurrent();
        alSourcef(source_, AL_GAIN, std::pow(10.0f, static_cast<float>(volume) / 2000.0f));
    }

    // A lock keeps a copy of what it maps, so that its unlock can tell reading (the level
    // meter) from writing. Written bytes reach AL at once when the source is idle, else from
    // the next start on.
    void SamplesLocked(const u8* part1, u32 bytes1, const u8* part2, u32 bytes2) override
    {
        snapshot_.clear();
        if (stale_)
            return;
        snapshot_.assign(part1, part1 + bytes1);
        if (part2)
            snapshot_.insert(snapshot_.end(), part2, part2 + bytes2);
    }
    HRESULT SamplesUnlocked(const u8* part1, u32 bytes1, const u8* part2, u32 bytes2) override
    {
        bool same = !stale_ && snapshot_.size() == size_t{bytes1} + bytes2 &&
                    std::equal(part1, part1 + bytes1, snapshot_.begin()) &&
                    std::equal(part2, part2 + bytes2, snapshot_.begin() + bytes1);
        if (same)
            return S_OK;
        stale_ = true;
        return playing_ ? S_OK : Upload();
    }

private:
    HRESULT Upload()
    {
        device_->MakeCurrent();
        ALenum format = format_.channels == 2 ? (format_.bitsPerSample == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                                              : (format_.bitsPerSample == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
        alGetError();
        alSourcei(source_, AL_BUFFER, 0);
        alBufferData(buffer_, format, pcm_.data(), static_cast<ALsizei>(PlayableBytes()),
                     static_cast<ALsizei>(format_.samplesPerSec));
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
        if (alGetError() != AL_NO_ERROR)
            return E_FAIL;
        stale_ = false;
        return S_OK;
    }

    AlSoundDevice* device_;
    ALuint buffer_ = 0;
    ALuint source_ = 0;
    bool hasBuffer_ = false;
    bool hasSource_ = false;
    bool stale_ = true;  // the AL buffer lags the PCM copy
    std::vector<u8> snapshot_;
};

HRESULT AlSoundDevice::CreateSecondaryBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer)
{
    auto* created = new AlSoundBuffer(this, desc);
    HRESULT hr = created->Create();
    if (FAILED(hr)) {
        created->Release();
        return hr;
    }
    *buffer = created;
    return S_OK;
}

}  // namespace

HRESULT CreateOpenALSoundDevice(SoundDevice** device)
{
    if (!device)
        return DSERR_INVALIDPARAM;
    *device = nullptr;
    ALCdevice* alDevice = alcOpenDevice(nullptr);
    if (!alDevice)
        return DSERR_NODRIVER;
    ALCcontext* context = alcCreateContext(alDevice, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(alDevice);
        return DSERR_NODRIVER;
    }
    *device = new AlSoundDevice(alDevice, context);
    return S_OK;
}

}  // namespace plat
