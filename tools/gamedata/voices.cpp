// The demo story's spoken lines: "voice\<id>.wav", one per voiced message of data/TEXT. No
// speech engine is used; each line is a run of formant syllables on the vowels of its
// reading, with a speaking melody that falls towards the end, at the pitch of its speaker.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/gamedata/audio_files.h"
#include "tools/gamedata/game_data.h"
#include "tools/gamedata/synth.h"

namespace gamedata {
namespace {

using namespace synth;

constexpr int kVoiceRate = 22050;

struct Line {
    const char* id;
    const char* vowels;  // the reading's vowels, one a syllable; '-' a short pause
    float pitch;         // MIDI note of the speaker's voice
};

// エマ (e), リオ (r) and ミナ (m), by the message they are spoken in.
const Line kLines[] = {
    {"e01", "ooooaaaio-oaaiaea", 69},    {"r01", "aeaoooioo", 62},          {"e02", "a-io-iooiooaooo-ooiiiou", 69},
    {"e03", "iiioiaaaaeaao-iei", 69},    {"r02", "iaioiaoaaaaiuiuaie", 62}, {"e04", "uuui-aie-ioo", 70},
    {"e05", "oaaoaoueeei-iee-ooou", 69}, {"e06", "oioiaiaiaae", 71},        {"r03", "a-aeaaaaaa", 63},
    {"m01", "oaaee-aaiiiiooo", 66},      {"e07", "ouaaiaaou-aaeee", 69},    {"e08", "aaeeuaaeo-aeiooaoaaaeaiauuo", 70},
};

std::vector<float> Speak(const Line& line)
{
    const std::string vowels = line.vowels;
    const double syllable = 0.13;
    std::vector<float> out(size_t((vowels.size() * syllable + 0.4) * kVoiceRate), 0.0f);
    Rng rng(u32(line.pitch * 977) + u32(vowels.size()));
    double t = 0.08;
    for (size_t i = 0; i < vowels.size(); ++i) {
        if (vowels[i] == '-') {
            t += syllable;
            continue;
        }
        const float fall = -3.0f * float(i) / float(vowels.size());
        const float lilt = (i % 3 == 1) ? 1.5f : 0.0f;
        Sing(out, kVoiceRate, {t, syllable * 1.05, line.pitch + fall + lilt, vowels[i], i % 2 == 0}, 0.8f, true, rng);
        t += syllable;
    }
    float peak = 0;
    for (float v : out)
        peak = std::max(peak, std::abs(v));
    if (peak > 0)
        for (float& v : out)
            v *= 0.7f / peak;
    return out;
}

}  // namespace

void AddVoices(GameData& data)
{
    for (const Line& line : kLines)
        data.Add(std::string("voice\\") + line.id + ".wav", EncodeWav16(ToPcm16(Speak(line)), 1, kVoiceRate));
}

}  // namespace gamedata
