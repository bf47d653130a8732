// A small additive/subtractive synthesiser for the demo's music and sounds: band-limited
// oscillators, filters, drums, a formant voice and a plate-like reverb. Everything is
// deterministic (noise from a seeded generator), so the same bytes come out on every build.
#pragma once
#include <vector>

#include "platform/types.h"
#include "tools/gamedata/rng.h"

namespace gamedata::synth {

constexpr int kRate = 44100;

struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t frames() const { return left.size(); }
    // pan -1 left .. 1 right, equal power
    void Add(size_t i, float v, float pan = 0);
    void Mix(const Stereo& other, float gain);
};

float MidiToHz(float midi);

// Each instrument adds one event into the buffer at t seconds.
void Kick(Stereo& out, double t, float gain);
void Snare(Stereo& out, double t, float gain, Rng& rng);
void HiHat(Stereo& out, double t, float gain, bool open, Rng& rng);
void Crash(Stereo& out, double t, float gain, Rng& rng);
void Bass(Stereo& out, double t, double seconds, int midi, float gain);
void Pad(Stereo& out, double t, double seconds, const std::vector<int>& notes, float gain);
void Pluck(Stereo& out, double t, int midi, float gain, float pan);
void Bell(Stereo& out, double t, int midi, float gain, float pan);

// A sung syllable into a mono buffer at any rate. With formants it sounds like a voice; without
// them it is a plain buzz whose level is exactly its envelope times the vowel's openness times
// `gain` / 2 (mean |sample|), which is what the lip-sync track needs.
struct Syllable {
    double t, seconds;
    float midi;
    char vowel;
    bool consonant;
};
void Sing(std::vector<float>& out, int rate, const Syllable& s, float gain, bool formants, Rng& rng);
float VowelOpenness(char vowel);

// Adds a reverberated copy of `in` to `out`.
void AddReverb(const Stereo& in, Stereo& out, float wet);

// Scales so that the loudest sample has this magnitude.
void Normalize(Stereo& s, float peak);
// Scales the loudest sample to `drive` and saturates (tanh): louder on average, peaks rounded.
void SoftLimit(Stereo& s, float drive);

// Interleaved 16-bit samples, rounded and clamped.
std::vector<i16> ToPcm16(const Stereo& s);
std::vector<i16> ToPcm16(const std::vector<float>& mono);

}  // namespace gamedata::synth
