// The dance's timeline, shared by the tune, the captions and (later) the dancer's motion and
// camera cues. The benchmark reads the fixed times (music start, credits, banner, end lead);
// the rest is the demo's own choice.
#pragma once

namespace gamedata::timeline {

// Motion entry 0 of the dancer plays at this speed: motion time units per second.
constexpr float kUnitsPerSecond = 30;

// The tune: 120 beats a minute in 4/4. One beat is 15 motion units, one bar 60.
constexpr float kTempoBpm = 120;
constexpr int kBeatsPerBar = 4;
constexpr float kSecondsPerBeat = 60 / kTempoBpm;
constexpr float kUnitsPerBeat = kUnitsPerSecond * kSecondsPerBeat;

// The benchmark starts the music and its sync track when the motion time passes 155, so beat
// 0 of the tune (its first sample) falls on motion time 155.
constexpr float kMusicStart = 155;

// Fixed by the benchmark: credit panels from 625 to 1050, the banner fades out by 637.5, and
// the run fades to white from (end of motion 0) - 200 over two seconds.
constexpr float kCreditsStart = 625, kCreditsEnd = 1050;
constexpr float kBannerEnd = 637.5f;
constexpr float kRunEndLead = 200;

// The tune's final chord is struck on this beat and rings to the end of the file.
constexpr int kFinalChordBeat = 104;
constexpr float kMusicSeconds = 56;

// Motion 0 runs from 0 to here, so that the fade to white starts on the final chord.
constexpr float kMotionEnd = kMusicStart + kFinalChordBeat * kUnitsPerBeat + kRunEndLead;

constexpr float BeatToMotionTime(float beat) { return kMusicStart + beat * kUnitsPerBeat; }
constexpr float BeatToSeconds(float beat) { return beat * kSecondsPerBeat; }

// The lip-sync track "BGM\BGM98.ogg" measures about this level (mean |sample| / 32767 over
// 32 ms, as the program reads it) on an open vowel, and 0 between syllables; a lip-sync gain
// of 100 / kSyncOpenLevel percent opens the mouth fully.
constexpr float kSyncOpenLevel = 0.4f;

}  // namespace gamedata::timeline
