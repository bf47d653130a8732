// The dance tune: four-on-the-floor drums, bass, pad, arpeggio and a sung lead, arranged over
// the sections of song.h at the tempo of timeline.h.
#include <algorithm>

#include "tools/gamedata/song.h"
#include "tools/gamedata/sounds.h"
#include "tools/gamedata/timeline.h"

namespace gamedata {
namespace {

using namespace synth;
using song::Part;
using timeline::kBeatsPerBar;

// Converts a beat of the tune to seconds from the tune's first sample (not motion time): at 120
// beats a minute a beat is 0.5 s, so beat 8 starts at 4 s.
double Sec(double beat) { return beat * timeline::kSecondsPerBeat; }

// Returns the part of the first section of song.h whose bars contain this bar; a bar past every
// section counts as the ending.
Part PartOfBar(int bar)
{
    for (const song::Section& s : song::Sections())
        if (bar >= s.firstBar && bar < s.firstBar + s.bars)
            return s.part;
    return Part::Ending;
}

// Root, third and fifth in semitones: a minor chord takes the third 3 semitones up, a major one 4.
// For example, root 57 minor with octaveUp 1 gives 69, 72, 76.
std::vector<int> Triad(song::Chord c, int octaveUp)
{
    int base = c.root + 12 * octaveUp;
    return {base, base + (c.minor ? 3 : 4), base + 7};
}

// In the ending only the final chord's bar plays (beat 104 / 4 = bar 26), with one kick and a
// crash. Otherwise the intro has no kicks in bars 0–1 and no hats in bar 0, the break keeps only
// the downbeat kick and drops the snares, and choruses add quiet on-beat hats and an open hat on
// beat 3 of odd bars.
void AddDrums(Stereo& dry, Stereo& send, int bar, Part part, Rng& rng)
{
    double b0 = bar * kBeatsPerBar;
    bool full = part == Part::Chorus || part == Part::FinalChorus;
    if (part == Part::Ending) {
        if (bar == timeline::kFinalChordBeat / kBeatsPerBar) {
            Kick(dry, Sec(b0), 0.9f);
            Crash(dry, Sec(b0), 0.35f, rng);
        }
        return;
    }
    bool kicks = part != Part::Intro || bar >= 2;
    for (int beat = 0; beat < kBeatsPerBar; ++beat) {
        double t = Sec(b0 + beat);
        if (kicks && (part != Part::Break || beat == 0))
            Kick(dry, t, 0.9f);
        // Snares land on the second and fourth beats; the quieter copy goes to the send bus so
        // only it reaches the reverb at that level.
        if (kicks && part != Part::Break && (beat == 1 || beat == 3)) {
            Snare(dry, t, 0.45f, rng);
            Snare(send, t, 0.2f, rng);
        }
        if (part != Part::Intro || bar >= 1) {
            HiHat(dry, Sec(b0 + beat + 0.5), 0.16f, full && beat == 3 && bar % 2 == 1, rng);
            if (full)
                HiHat(dry, t, 0.07f, false, rng);
        }
    }
    // Crashes mark bars 4, 12 and 22, but only where that bar is a verse or chorus.
    if ((full || part == Part::Verse) && (bar == 12 || bar == 22 || bar == 4))
        Crash(dry, Sec(b0), 0.22f, rng);
    if (part == Part::Break && bar == 21)  // a roll into the last chorus
        for (int k = 0; k < 8; ++k)
            Snare(dry, Sec(b0 + 2 + k * 0.25), 0.12f + 0.05f * k, rng);
}

// The bass plays the chord root an octave down. The first two intro bars hold one note for 95% of
// the bar (1.9 s); other bars play eight eighths of 0.42 beats, with the fourth and eighth jumping
// up an octave.
void AddBass(Stereo& out, int bar, Part part, song::Chord chord)
{
    double b0 = bar * kBeatsPerBar;
    int root = chord.root - 12;
    if (part == Part::Ending) {
        if (bar == timeline::kFinalChordBeat / kBeatsPerBar)
            Bass(out, Sec(b0), 3.0, root, 0.4f);
        return;
    }
    if (part == Part::Intro && bar < 2) {
        Bass(out, Sec(b0), Sec(4) * 0.95, root, 0.35f);
        return;
    }
    for (int e = 0; e < 8; ++e)
        Bass(out, Sec(b0 + e * 0.5), Sec(0.42), root + (e % 4 == 3 ? 12 : 0), 0.32f);
}

// The pad holds the triad an octave up for the whole bar, quieter in verses. The pluck arpeggio
// runs another octave higher, panned alternately left and right; verses keep only the on-beat
// eighths. The final bar instead rolls the triad as bells a sixteenth apart, panned left, centre
// and right.
void AddHarmony(Stereo& pad, Stereo& pluck, int bar, Part part, song::Chord chord)
{
    double b0 = bar * kBeatsPerBar;
    std::vector<int> triad = Triad(chord, 1);
    if (part == Part::Ending) {
        if (bar == timeline::kFinalChordBeat / kBeatsPerBar) {
            Pad(pad, Sec(b0), 3.2, triad, 0.16f);
            for (int k = 0; k < 3; ++k)
                Bell(pluck, Sec(b0 + k * 0.25), triad[k] + 12, 0.18f, -0.4f + 0.4f * k);
        }
        return;
    }
    Pad(pad, Sec(b0), Sec(4), triad, part == Part::Verse ? 0.09f : 0.13f);
    static const int pattern[8] = {0, 1, 2, 1, 3, 2, 1, 2};  // 3 is the root an octave up
    bool busy = part != Part::Verse;
    for (int e = 0; e < 8; ++e) {
        if (!busy && e % 2)
            continue;
        int note = pattern[e] == 3 ? triad[0] + 12 : triad[pattern[e]];
        Pluck(pluck, Sec(b0 + e * 0.5), note + 12, 0.11f, e % 2 ? 0.45f : -0.45f);
    }
}

// Renders every sung note of the phrases into a mono buffer as long as the tune; notes with no
// vowel are rests. The fixed seed makes each render identical, so the lead and the sync track
// share their notes and timing.
std::vector<float> SingAll(int rate, bool formants, float gain)
{
    std::vector<float> voice(size_t(timeline::kMusicSeconds * rate), 0.0f);
    Rng rng(77);
    for (const song::Phrase& p : song::Phrases())
        for (const song::Note& n : p.notes)
            if (n.vowel)
                Sing(voice, rate, {Sec(n.beat), Sec(n.beats), float(n.midi), n.vowel, n.consonant}, gain, formants,
                     rng);
    return voice;
}

}  // namespace

// Each instrument renders into its own stem, bar by bar from 0 through the final chord's bar. The
// drums draw noise from one generator in bar order, so adding or moving hits changes later hits
// too. The stems are summed dry, a separate send bus is fed at its own levels and its reverb is
// added to the mix, then the mix is soft-limited and normalised.
Stereo RenderDanceTune()
{
    const size_t frames = size_t(timeline::kMusicSeconds * kRate);
    Stereo drums(frames), drumSend(frames), bass(frames), pad(frames), pluck(frames), voice(frames);
    Rng rng(4242);
    int lastBar = timeline::kFinalChordBeat / kBeatsPerBar;
    for (int bar = 0; bar <= lastBar; ++bar) {
        Part part = PartOfBar(bar);
        song::Chord chord = song::ChordOfBar(bar);
        AddDrums(drums, drumSend, bar, part, rng);
        AddBass(bass, bar, part, chord);
        AddHarmony(pad, pluck, bar, part, chord);
    }
    std::vector<float> sung = SingAll(kRate, true, 0.7f);
    for (size_t i = 0; i < frames; ++i)
        voice.Add(i, sung[i]);

    Stereo mix(frames), send(frames);
    mix.Mix(drums, 1.0f);
    mix.Mix(bass, 1.0f);
    mix.Mix(pad, 1.0f);
    mix.Mix(pluck, 1.0f);
    mix.Mix(voice, 1.0f);
    send.Mix(drumSend, 1.0f);
    send.Mix(pad, 0.6f);
    send.Mix(pluck, 0.8f);
    send.Mix(voice, 0.9f);
    AddReverb(send, mix, 0.5f);
    SoftLimit(mix, 1.8f);
    Normalize(mix, 0.89f);
    return mix;
}

// Uses the buzz without formants, so the level follows the syllables rather than the vowel's
// timbre.
std::vector<float> RenderSyncTrack(int rate)
{
    // The buzz's mean magnitude is half its amplitude: gain 2 x level gives the level.
    return SingAll(rate, false, 2 * timeline::kSyncOpenLevel);
}

}  // namespace gamedata
