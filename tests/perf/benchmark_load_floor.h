// The floor of the benchmark's set-up: the same files read and decoded with the libraries
// alone, no engine and no device layer. The pictures come from the archive (its index read
// once) and the models' folders, are unscrambled where the file is, decoded with stb_image
// and uploaded to GL as one RGBA8 level each; the models are parsed with the project's MDT
// reader (their textures named by the parsed files); both Ogg files are decoded with
// libvorbisfile straight into the buffer that OpenAL then takes; the captions file is read.
//
// The floor makes its own GL 3.3 context (a hidden SDL window) and OpenAL context, and
// gives the ones that were current back after each run.
#pragma once
#include <ctime>
#include <string>

namespace loadfloor {

// Seconds of each part of one run.
struct Times {
    double files = 0;     // reading (and unscrambling) every file
    double pictures = 0;  // decoding the pictures
    double uploads = 0;   // glTexImage2D, finished
    double models = 0;    // the MDT reader
    double sounds = 0;    // decoding and handing to OpenAL
    double oggDecodes = 0;  // of which the decode, from ov_open to the last ov_read
    double total = 0;
    double cpu = 0;  // processor time of the thread that ran it
};

// The calling thread's processor time in seconds: on a shared machine the wall time also
// holds the waits for a core.
inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

class Floor;

// Null (why on stderr) when there is no GL 3.3 or OpenAL context.
Floor* CreateFloor(const std::string& gameFolder);
void DestroyFloor(Floor* floor);

// One set-up's worth of work; false when a file is missing or does not decode.
bool RunFloor(Floor* floor, Times* times);

}  // namespace loadfloor
