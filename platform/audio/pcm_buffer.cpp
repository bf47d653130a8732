/*
 * Holds the shared secondary-buffer logic. CreateSoundBuffer checks a description, then either
 * hands out the stub primary buffer or defers to the backend's CreateSecondaryBuffer. Each
 * PcmSoundBuffer keeps the whole sound in a zero-filled Bytes block. Every public call that
 * touches play state takes mutex_ and runs RefreshPlaying first to catch a voice that ended by
 * itself. It then either answers from the stored position_ while stopped or goes through the
 * backend's voice hooks. Lock and Unlock bracket each write with SamplesLocked and SamplesUnlocked
 * so a backend can see what changed.
 */
#include "platform/audio/pcm_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace plat {
namespace {

// How far the write cursor runs ahead of the play cursor: the part the mixer has taken.
constexpr u32 WRITE_LEAD_MS = 10;

// From here on a sound is a song, mapped with its pages made at once: one call of the
// system instead of a page fault every 4 KiB of the copy that makes it. A shorter sound the
// allocator serves well from memory it already holds.
constexpr size_t MAPPED_FROM = size_t{4} << 20;

// Zero bytes in a private mapping whose pages exist already, or null.
u8* MapZeroed(size_t size)
{
    // MAP_POPULATE has the kernel fault the pages in during this call, and anonymous pages read as
    // zero, so no clearing pass is needed.
    void* bytes = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return bytes == MAP_FAILED ? nullptr : static_cast<u8*>(bytes);
}

// Stub primary buffer: Restore, Play and Stop do nothing, the lock and cursor calls and SetVolume
// are refused, and it reports a fixed PCM format, volume 0 and a stopped status.
class PrimarySoundBuffer final : public SoundBuffer {
public:
    HRESULT Restore() override { return S_OK; }
    HRESULT Lock(u32, u32, void**, u32*, void**, u32*, u32) override { return DSERR_INVALIDCALL; }
    HRESULT Unlock(void*, u32, void*, u32) override { return DSERR_INVALIDCALL; }
    HRESULT Play(u32, u32, u32) override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    HRESULT GetCurrentPosition(u32*, u32*) override { return DSERR_INVALIDCALL; }
    HRESULT SetCurrentPosition(u32) override { return DSERR_INVALIDCALL; }
    HRESULT GetStatus(u32* status) override
    {
        if (!status)
            return DSERR_INVALIDPARAM;
        *status = 0;
        return S_OK;
    }
    HRESULT GetCaps(SoundBufferCaps* caps) override
    {
        if (!caps)
            return DSERR_INVALIDPARAM;
        *caps = {DSBCAPS_PRIMARYBUFFER, 0};
        return S_OK;
    }
    HRESULT GetFormat(WaveFormatEx* format) override
    {
        if (!format)
            return DSERR_INVALIDPARAM;
        *format = {WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0};
        return S_OK;
    }
    HRESULT GetVolume(i32* volume) override
    {
        if (!volume)
            return DSERR_INVALIDPARAM;
        *volume = 0;
        return S_OK;
    }
    HRESULT SetVolume(i32) override { return DSERR_INVALIDCALL; }
};

}  // namespace

