/*
 * This wraps the null sound device so that every buffer the program makes reports its calls to the
 * active SoundSpy. The SoundSpy constructor registers itself and restarts sound with
 * CreateSpyDevice as the factory, so each created buffer is a SpyBuffer around a null buffer.
 * Play, Stop, SetCurrentPosition and SetVolume log an event with the play cursor and then forward
 * the call; every other call only forwards. The destructor puts the null device's factory back.
 */
#include "tests/bench/sound_spy.h"

#include "platform/audio/audio.h"
#include "sound/sound_device.h"

namespace {

// While g_Spy is null, buffers neither count themselves nor log.
SoundSpy* g_Spy = nullptr;

class SpyBuffer final : public plat::SoundBuffer {
public:
    // live rises when a buffer is wrapped and falls in its destructor.
    SpyBuffer(plat::SoundBuffer* inner, u32 bytes) : inner_(inner), bytes_(bytes)
    {
        if (g_Spy)
            ++g_Spy->live;
    }

    HRESULT Restore() override { return inner_->Restore(); }
    HRESULT Lock(u32 offset, u32 bytes, void** part1, u32* bytes1, void** part2, u32* bytes2, u32 flags) override
    {
        return inner_->Lock(offset, bytes, part1, bytes1, part2, bytes2, flags);
    }
    HRESULT Unlock(void* part1, u32 bytes1, void* part2, u32 bytes2) override
    {
        return inner_->Unlock(part1, bytes1, part2, bytes2);
    }
    HRESULT Play(u32 reserved, u32 priority, u32 flags) override
    {
        Log("Play", static_cast<i32>(flags));
        return inner_->Play(reserved, priority, flags);
    }
    HRESULT Stop() override
    {
        Log("Stop", 0);
        return inner_->Stop();
    }
    HRESULT GetCurrentPosition(u32* play, u32* write) override { return inner_->GetCurrentPosition(play, write); }
    HRESULT SetCurrentPosition(u32 position) override
    {
        Log("SetCurrentPosition", static_cast<i32>(position));
        return inner_->SetCurrentPosition(position);
    }
    HRESULT GetStatus(u32* status) override { return inner_->GetStatus(status); }
    HRESULT GetCaps(plat::SoundBufferCaps* caps) override { return inner_->GetCaps(caps); }
    HRESULT GetFormat(plat::WaveFormatEx* format) override { return inner_->GetFormat(format); }
    HRESULT GetVolume(i32* volume) override { return inner_->GetVolume(volume); }
    HRESULT SetVolume(i32 volume) override
    {
        Log("SetVolume", volume);
        return inner_->SetVolume(volume);
    }

protected:
    ~SpyBuffer() override
    {
        if (g_Spy)
            --g_Spy->live;
        // Each SpyBuffer releases the one inner buffer it wraps.
        inner_->Release();
    }

private:
    // The cursor is read before the forwarded call runs, so the event records where play stood
    // before it. Events are keyed only by buffer size.
    void Log(const char* what, i32 value)
    {
        u32 play = 0, write = 0;
        inner_->GetCurrentPosition(&play, &write);
        if (g_Spy)
            g_Spy->events.push_back({bytes_, what, value, play});
    }

    plat::SoundBuffer* inner_;
    u32 bytes_;
};

class SpyDevice final : public plat::SoundDevice {
public:
    explicit SpyDevice(plat::SoundDevice* inner) : inner_(inner) {}
    HRESULT SetCooperativeLevel(void* window, u32 level) override { return inner_->SetCooperativeLevel(window, level); }
    HRESULT CreateSoundBuffer(const plat::SoundBufferDesc* desc, plat::SoundBuffer** buffer) override
    {
        plat::SoundBuffer* inner = nullptr;
        const HRESULT hr = inner_->CreateSoundBuffer(desc, &inner);
        *buffer = inner ? new SpyBuffer(inner, desc->bufferBytes) : nullptr;
        return hr;
    }

protected:
    ~SpyDevice() override { inner_->Release(); }

private:
    plat::SoundDevice* inner_;
};

// This is the factory the spy installs; it builds each device on top of the null device.
HRESULT CreateSpyDevice(plat::SoundDevice** device)
{
    plat::SoundDevice* inner = nullptr;
    const HRESULT hr = plat::CreateNullSoundDevice(&inner);
    *device = inner ? new SpyDevice(inner) : nullptr;
    return hr;
}

}  // namespace

SoundSpy::SoundSpy()
{
    g_Spy = this;
    // g_Spy is set before InitSound, so buffers made during start-up, the primary among them, are
    // counted. Sound is shut down first so the new factory takes effect on restart.
    ShutdownSound();
    plat::SetSoundDeviceFactory(CreateSpyDevice);
    InitSound(nullptr);
}

SoundSpy::~SoundSpy()
{
    // Back to the null device, unless the test's own tear-down has shut sound down already.
    if (g_DirectSound) {
        ShutdownSound();
        plat::SetSoundDeviceFactory(plat::CreateNullSoundDevice);
        InitSound(nullptr);
    }
    g_Spy = nullptr;
}

// Returns the events of buffers of that size, in the order they were logged.
std::vector<SoundEvent> SoundSpy::Of(u32 bytes) const
{
    std::vector<SoundEvent> out;
    for (const SoundEvent& e : events)
        if (e.bytes == bytes)
            out.push_back(e);
    return out;
}
