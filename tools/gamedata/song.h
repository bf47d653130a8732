// The demo tune "風見の丘でおどろう": its sections, chords and sung phrases. The synthesiser
// plays it, the lip-sync track follows its syllables and "Song.txt" shows its lyrics.
#pragma once
#include <string>
#include <vector>

namespace gamedata::song {

enum class Part {
    Intro,
    Verse,
    Chorus,
    Break,
    FinalChorus,
    Ending
};

struct Section {
    Part part;
    int firstBar, bars;
};
const std::vector<Section>& Sections();

// Root (MIDI note) and minor flag of the chord of each bar, up to the ending bar.
struct Chord {
    int root;
    bool minor;
};
Chord ChordOfBar(int bar);

// One sung syllable (or a rest when vowel is 0), in beats from the tune's start.
struct Note {
    float beat, beats;
    int midi;
    char vowel;      // 'a' 'i' 'u' 'e' 'o', 'n' for the nasal, 0 for a rest
    bool consonant;  // begins with a breathy consonant (k, s, t, h, ...)
};

struct Phrase {
    int firstBar;         // each phrase fills two bars
    const char* caption;  // UTF-8, full-width only
    std::vector<Note> notes;
};
const std::vector<Phrase>& Phrases();

// Where a caption is cleared (a full-width space is shown), in beats.
const std::vector<float>& CaptionClears();

}  // namespace gamedata::song
