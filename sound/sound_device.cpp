/*
 * Holds the global sound device and primary buffer, and builds device buffers from data files. The
 * file is loaded, unscrambled in place, decoded to a wave image if it is Ogg, parsed, and copied
 * into a new secondary buffer. Without a successful InitSound, every creation yields null.
 */
#include "sound/sound_device.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/files.h"
#include "core/memory.h"
#include "sound/ogg_decode.h"
#include "sound/wave_file.h"

plat::SoundDevice* g_DirectSound = nullptr;
plat::SoundBuffer* g_PrimaryBuffer = nullptr;

namespace {

constexpr u32 SOUND_BUFFER_FLAGS = plat::DSBCAPS_CTRLFREQUENCY | plat::DSBCAPS_CTRLPAN | plat::DSBCAPS_CTRLVOLUME |
                                   plat::DSBCAPS_GLOBALFOCUS | plat::DSBCAPS_GETCURRENTPOSITION2 |
                                   plat::DSBCAPS_LOCDEFER;
static_assert(SOUND_BUFFER_FLAGS == 0x580E0);

bool StartsWithOgg(const u8* bytes, u32 size)
{
    // This is a case-insensitive test of the first three bytes. Shorter data counts as wave.
    return size >= 3 && std::toupper(bytes[0]) == 'O' && std::toupper(bytes[1]) == 'G' && std::toupper(bytes[2]) == 'G';
}

plat::SoundBuffer* CreateBufferFromWave(const u8* image, u32 size)
{
    WaveImage wave;
    if (!ParseWaveImage(image, size, &wave))
        return nullptr;
    // The buffer is sized to exactly the sample bytes the parse found.
    plat::SoundBufferDesc desc = {SOUND_BUFFER_FLAGS, wave.length, &wave.format};
    plat::SoundBuffer* buffer = nullptr;
    if (FAILED(g_DirectSound->CreateSoundBuffer(&desc, &buffer)) || !buffer)
        return nullptr;

    buffer->Restore();
    void* part1 = nullptr;
    void* part2 = nullptr;
    u32 bytes1 = 0;
    u32 bytes2 = 0;
    // The whole buffer is locked from offset 0, and only the first part is filled.
    if (FAILED(buffer->Lock(0, wave.length, &part1, &bytes1, &part2, &bytes2, 0)) || !part1) {
        buffer->Release();
        return nullptr;
    }
    const u32 copied = std::min(bytes1, wave.length);
    std::memcpy(part1, wave.samples, copied);
    // Any locked bytes past the samples are zeroed, so none of the buffer plays uninitialised
    // memory.
    std::memset(static_cast<u8*>(part1) + copied, 0, bytes1 - copied);
    if (FAILED(buffer->Unlock(part1, bytes1, part2, bytes2))) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

}  // namespace

int InitSound(void* window)
{
    plat::SoundDevice* device = nullptr;
    if (FAILED(plat::DirectSoundCreate(&device)) || !device)
        return 0;
    plat::SoundBuffer* primary = nullptr;
    plat::SoundBufferDesc desc = {plat::DSBCAPS_PRIMARYBUFFER, 0, nullptr};
    // If any step fails, the device is released, so the globals stay null.
    if (FAILED(device->SetCooperativeLevel(window, plat::DSSCL_NORMAL)) ||
        FAILED(device->CreateSoundBuffer(&desc, &primary)) || !primary) {
        device->Release();
        return 0;
    }
    // The globals are set only after both creations succeed.
    g_DirectSound = device;
    g_PrimaryBuffer = primary;
    return 1;
}

void ShutdownSound()
{
    // The primary buffer is released before the device that made it.
    plat::SafeRelease(g_PrimaryBuffer);
    plat::SafeRelease(g_DirectSound);
}

int CreateSound(SoundObject** out, const char* path)
{
    *out = nullptr;
    plat::SoundBuffer* buffer = CreateSoundBufferFromFile(path);
    if (!buffer)
        return 0;
    // The new record takes ownership of the buffer.
    auto* sound = MemAllocRecord<SoundObject>();
    InitObjectHeader(sound, OBJ_SOUND);
    sound->buffer = buffer;
    *out = sound;
    return 0;
}

plat::SoundBuffer* CreateSoundBufferFromFile(const char* path)
{
    if (!path || !path[0])
        return nullptr;
    u8* data = nullptr;
    u32 size = 0;
    // LoadFile also returns 0 for a buffer with size 0, so data is freed on every failure.
    if (LoadFile(path, &data, &size) < 1) {
        MemFree(data);
        return nullptr;
    }
    plat::SoundBuffer* buffer = CreateSoundBufferFromMemory(data, size);
    // The sample bytes now live in the buffer's own memory, so the file image can go.
    MemFree(data);
    return buffer;
}

plat::SoundBuffer* CreateSoundBufferFromMemory(u8* bytes, u32 size)
{
    if (!g_DirectSound || !bytes || size == 0)
        return nullptr;
    // Unscrambling must come before the Ogg test, because the signature is read from the plain
    // bytes. The result is not needed.
    DescrambleData(bytes, size);
    if (!StartsWithOgg(bytes, size))
        return CreateBufferFromWave(bytes, size);

    u8* decoded = nullptr;
    u32 decodedSize = 0;
    if (!DecodeOggToWave(bytes, size, &decoded, &decodedSize))
        return nullptr;
    plat::SoundBuffer* buffer = CreateBufferFromWave(decoded, decodedSize);
    // The decoded image is freed after its samples are copied into the buffer.
    MemFree(decoded);
    return buffer;
}
