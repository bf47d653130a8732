/*
 * Implements the synthesiser declared in the header. Each instrument writes a fixed-length event
 * into a Stereo buffer (or a mono buffer, for Sing) starting at the sample At finds, adding to
 * what is already there, so events can be added in any order. Tones come from the PolyBLEP saw and
 * from sines, shaped by the state-variable filter Svf. Noise draws on the caller's Rng, so the
 * order of the calls fixes the output. AddReverb, Normalize and SoftLimit then work on whole
 * mixes, and ToPcm16 turns them into 16-bit samples.
 */
#include "tools/gamedata/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gamedata::synth {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Zero-delay state-variable filter: low, band and high outputs of one input.
class Svf {
public:
    Svf(double hz, double q, int rate) { Tune(hz, q, rate); }
    void Tune(double hz, double q, int rate)
    {
        // g is the filter's prewarped gain, and the cutoff is capped at 0.45 of the rate so the
        // tangent stays finite below Nyquist; at 44100 Hz a 30 kHz request becomes 19845 Hz.
        double g = std::tan(std::numbers::pi * std::min(hz, rate * 0.45) / rate);
        k_ = 1 / q;
        a1_ = 1 / (1 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    // ic1_ and ic2_ hold the two integrators' state; each call advances one sample and sets low,
    // band and high together.
    void Run(double x)
    {
        double v3 = x - ic2_;
        double v1 = a1_ * ic1_ + a2_ * v3;
        double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        low = v2, band = v1, high = x - k_ * v1 - v2;
    }
    double low = 0, band = 0, high = 0;

private:
    double k_, a1_, a2_, a3_, ic1_ = 0, ic2_ = 0;
};

// Removes the step of a naive saw at its wrap (PolyBLEP).
double Blep(double phase, double step)
{
    // Within one step after the wrap the correction rises from -1 to 0, and within one step before
    // it from 0 to 1, rounding off the saw's drop from +1 to -1.
    if (phase < step) {
        double t = phase / step;
        return t + t - t * t - 1;
    }
    if (phase > 1 - step) {
        double t = (phase - 1) / step;
        return t * t + t + t + 1;
    }
    return 0;
}

class Saw {
public:
    double Next(double hz, int rate)
    {
        // step is the phase advance per sample, about 0.00998 for 440 Hz at 44100 Hz; the output
        // runs from -1 to 1.
        double step = hz / rate;
        double v = 2 * phase_ - 1 - Blep(phase_, step);
        phase_ += step;
        if (phase_ >= 1)
            phase_ -= 1;
        return v;
    }
    void SetPhase(double p) { phase_ = p; }

private:
    double phase_ = 0;
};

// Rounds to the nearest sample and treats negative times as 0, so 1.5 s at 44100 Hz is sample
// 66150.
size_t At(double t, int rate) { return size_t(std::max(0.0, t) * rate + 0.5); }

float Noise(Rng& rng) { return rng.Unit() * 2 - 1; }

}  // namespace

void Stereo::Add(size_t i, float v, float pan)
{
    // Samples past the end are dropped, so an event near the end of the buffer is cut off instead
    // of written out of range.
    if (i >= left.size())
        return;
    // pan maps to an angle from 0 to pi/2: -1 is all left, and 0 gives cos = sin ≈ 0.707 on both
    // sides.
    float a = (pan + 1) * float(std::numbers::pi) / 4;
    left[i] += v * std::cos(a);
    right[i] += v * std::sin(a);
}

void Stereo::Mix(const Stereo& other, float gain)
{
    // Only the shorter of the two lengths is mixed; any extra frames of other are ignored.
    for (size_t i = 0; i < std::min(frames(), other.frames()); ++i) {
        left[i] += other.left[i] * gain;
        right[i] += other.right[i] * gain;
    }
}

// Equal temperament: note 69 is 440 Hz and every 12 notes doubles it, so note 57 gives 220 Hz.
float MidiToHz(float midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

void Kick(Stereo& out, double t, float gain)
{
    size_t start = At(t, kRate);
    double phase = 0;
    // A 0.4 s event whose pitch falls from 140 Hz towards 45 Hz. The phase is accumulated so the
    // falling pitch stays continuous, and the attack reaches full level after 1.25 ms.
    for (int i = 0; i < kRate * 4 / 10; ++i) {
        double s = double(i) / kRate;
        double hz = 45 + 95 * std::exp(-s * 30);
        phase += kTwoPi * hz / kRate;
        double env = std::exp(-s * 9) * std::min(1.0, s * 800);
        out.Add(start + i, float(std::sin(phase) * env * gain));
    }
}

void Snare(Stereo& out, double t, float gain, Rng& rng)
{
    size_t start = At(t, kRate);
    Svf band(2200, 0.8, kRate);
    double phase = 0;
    for (int i = 0; i < kRate / 4; ++i) {
        double s = double(i) / kRate;
        band.Run(Noise(rng));
        phase += kTwoPi * 190 / kRate;
        // Band-passed noise around 2200 Hz gives the rattle, and a 190 Hz sine that decays faster
        // gives the body.
        double v = band.band * std::exp(-s * 22) * 1.6 + std::sin(phase) * std::exp(-s * 35) * 0.5;
        out.Add(start + i, float(v * gain), 0.05f);
    }
}

void HiHat(Stereo& out, double t, float gain, bool open, Rng& rng)
{
    size_t start = At(t, kRate);
    Svf high(7500, 0.7, kRate);
    double decay = open ? 9 : 45;
    // Open hats last 0.4 s with decay 9, closed ones 0.1 s with decay 45.
    for (int i = 0; i < kRate * (open ? 4 : 1) / 10; ++i) {
        high.Run(Noise(rng));
        out.Add(start + i, float(high.high * std::exp(-double(i) / kRate * decay) * gain), 0.3f);
    }
}

void Crash(Stereo& out, double t, float gain, Rng& rng)
{
    size_t start = At(t, kRate);
    Svf l(5000, 0.6, kRate), r(5200, 0.6, kRate);
    // Two noise streams run through slightly different filters, one per side, for a wide 3 s wash;
    // this writes to the channels directly instead of through Add, so it checks the bound itself.
    for (int i = 0; i < kRate * 3; ++i) {
        double env = std::exp(-double(i) / kRate * 1.6) * gain;
        l.Run(Noise(rng));
        r.Run(Noise(rng));
        if (start + i < out.frames()) {
            out.left[start + i] += float(l.high * env);
            out.right[start + i] += float(r.high * env);
        }
    }
}

void Bass(Stereo& out, double t, double seconds, int midi, float gain)
{
    size_t start = At(t, kRate), length = At(seconds, kRate);
    Saw saw;
    Svf low(400, 1.2, kRate);
    double hz = MidiToHz(float(midi));
    // The note holds for length samples and then releases over a 50 ms tail (kRate / 20). The
    // filter is retuned every sample, so its cutoff sweeps from 1080 Hz towards 180 Hz at each
    // note start.
    for (size_t i = 0; i < length + kRate / 20; ++i) {
        double s = double(i) / kRate;
        double env = std::min(1.0, s * 300) * (i < length ? 1.0 : std::exp(-double(i - length) / kRate * 80));
        low.Tune(180 + 900 * std::exp(-s * 12), 1.2, kRate);
        low.Run(saw.Next(hz, kRate) + 0.6 * std::sin(kTwoPi * hz * s));
        out.Add(start + i, float(low.low * env * gain));
    }
}

void Pad(Stereo& out, double t, double seconds, const std::vector<int>& notes, float gain)
{
    size_t start = At(t, kRate), length = At(seconds, kRate), tail = kRate;
    const double detune[3] = {-0.11, 0.0, 0.12};
    const float pans[3] = {-0.6f, 0.0f, 0.6f};
    for (size_t n = 0; n < notes.size(); ++n)
        for (int d = 0; d < 3; ++d) {
            Saw saw;
            // Each of the three detuned saws per note starts at a different phase, the fractional
            // part of 0.31 times its index; index 4 starts at 0.24.
            saw.SetPhase(0.31 * double(n * 3 + d) - std::floor(0.31 * double(n * 3 + d)));
            Svf low(1400, 0.7, kRate);
            // detune is in semitones, so the outer voices sit 11 and 12 cents from the centre
            // voice.
            double hz = MidiToHz(float(notes[n] + detune[d]));
            // Each voice runs one second (tail) past the note while its release decays.
            for (size_t i = 0; i < length + tail; ++i) {
                double s = double(i) / kRate;
                double env = std::min(1.0, s * 3) * (i < length ? 1.0 : std::exp(-double(i - length) / kRate * 5));
                low.Run(saw.Next(hz, kRate));
                out.Add(start + i, float(low.low * env * gain / 3), pans[d]);
            }
        }
}

void Pluck(Stereo& out, double t, int midi, float gain, float pan)
{
    size_t start = At(t, kRate);
    double hz = MidiToHz(float(midi));
    for (int i = 0; i < kRate * 6 / 10; ++i) {
        double s = double(i) / kRate;
        // The fundamental plus second and third harmonics that die away faster, all under a 0.6 s
        // decay.
        double v = std::sin(kTwoPi * hz * s) + 0.35 * std::sin(kTwoPi * 2 * hz * s) * std::exp(-s * 12) +
                   0.15 * std::sin(kTwoPi * 3 * hz * s) * std::exp(-s * 20);
        out.Add(start + i, float(v * std::exp(-s * 7) * std::min(1.0, s * 500) * gain), pan);
    }
}

void Bell(Stereo& out, double t, int midi, float gain, float pan)
{
    size_t start = At(t, kRate);
    double hz = MidiToHz(float(midi));
    for (int i = 0; i < kRate * 2; ++i) {
        double s = double(i) / kRate;
        // Inharmonic partials give the struck-metal colour.
        double v = std::sin(kTwoPi * hz * s) * std::exp(-s * 2.2) +
                   0.5 * std::sin(kTwoPi * hz * 2.76 * s) * std::exp(-s * 5) +
                   0.25 * std::sin(kTwoPi * hz * 5.4 * s) * std::exp(-s * 9);
        // The attack ramps in over about 1.4 ms (1/700 s).
        out.Add(start + i, float(v * std::min(1.0, s * 700) * gain), pan);
    }
}

// Scales a sung syllable's level by how open the mouth is; any character not listed gets 0.3.
float VowelOpenness(char vowel)
{
    switch (vowel) {
    case 'a':
        return 1.0f;
    case 'o':
        return 0.8f;
    case 'e':
        return 0.75f;
    case 'i':
        return 0.55f;
    case 'u':
        return 0.5f;
    default:
        return 0.3f;  // the nasal
    }
}

void Sing(std::vector<float>& out, int rate, const Syllable& s, float gain, bool formants, Rng& rng)
{
    struct Formants {
        double f1, f2, f3;
    };
    // Gives three resonance frequencies per vowel, which set the band-pass filters below.
    auto formantsOf = [](char v) -> Formants {
        switch (v) {
        case 'a':
            return {800, 1250, 2600};
        case 'i':
            return {300, 2300, 3000};
        case 'u':
            return {350, 1350, 2500};
        case 'e':
            return {480, 1900, 2600};
        case 'o':
            return {480, 850, 2500};
        default:
            return {280, 1100, 2500};
        }
    };
    Formants f = formantsOf(s.vowel);
    Svf b1(f.f1, 6, rate), b2(f.f2, 8, rate), b3(f.f3, 10, rate), breath(4500, 0.7, rate);
    Saw saw;
    size_t start = At(s.t, rate);
    // The plain buzz leaves a clear gap between syllables, so that a mouth driven by it closes.
    size_t sung = At(s.seconds * (formants ? 0.9 : 0.72), rate), release = At(formants ? 0.06 : 0.03, rate);
    double attack = 0.02, consonant = s.consonant ? 0.05 : 0.0;
    float open = VowelOpenness(s.vowel);
    double baseHz = MidiToHz(s.midi);
    // The loop stops at the end of out, so a syllable near the end is cut short.
    for (size_t i = 0; i < sung + release && start + i < out.size(); ++i) {
        double sec = double(i) / rate;
        // The level stays at 0 during the consonant's 50 ms of noise and then rises over 20 ms.
        double env = std::min(1.0, std::max(0.0, sec - consonant) / attack);
        if (i >= sung)
            env *= 1 - double(i - sung) / double(release);
        // Vibrato grows in after the onset, as a singer's does.
        double vibrato = 0.22 * std::min(1.0, std::max(0.0, sec - 0.15) * 4) * std::sin(kTwoPi * 5.5 * sec);
        // Vibrato is in semitones (at most 0.22) and is turned into a frequency ratio here.
        double hz = baseHz * std::pow(2.0, vibrato / 12);
        double buzz = saw.Next(hz, rate);
        double v;
        if (formants) {
            b1.Run(buzz), b2.Run(buzz), b3.Run(buzz);
            v = (b1.band * 1.0 + b2.band * 0.6 + b3.band * 0.3) * 0.9 * env;
            if (sec < consonant) {
                breath.Run(Noise(rng));
                v += breath.high * 0.35 * (1 - sec / consonant);
            }
        } else {
            v = buzz * env;
        }
        // Adds into out, so overlapping syllables sum.
        out[start + i] += float(v * open * gain);
    }
}

void AddReverb(const Stereo& in, Stereo& out, float wet)
{
    // Parallel feedback combs with damping, then series all-passes; the right side uses
    // slightly longer delays for width.
    const int combs[4] = {1557, 1617, 1491, 1422};
    const int allpasses[2] = {556, 441};
    for (int side = 0; side < 2; ++side) {
        int spread = side * 23;
        std::vector<float> sum(in.frames(), 0.0f);
        for (int c = 0; c < 4; ++c) {
            // Each comb is a circular delay line; the fed-back sample is smoothed (damp) before it
            // goes back in at gain 0.84, so high frequencies die out first.
            std::vector<float> line(size_t(combs[c] + spread), 0.0f);
            size_t pos = 0;
            float damp = 0;
            for (size_t i = 0; i < in.frames(); ++i) {
                // Both sides reverberate the same mono sum; only their delay lengths differ, by 23
                // samples.
                float x = (in.left[i] + in.right[i]) * 0.5f;
                float y = line[pos];
                damp = y * 0.7f + damp * 0.3f;
                line[pos] = x + damp * 0.84f;
                pos = (pos + 1) % line.size();
                sum[i] += y;
            }
        }
        for (int a : allpasses) {
            std::vector<float> line(size_t(a + spread), 0.0f);
            size_t pos = 0;
            for (float& v : sum) {
                // Two all-passes in series spread each comb echo out in time.
                float buffered = line[pos];
                line[pos] = v + buffered * 0.5f;
                v = buffered - v;
                pos = (pos + 1) % line.size();
            }
        }
        std::vector<float>& target = side == 0 ? out.left : out.right;
        // The four combs are summed, so the factor 0.25 averages them before wet scales the
        // result.
        for (size_t i = 0; i < std::min(target.size(), sum.size()); ++i)
            target[i] += sum[i] * wet * 0.25f;
    }
}

void SoftLimit(Stereo& s, float drive)
{
    // After normalising to drive, tanh keeps every sample inside (-1, 1); with a drive of 2, the
    // peak of 2 becomes about 0.96.
    Normalize(s, drive);
    for (size_t i = 0; i < s.frames(); ++i) {
        s.left[i] = std::tanh(s.left[i]);
        s.right[i] = std::tanh(s.right[i]);
    }
}

void Normalize(Stereo& s, float peak)
{
    // Starting at 1e-9 avoids a division by zero, and a silent buffer stays silent.
    float loudest = 1e-9f;
    for (size_t i = 0; i < s.frames(); ++i)
        loudest = std::max({loudest, std::fabs(s.left[i]), std::fabs(s.right[i])});
    float scale = peak / loudest;
    for (size_t i = 0; i < s.frames(); ++i) {
        s.left[i] *= scale;
        s.right[i] *= scale;
    }
}

std::vector<i16> ToPcm16(const Stereo& s)
{
    std::vector<i16> out(s.frames() * 2);
    for (size_t i = 0; i < s.frames(); ++i) {
        // Clamping to [-1, 1] first makes out-of-range samples clip at ±32767 instead of wrapping;
        // left and right samples alternate.
        out[2 * i] = i16(std::lround(std::clamp(s.left[i], -1.0f, 1.0f) * 32767));
        out[2 * i + 1] = i16(std::lround(std::clamp(s.right[i], -1.0f, 1.0f) * 32767));
    }
    return out;
}

std::vector<i16> ToPcm16(const std::vector<float>& mono)
{
    std::vector<i16> out(mono.size());
    for (size_t i = 0; i < mono.size(); ++i)
        out[i] = i16(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32767));
    return out;
}

}  // namespace gamedata::synth
