// A DirectSound-shaped sound device: secondary buffers that each hold one whole PCM sound,
// mixed by the backend. Volumes are attenuations in hundredths of a decibel (0 full, -10000
// silent); positions are byte offsets into the buffer.
#pragma once
#include "platform/types.h"
#include "platform/unknown.h"

namespace plat {

// Codes with the values the engine may compare against.
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);

constexpr u32 DSSCL_NORMAL = 1;

constexpr u32 DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr u32 DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr u32 DSBCAPS_CTRLPAN = 0x00000040;
constexpr u32 DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr u32 DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr u32 DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
constexpr u32 DSBCAPS_LOCDEFER = 0x00040000;

constexpr u32 DSBPLAY_LOOPING = 1;
constexpr u32 DSBSTATUS_PLAYING = 1;
constexpr u32 DSBSTATUS_LOOPING = 4;
constexpr u32 DSBLOCK_FROMWRITECURSOR = 1;
constexpr u32 DSBLOCK_ENTIREBUFFER = 2;

constexpr i32 DSBVOLUME_MIN = -10000;
constexpr i32 DSBVOLUME_MAX = 0;
constexpr u32 DSBSIZE_MIN = 4;
constexpr u32 DSBSIZE_MAX = 0x0FFFFFFF;
constexpr u32 DSBFREQUENCY_MIN = 100;
constexpr u32 DSBFREQUENCY_MAX = 200000;

constexpr u16 WAVE_FORMAT_PCM = 1;

// The format record of a wave file's "fmt " chunk, plus the size of any extra bytes.
struct WaveFormatEx {
    u16 formatTag;
    u16 channels;
    u32 samplesPerSec;
    u32 avgBytesPerSec;
    u16 blockAlign;
    u16 bitsPerSample;
    u16 extraSize;
};

struct SoundBufferDesc {
    u32 flags;
    u32 bufferBytes;             // 0 for the primary buffer
    const WaveFormatEx* format;  // null for the primary buffer
};

struct SoundBufferCaps {
    u32 flags;
    u32 bufferBytes;
};

class SoundBuffer : public Unknown {
public:
    virtual HRESULT Restore() = 0;
    // Maps bytes from offset (or from the write cursor, or the whole buffer, by flags). A range
    // running past the end continues at the start in the second part.
    virtual HRESULT Lock(u32 offset, u32 bytes, void** part1, u32* bytes1, void** part2, u32* bytes2, u32 flags) = 0;
    virtual HRESULT Unlock(void* part1, u32 bytes1, void* part2, u32 bytes2) = 0;
    // Plays from the current position, once or looping; on a playing buffer only the
    // looping choice changes.
    virtual HRESULT Play(u32 reserved, u32 priority, u32 flags) = 0;
    // Stops and keeps the position.
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetCurrentPosition(u32* playCursor, u32* writeCursor) = 0;
    virtual HRESULT SetCurrentPosition(u32 position) = 0;
    virtual HRESULT GetStatus(u32* status) = 0;
    virtual HRESULT GetCaps(SoundBufferCaps* caps) = 0;
    virtual HRESULT GetFormat(WaveFormatEx* format) = 0;
    virtual HRESULT GetVolume(i32* volume) = 0;
    virtual HRESULT SetVolume(i32 volume) = 0;
};

class SoundDevice : public Unknown {
public:
    virtual HRESULT SetCooperativeLevel(void* window, u32 level) = 0;
    virtual HRESULT CreateSoundBuffer(const SoundBufferDesc* desc, SoundBuffer** buffer) = 0;
};

using SoundDeviceFactory = HRESULT (*)(SoundDevice** device);

// Creates the device on the default output with the selected backend (OpenAL unless a test
// chose another). Fails, leaving *device null, when there is no output.
HRESULT DirectSoundCreate(SoundDevice** device);
// Selects the backend DirectSoundCreate uses; null restores OpenAL.
void SetSoundDeviceFactory(SoundDeviceFactory factory);

// The backends.
HRESULT CreateOpenALSoundDevice(SoundDevice** device);
// Plays nothing; the play cursor moves with TimeGetTime().
HRESULT CreateNullSoundDevice(SoundDevice** device);

}  // namespace plat
