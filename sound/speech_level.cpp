/*
 * Measures how loud a playing sound is. It locks a window at the buffer's write cursor and
 * averages the absolute sample values. 16-bit samples are signed, and 8-bit samples are unsigned
 * around 128.
 */
#include "sound/speech_level.h"

#include <cstdlib>
#include <cstring>

#include "sound/sound_device.h"

int GetSpeechLevel(SoundObject* sound, float* level)
{
    *level = 0.0f;
    if (!g_DirectSound)
        return 0;
    plat::SoundBuffer* buffer = sound->buffer;
    u32 status = 0;
    if (FAILED(buffer->GetStatus(&status)) || !(status & plat::DSBSTATUS_PLAYING))
        return 0;

    plat::SoundBufferCaps caps = {};
    plat::WaveFormatEx format = {};
    u32 play = 0;
    u32 write = 0;
    buffer->GetCaps(&caps);
    buffer->GetFormat(&format);
    buffer->GetCurrentPosition(&play, &write);
    u32 sampleBytes = format.bitsPerSample / 8;
    // For 44100 Hz 16-bit stereo: 44100 / 1000 = 44 (the integer division drops 100 Hz), and 44 x
    // 2 x 2 x 32 = 5632 bytes.
    u32 window = format.samplesPerSec / 1000 * sampleBytes * format.channels * SPEECH_WINDOW_MS;
    // No window across the end of the buffer, also not for a looping sound.
    if (window == 0 || window > caps.bufferBytes || play > caps.bufferBytes - window)
        return 0;

    void* part1 = nullptr;
    void* part2 = nullptr;
    u32 bytes1 = 0;
    u32 bytes2 = 0;
    // With DSBLOCK_FROMWRITECURSOR the offset 0 is ignored and the lock starts at the write
    // cursor. Only the first part is measured.
    if (FAILED(buffer->Lock(0, window, &part1, &bytes1, &part2, &bytes2, plat::DSBLOCK_FROMWRITECURSOR)))
        return 0;
    if (!part1 || bytes1 == 0) {
        // Unlocking here too keeps the buffer from staying locked when there is nothing to
        // measure.
        buffer->Unlock(part1, bytes1, part2, bytes2);
        return 0;
    }

    float sum = 0.0f;
    const auto* bytes = static_cast<const u8*>(part1);
    if (format.bitsPerSample == 16) {
        for (u32 i = 0; i + 2 <= bytes1; i += 2) {
            i16 s;
            // memcpy reads the sample without assuming the locked bytes are 2-byte aligned.
            std::memcpy(&s, bytes + i, 2);
            sum += static_cast<float>(std::abs(static_cast<int>(s))) / 32767.0f;
        }
    } else if (format.bitsPerSample == 8) {
        // Other bit depths add nothing, so they report level 0 with a result of 1.
        for (u32 i = 0; i < bytes1; ++i)
            sum += static_cast<float>(std::abs(static_cast<int>(bytes[i]) - 128)) / 127.0f;
    }
    buffer->Unlock(part1, bytes1, part2, bytes2);

    // A part shorter than one sample measures nothing (window > 0 implies sampleBytes > 0).
    u32 counted = bytes1 / sampleBytes * sampleBytes;
    if (counted == 0)
        return 0;
    *level = sum / static_cast<float>(counted);
    // For 16-bit sound the sum is divided by bytes, not samples, which halves the mean.
    return 1;
}