HRESULT CheckSecondaryBufferDesc(const SoundBufferDesc& desc)
{
    // A missing format or a size out of range is a bad parameter; everything wrong with the format
    // itself is reported as a bad format.
    if (!desc.format || desc.bufferBytes < DSBSIZE_MIN || desc.bufferBytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
    const WaveFormatEx& f = *desc.format;
    bool bitsOk = f.bitsPerSample == 8 || f.bitsPerSample == 16;
    bool channelsOk = f.channels == 1 || f.channels == 2;
    // blockAlign must equal the bytes of one frame; 16-bit stereo, for example, needs 2 * 16 / 8 =
    // 4. This also keeps it nonzero for the divisions in PlayableBytes and AlignToBlock.
    if (f.formatTag != WAVE_FORMAT_PCM || !bitsOk || !channelsOk || f.samplesPerSec < DSBFREQUENCY_MIN ||
        f.samplesPerSec > DSBFREQUENCY_MAX || f.blockAlign != f.channels * f.bitsPerSample / 8)
        return DSERR_BADFORMAT;
    return S_OK;
}

SoundBuffer* NewPrimarySoundBuffer() { return new PrimarySoundBuffer; }

HRESULT PcmSoundDevice::SetCooperativeLevel(void*, u32) { return S_OK; }

HRESULT PcmSoundDevice::CreateSoundBuffer(const SoundBufferDesc* desc, SoundBuffer** buffer)
{
    if (!buffer || !desc)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    // A primary request must carry no size and no format.
    if (desc->flags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->bufferBytes != 0 || desc->format)
            return DSERR_INVALIDPARAM;
        *buffer = NewPrimarySoundBuffer();
        return S_OK;
    }
    HRESULT hr = CheckSecondaryBufferDesc(*desc);
    if (FAILED(hr))
        return hr;
    // Bytes throws bad_alloc when neither the mapping nor calloc succeeds; it becomes an HRESULT
    // here instead of leaving the call as an exception.
    try {
        return CreateSecondaryBuffer(*desc, buffer);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

PcmSoundBuffer::Bytes::Bytes(size_t size) : bytes_(nullptr, Free{0}), size_(size)
{
    // Only sizes at or above MAPPED_FROM try a mapping, and a failed mapping falls back to calloc.
    // Free keeps the mapped length to choose munmap over free.
    u8* bytes = size >= MAPPED_FROM ? MapZeroed(size) : nullptr;
    const size_t mapped = bytes ? size : 0;
    if (!bytes)
        bytes = static_cast<u8*>(std::calloc(size ? size : 1, 1));
    if (!bytes)
        throw std::bad_alloc();
    bytes_ = std::unique_ptr<u8, Free>(bytes, Free{mapped});
}

void PcmSoundBuffer::Bytes::Free::operator()(u8* p) const
{
    if (mapped)
        munmap(p, mapped);
    else
        std::free(p);
}

PcmSoundBuffer::PcmSoundBuffer(const SoundBufferDesc& desc)
    : format_(*desc.format), flags_(desc.flags), pcm_(desc.bufferBytes)
{
    // The copied struct carries no bytes past itself, so GetFormat must not announce any extra
    // ones.
    format_.extraSize = 0;
}

HRESULT PcmSoundBuffer::Restore() { return S_OK; }

bool PcmSoundBuffer::RefreshPlaying()
{
    // A voice that stopped without Stop, such as a one-shot sound reaching its end, rewinds
    // position_ to 0 so the next Play starts from the beginning.
    if (playing_ && !VoiceRunning()) {
        playing_ = false;
        position_ = 0;
    }
    return playing_;
}

u32 PcmSoundBuffer::WriteCursor(u32 playCursor) const
{
    if (!playing_)
        return playCursor;
    // Dividing before multiplying keeps the lead whole frames: at 22050 Hz and blockAlign 4, 22050
    // * 10 / 1000 = 220 frames, which is 880 bytes. The sum is taken in u64 and wraps at
    // PlayableBytes.
    u32 lead = format_.samplesPerSec * WRITE_LEAD_MS / 1000 * format_.blockAlign;
    return static_cast<u32>((u64{playCursor} + lead) % PlayableBytes());
}

bool PcmSoundBuffer::InPcm(const void* part, u32 bytes) const
{
    auto* p = static_cast<const u8*>(part);
    const u8* begin = pcm_.data();
    // Compares the bytes remaining after p instead of forming p + bytes, so no pointer past the
    // end of pcm_ is ever computed.
    return p >= begin && p <= begin + pcm_.size() && bytes <= static_cast<size_t>(begin + pcm_.size() - p);
}

HRESULT PcmSoundBuffer::Lock(u32 offset, u32 bytes, void** part1, u32* bytes1, void** part2, u32* bytes2, u32 flags)
{
    // The outputs are cleared first, so a failed lock hands back null pointers and zero counts.
    if (!part1 || !bytes1)
        return DSERR_INVALIDPARAM;
    *part1 = nullptr;
    *bytes1 = 0;
    if (part2)
        *part2 = nullptr;
    if (bytes2)
        *bytes2 = 0;

    std::lock_guard lock(mutex_);
    u32 size = static_cast<u32>(pcm_.size());
    RefreshPlaying();
    if (flags & DSBLOCK_FROMWRITECURSOR)
        offset = WriteCursor(playing_ ? VoicePosition() : position_);
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = size;
    if (offset >= size || bytes == 0 || bytes > size)
        return DSERR_INVALIDPARAM;

    // A range that runs past the end wraps to the start: with size 1000, offset 900 and 300 bytes,
    // part1 is 100 bytes at 900 and part2 is 200 bytes at 0. Without part2 and bytes2 the wrapped
    // rest is not handed out.
    u32 first = std::min(bytes, size - offset);
    u32 rest = bytes - first;
    *part1 = pcm_.data() + offset;
    *bytes1 = first;
    if (rest > 0 && part2 && bytes2) {
        *part2 = pcm_.data();
        *bytes2 = rest;
    }
    // The backend sees exactly the parts handed to the caller, with 0 bytes when there is no
    // second part.
    SamplesLocked(pcm_.data() + offset, first, part2 ? static_cast<const u8*>(*part2) : nullptr, bytes2 ? *bytes2 : 0);
    return S_OK;
}

HRESULT PcmSoundBuffer::Unlock(void* part1, u32 bytes1, void* part2, u32 bytes2)
{
    std::lock_guard lock(mutex_);
    // Each part must lie inside pcm_ together with its byte count; a null part2 counts as 0 bytes.
    if (!part1 || !InPcm(part1, bytes1) || (part2 && !InPcm(part2, bytes2)))
        return DSERR_INVALIDPARAM;
    // playing_ is refreshed before the hook, because the OpenAL backend delays its upload while
    // playing_ is true.
    RefreshPlaying();
    return SamplesUnlocked(static_cast<const u8*>(part1), bytes1, static_cast<const u8*>(part2), part2 ? bytes2 : 0);
}

HRESULT PcmSoundBuffer::Play(u32, u32, u32 flags)
{
    std::lock_guard lock(mutex_);
    bool looping = (flags & DSBPLAY_LOOPING) != 0;
    // Play on a running buffer only changes looping; it neither restarts nor seeks.
    if (RefreshPlaying()) {
        if (looping != looping_)
            SetVoiceLooping(looping);
        looping_ = looping;
        return S_OK;
    }
    // Starts at position_, which is 0 after a natural end, or the cursor saved by Stop or set by
    // SetCurrentPosition.
    HRESULT hr = StartVoice(position_, looping);
    if (FAILED(hr))
        return hr;
    playing_ = true;
    looping_ = looping;
    return S_OK;
}

HRESULT PcmSoundBuffer::Stop()
{
    std::lock_guard lock(mutex_);
    if (RefreshPlaying()) {
        // The position is read before the voice stops, so the next Play resumes where this one
        // left off.
        position_ = VoicePosition();
        StopVoice();
        playing_ = false;
    }
    return S_OK;
}

HRESULT PcmSoundBuffer::GetCurrentPosition(u32* playCursor, u32* writeCursor)
{
    std::lock_guard lock(mutex_);
    u32 play = RefreshPlaying() ? VoicePosition() : position_;
    if (playCursor)
        *playCursor = play;
    if (writeCursor)
        *writeCursor = WriteCursor(play);
    return S_OK;
}

HRESULT PcmSoundBuffer::SetCurrentPosition(u32 position)
{
    std::lock_guard lock(mutex_);
    if (position >= pcm_.size())
        return DSERR_INVALIDPARAM;
    // Rounds down to a whole frame and clamps to the last full frame. With blockAlign 4 and 1002
    // bytes, PlayableBytes is 1000, so 1001 aligns to 1000 and is clamped to 996.
    u32 aligned = std::min(AlignToBlock(position), PlayableBytes() - format_.blockAlign);
    // position_ only matters while stopped, so a playing buffer seeks its voice instead.
    if (RefreshPlaying())
        SeekVoice(aligned);
    else
        position_ = aligned;
    return S_OK;
}

HRESULT PcmSoundBuffer::GetStatus(u32* status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(mutex_);
    *status = 0;
    // A one-shot sound that has finished reports 0, not playing.
    if (RefreshPlaying())
        *status = DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0);
    return S_OK;
}

HRESULT PcmSoundBuffer::GetCaps(SoundBufferCaps* caps)
{
    if (!caps)
        return DSERR_INVALIDPARAM;
    *caps = {flags_, static_cast<u32>(pcm_.size())};
    return S_OK;
}

HRESULT PcmSoundBuffer::GetFormat(WaveFormatEx* format)
{
    if (!format)
        return DSERR_INVALIDPARAM;
    *format = format_;
    return S_OK;
}

HRESULT PcmSoundBuffer::GetVolume(i32* volume)
{
    if (!volume)
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(mutex_);
    *volume = volume_;
    return S_OK;
}

HRESULT PcmSoundBuffer::SetVolume(i32 volume)
{
    // The range is checked before locking. The stored value is what GetVolume returns, and the
    // backend converts it in ApplyVolume.
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(mutex_);
    volume_ = volume;
    ApplyVolume(volume);
    return S_OK;
}

}  // namespace plat
