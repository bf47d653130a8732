// The program's sound as OpenAL Soft's wave output writes it, and the sources it should be
// made of: reading the recording, decoding the game's Ogg files, and finding where a source
// plays in the recording by correlation.
#pragma once
#include <string>
#include <vector>

namespace soundtest {

// A mono mix (the mean of the channels), samples as floats of full scale 1.
struct Pcm {
    int rate = 0;
    std::vector<float> samples;
    double Seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0.0; }
};

// The configuration that makes OpenAL Soft write its mix to `wavePath` (stereo float at
// 44.1 kHz, no dither, no limiter: silence stays exactly 0).
std::string WaveOutputConfig(const std::string& wavePath);

// A RIFF/WAVE file of 16-bit or float samples; the data runs to the end of the file when its
// size field is not written yet. Empty when the file is not one.
Pcm ReadWaveFile(const std::string& path);
// How many sample frames the file holds now (the recording's clock while it is written).
long RecordedFrames(const std::string& path);

// The whole Ogg Vorbis file through libvorbisfile.
Pcm DecodeOgg(const std::string& path);
// Linear resampling to another rate.
Pcm Resample(const Pcm& in, int rate);

struct Match {
    long offset = -1;    // position in the haystack where the needle begins
    double score = 0.0;  // normalised correlation there, -1 to 1
};
// Where `needle` fits best in `haystack` (searched on a quarter of the rate, then refined).
Match FindInRecording(const std::vector<float>& haystack, const std::vector<float>& needle);
// The normalised correlation of two equally long stretches.
double Correlation(const float* a, const float* b, size_t n);
// The largest magnitude in [from, to).
float Peak(const std::vector<float>& s, long from, long to);

// Least squares of y over the two sources: y ~ a x1 + b x2.
struct Fit {
    double a = 0.0, b = 0.0;
};
Fit FitTwo(const float* y, const float* x1, const float* x2, size_t n);

}  // namespace soundtest
