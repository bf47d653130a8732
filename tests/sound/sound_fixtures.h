// Sound files made in code: wave images chunk by chunk, PCM patterns, Ogg Vorbis streams
// encoded with libvorbisenc, and small helpers around the engine's sound objects.
#pragma once
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "sound/sound_object.h"

using Bytes = std::vector<u8>;

// A RIFF/WAVE image built from chunks in the order added (odd bodies get their pad byte).
class WaveWriter {
public:
    WaveWriter& Chunk(const char* tag, const Bytes& body);
    // A chunk whose size field says `claimed` while only `body` follows.
    WaveWriter& ChunkClaiming(const char* tag, u32 claimed, const Bytes& body);
    Bytes Image() const;

private:
    Bytes chunks_;
};

Bytes FormatBody(u16 channels, u32 rate, u16 bits, u16 tag = plat::WAVE_FORMAT_PCM);
// "RIFF" size "WAVE", "fmt " (16 bytes), "data": the layout most files have.
Bytes CanonicalWave(u16 channels, u32 rate, u16 bits, const Bytes& pcm);

// 16-bit samples, little-endian.
Bytes Pcm16(const std::vector<i16>& samples);
// `frames` frames of a sine at `amplitude` (0..1) in every channel.
Bytes SinePcm16(u16 channels, u32 rate, u32 frames, float amplitude);

// An Ogg Vorbis stream of `frames` frames of a sine (amplitude 0 gives silence).
Bytes EncodeOgg(u16 channels, u32 rate, u32 frames, float amplitude);

// The PCM that libvorbisfile itself gives for an Ogg stream: 16-bit signed little-endian.
Bytes ReferenceDecode(const Bytes& ogg, int* channels = nullptr, long* rate = nullptr);

// Layer buffers: a new one on a device (null on failure), the play cursor, the status bits,
// and all the bytes it holds.
plat::SoundBuffer* MakeBuffer(plat::SoundDevice* device, u32 bytes, const plat::WaveFormatEx& format);
u32 PlayCursor(plat::SoundBuffer* buffer);
u32 BufferStatus(plat::SoundBuffer* buffer);
Bytes BufferBytes(plat::SoundBuffer* buffer);

// A sound object around a buffer made from a wave image on the current device (null when the
// image does not load). Release with ReleaseObject.
SoundObject* SoundFromImage(Bytes image);

std::string WriteTempFile(const std::string& name, const Bytes& bytes);
