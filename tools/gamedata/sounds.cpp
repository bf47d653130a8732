// Renders and encodes every sound of the demo. Two interface sounds take the two roads the
// program tries for them: "se\se001.wav" (RIFF/WAVE) and "se\se002.ogg" (Ogg Vorbis).
#include "tools/gamedata/sounds.h"

#include <cmath>
#include <numbers>

#include "tools/gamedata/audio_files.h"
#include "tools/gamedata/game_data.h"
#include "tools/gamedata/song.h"

namespace gamedata {
namespace {

using namespace synth;

constexpr int kEffectRate = 22050;
constexpr double kTwoPi = 2 * std::numbers::pi;

// 8 bars at 100 beats a minute over the chorus chords: bells, pad and bass.
void AddScoreLoopEvents(Stereo& out, double offset)
{
    constexpr double kBeat = 0.6;
    const int bars[8] = {12, 13, 14, 15, 16, 17, 18, 19};
    static const int arpeggio[4] = {0, 2, 1, 2};
    for (int i = 0; i < 8; ++i) {
        song::Chord c = song::ChordOfBar(bars[i]);
        int third = c.root + (c.minor ? 3 : 4);
        std::vector<int> triad = {c.root + 12, third + 12, c.root + 19};
        double t0 = offset + i * 4 * kBeat;
        Pad(out, t0, 4 * kBeat, triad, 0.1f);
        Bass(out, t0, 4 * kBeat * 0.95, c.root - 12, 0.22f);
        for (int k = 0; k < 4; ++k)
            Bell(out, t0 + k * kBeat, triad[arpeggio[k]] + 12, 0.12f, k % 2 ? 0.35f : -0.35f);
    }
}

// Blips with a fast decay; the click falls in pitch, the hover is shorter and higher.
std::vector<float> Blip(double seconds, double startHz, double endHz, double decay, float gain)
{
    std::vector<float> out(size_t(seconds * kEffectRate), 0.0f);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double s = double(i) / kEffectRate;
        double hz = endHz + (startHz - endHz) * std::exp(-s * 60);
        phase += kTwoPi * hz / kEffectRate;
        double env = std::min(1.0, s * 2000) * std::exp(-s * decay);
        out[i] = float((std::sin(phase) + 0.2 * std::sin(2 * phase)) * env * gain);
    }
    return out;
}

}  // namespace

Stereo RenderScoreLoop()
{
    // Three passes back to back; the middle one carries the tail of the pass before it, so
    // the loop joins without a seam.
    constexpr double kLoop = 8 * 4 * 0.6;
    const size_t frames = size_t(kLoop * kRate);
    Stereo three(frames * 3), wet(frames * 3);
    for (int pass = 0; pass < 3; ++pass)
        AddScoreLoopEvents(three, pass * kLoop);
    AddReverb(three, wet, 0.6f);
    three.Mix(wet, 1.0f);
    Stereo loop(frames);
    for (size_t i = 0; i < frames; ++i) {
        loop.left[i] = three.left[frames + i];
        loop.right[i] = three.right[frames + i];
    }
    Normalize(loop, 0.7f);
    return loop;
}

void AddSounds(GameData& data)
{
    data.Add("BGM\\BGM99.ogg", EncodeOgg(ToPcm16(RenderDanceTune()), 2, kRate, 0.5f, 9901));
    data.Add("BGM\\BGM98.ogg", EncodeOgg(ToPcm16(RenderSyncTrack(kSyncRate)), 1, kSyncRate, 0.3f, 9801));
    data.Add("BGM\\BGM03.ogg", EncodeOgg(ToPcm16(RenderScoreLoop()), 2, kRate, 0.4f, 301));
    data.Add("se\\se001.wav", EncodeWav16(ToPcm16(Blip(0.09, 1700, 900, 45, 0.6f)), 1, kEffectRate));
    data.Add("se\\se002.ogg", EncodeOgg(ToPcm16(Blip(0.05, 2600, 2200, 80, 0.35f)), 1, kEffectRate, 0.4f, 2));
}

}  // namespace gamedata
