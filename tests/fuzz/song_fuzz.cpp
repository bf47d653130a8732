// "Song.txt", the caption timings of the benchmark's song.
#include "bench/song_captions.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    SongCaptions captions = ParseSongCaptions(data, static_cast<u32>(size));
    if (captions.count < 0 || (captions.count > 0 && !captions.entries))
        __builtin_trap();
    FreeSongCaptions(captions);
    return 0;
}
