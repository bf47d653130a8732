// Sound file writers: canonical RIFF/WAVE and Ogg Vorbis through libvorbisenc.
#pragma once
#include <vector>

#include "platform/types.h"

namespace gamedata {

// 16-bit PCM, samples interleaved; the 44-byte canonical header.
std::vector<u8> EncodeWav16(const std::vector<i16>& samples, int channels, int rate);

// Variable bit rate at a quality (-0.1 .. 1). The stream serial number is fixed, so the same
// samples give the same bytes.
std::vector<u8> EncodeOgg(const std::vector<i16>& samples, int channels, int rate, float quality, int serial);

}  // namespace gamedata
