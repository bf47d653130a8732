// RIFF/WAVE images: the sound's format and where its samples lie.
#pragma once
#include "platform/audio/audio.h"

struct WaveImage {
    plat::WaveFormatEx format;
    const u8* samples;  // inside the parsed image
    u32 length;         // sample bytes present, never 0 in a parsed image
};

// Walks the chunks after "RIFF" size "WAVE": the first "fmt " chunk (at least 16 bytes) gives
// the format, the first "data" chunk the samples, cut to the bytes the image holds. False
// without either, or without sample bytes.
bool ParseWaveImage(const u8* data, u32 size, WaveImage* out);
