/*
 * Holds the demo tune as data: a fixed section list, a chord for each bar, and two-bar sung
 * phrases written in a compact text form that ParseNotes turns into timed notes. Each table is
 * built once, in a function-local static on its first call, and returned by reference. ParseNotes
 * throws when a phrase does not fill exactly two bars, so a mistyped phrase stops the build.
 */
#include "tools/gamedata/song.h"

#include <sstream>
#include <stdexcept>

#include "tools/gamedata/timeline.h"

namespace gamedata::song {
namespace {

using timeline::kBeatsPerBar;

// "ka:E4:1" is the syllable ka on E4 for one eighth note; "-:-:2" rests for two eighths.
std::vector<Note> ParseNotes(int firstBar, const char* text)
{
    std::vector<Note> notes;
    // Notes are placed in beats from the tune's start, so the first note of a phrase sits at its
    // first bar's beat.
    float beat = float(firstBar * kBeatsPerBar);
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        // Split at the first and last colon; the count is in eighths and is halved to beats, so
        // "yo:A4:2" lasts one beat.
        size_t a = token.find(':'), b = token.rfind(':');
        std::string syllable = token.substr(0, a), pitch = token.substr(a + 1, b - a - 1);
        float beats = std::stof(token.substr(b + 1)) / 2;
        Note n{beat, beats, 0, 0, false};
        if (syllable != "-") {
            static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
            // Octave 4 begins at 60: E4 gives 12 * 5 + 4 = 64 and A4 gives 60 + 9 = 69.
            n.midi = 12 * (pitch[1] - '0' + 1) + kSemitone[pitch[0] - 'A'];
            n.vowel = syllable.back();
            // True only for syllables longer than one letter whose first letter is one of k s t c
            // h f p: "ka" and "shi" count, "ga" and "i" do not.
            n.consonant = syllable.size() > 1 && syllable.find_first_of("kstchfp") == 0;
        }
        notes.push_back(n);
        // Rests advance the beat too, so the gaps they leave keep the notes that follow on time.
        beat += beats;
    }
    // Every duration is a multiple of half a beat, so the float sum is exact; the first phrase's
    // counts add up to 16 eighths, which is 8 beats.
    if (beat != float((firstBar + 2) * kBeatsPerBar))
        throw std::logic_error(std::string("phrase length: ") + text);
    return notes;
}

Phrase P(int bar, const char* caption, const char* notes) { return {bar, caption, ParseNotes(bar, notes)}; }

}  // namespace

const std::vector<Section>& Sections()
{
    static const std::vector<Section> sections = {
        {Part::Intro, 0, 4},  {Part::Verse, 4, 8},        {Part::Chorus, 12, 8},
        {Part::Break, 20, 2}, {Part::FinalChorus, 22, 4}, {Part::Ending, 26, 2},
    };
    return sections;
}

Chord ChordOfBar(int bar)
{
    constexpr Chord Am{57, true}, F{53, false}, C{48, false}, G{55, false}, Em{52, true};
    static const Chord bars[] = {
        Am, F, C,  G,                // intro
        Am, F, C,  G,  Am, F, G, G,  // verse
        F,  G, Em, Am, F,  G, C, C,  // chorus
        F,  G,                       // break
        F,  G, C,  C,                // final chorus
        C,  C,                       // ending
    };
    constexpr int count = int(sizeof(bars) / sizeof(bars[0]));
    // Out-of-range bars are clamped, so a negative bar gets the first chord and a bar past the
    // table gets the last.
    return bars[bar < 0 ? 0 : bar >= count ? count - 1 : bar];
}

const std::vector<Phrase>& Phrases()
{
    static const std::vector<Phrase> phrases = {
        P(4, "風が呼ぶ　丘の上",
          "ka:E4:1 ze:E4:1 ga:G4:1 yo:A4:2 bu:A4:1 -:-:2  o:C5:1 ka:A4:1 no:G4:1 u:F4:1 e:A4:3 -:-:1"),
        P(6, "光の中で　まわろう",
          "hi:E4:1 ka:G4:1 ri:C5:1 no:C5:1 na:D5:1 ka:C5:1 de:G4:2  ma:B4:1 wa:A4:1 ro:G4:2 u:D4:2 -:-:2"),
        P(8, "小さな夢を　かさねて",
          "chi:E4:1 i:E4:1 sa:G4:1 na:A4:1 yu:C5:1 me:B4:1 wo:A4:2  ka:A4:1 sa:G4:1 ne:F4:2 te:A4:2 -:-:2"),
        P(10, "今日もステップ　ふみだそう",
          "kyo:G4:1 u:G4:1 mo:A4:1 su:B4:1 te:D5:1 -:-:1 pu:B4:2  fu:A4:1 mi:B4:1 da:C5:1 so:D5:1 u:D5:2 -:-:2"),
        P(12, "踊ろう　星が目覚めるまで",
          "o:C5:1 do:C5:1 ro:D5:1 u:C5:2 ho:A4:1 shi:C5:1 ga:C5:1  me:D5:1 za:D5:1 me:E5:1 ru:D5:1 ma:B4:1 de:G4:2 "
          "-:-:1"),
        P(14, "手をのばして　空へ",
          "te:B4:1 wo:B4:1 no:C5:1 ba:D5:1 shi:E5:1 te:D5:1 -:-:2  so:C5:2 ra:B4:2 e:A4:3 -:-:1"),
        P(16, "踊ろう　君とリズムの中",
          "o:C5:1 do:C5:1 ro:D5:1 u:C5:2 ki:A4:1 mi:C5:1 to:C5:1  ri:D5:1 zu:D5:1 mu:E5:1 no:D5:1 na:C5:1 ka:D5:2 "
          "-:-:1"),
        P(18, "今この瞬間を　抱きしめて",
          "i:E5:1 ma:D5:1 ko:C5:1 no:D5:1 shu:E5:1 n:E5:1 ka:D5:1 n:C5:1  wo:C5:1 da:D5:1 ki:C5:1 shi:B4:1 me:C5:1 "
          "te:C5:2 -:-:1"),
        P(22, "踊ろう　星が目覚めるまで",
          "o:C5:1 do:C5:1 ro:D5:1 u:C5:2 ho:A4:1 shi:C5:1 ga:C5:1  me:D5:1 za:D5:1 me:E5:1 ru:D5:1 ma:B4:1 de:G4:2 "
          "-:-:1"),
        P(24, "ずっと　この歌を　歌おう",
          "zu:E5:1 -:-:1 to:D5:1 ko:C5:1 no:D5:1 u:E5:1 ta:D5:1 wo:C5:1  u:C5:2 ta:D5:1 o:E5:1 u:C5:4"),
    };
    return phrases;
}

const std::vector<float>& CaptionClears()
{
    // Captions clear at the first beat of bar 20, the break, and two beats after the final chord.
    static const std::vector<float> clears = {20 * kBeatsPerBar, timeline::kFinalChordBeat + 2};
    return clears;
}

}  // namespace gamedata::song
