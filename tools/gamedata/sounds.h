// The demo's sounds: the dance tune and its lip-sync track, the score screen's music and the
// interface clicks.
#pragma once
#include <vector>

#include "tools/gamedata/synth.h"

namespace gamedata {

// "BGM\BGM99.ogg": the dance tune, stereo 44.1 kHz, timeline::kMusicSeconds long.
synth::Stereo RenderDanceTune();

// "BGM\BGM98.ogg": the tune's sung line alone as a plain buzz, mono, as long as the tune; its
// level follows every syllable (see timeline::kSyncOpenLevel) and is 0 between them.
std::vector<float> RenderSyncTrack(int rate);
constexpr int kSyncRate = 22050;

// "BGM\BGM03.ogg": a calm loop for the score screen, seamless when played looping.
synth::Stereo RenderScoreLoop();

}  // namespace gamedata
