// The program's graphics as start-up makes them, on an offscreen GL device (Mesa llvmpipe)
// over the demo data the build wrote (build/Game): settings, device at a size and sample
// count, registry, fixed scene, the five effects and every render target. Pictures are read
// back resolved and saved as PNG in the build folder; a contact sheet gathers them.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "tests/perf/program_graphics.h"
#include "tests/platform/gfx/gl_fixture.h"

struct ScenarioState;

namespace pictures {

// Start-up with the setup dialog's choices as they stand in g_SystemBlock (written by the
// caller before), the graphics made at width x height with that many samples.
class ProgramGraphics {
public:
    bool Open(u32 width, u32 height, u32 samples);
    void Close();
    ~ProgramGraphics() { Close(); }

    // The back buffer resolved, as a person would see it presented.
    plat::Pixels Read();

private:
    programgraphics::Graphics graphics_;
    std::string previousFolder_;
    bool open_ = false;
};

// Three adventure frames of the staged scene at 1/30 s each (so motions, cameras and
// the effects' history settle), the last read back and kept as `png`.
plat::Pixels DrawStagedFrames(ScenarioState& state, ProgramGraphics& graphics, const std::string& png);

// What a picture holds, measured on 8-bit channels.
struct PictureStats {
    double meanLuma = 0;    // 0..255
    double lumaSpread = 0;  // standard deviation of the luma
    int colours = 0;        // distinct colours after dropping the low 3 bits of each channel
};
PictureStats Measure(const plat::Pixels& p);

// The largest channel difference of each pixel pair.
std::vector<u8> Difference(const plat::Pixels& a, const plat::Pixels& b);

// Writes the folder's PNGs whose names begin with prefix (in name order) scaled to a width
// of `thumb` pixels, `columns` to a row, into sheet (a PNG), and their names one a line into
// sheet + ".txt". Serialised between processes with a lock file beside the sheet, so the
// last case to finish leaves a sheet of every picture.
void WriteContactSheet(const std::string& prefix, const std::string& sheet, u32 thumb, u32 columns);

}  // namespace pictures
