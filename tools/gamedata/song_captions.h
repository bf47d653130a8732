// The tune's captions in time order: "Song.txt" lists them, and the dancer's model carries
// the same list as its own captions.
#pragma once
#include <string>
#include <vector>

namespace gamedata {

struct SongCaption {
    int time;          // motion time units
    std::string text;  // Shift-JIS, full-width characters only, at most 60 bytes
};

std::vector<SongCaption> SongCaptionList();

}  // namespace gamedata
