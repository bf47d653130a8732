// The dump tool on a written model, a scrambled motion file and a damaged file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/core/temp_folder.h"
#include "tests/scene/mdt_fixtures.h"
#include "tools/pack/scramble.h"

namespace {

// The tool's output and exit status.
std::string RunDump(const std::string& path, int* status)
{
    // The path is single-quoted for the shell and stderr is merged, so error messages land in the
    // output; WEXITSTATUS takes the exit code from the pclose status.
    std::string command = std::string(MDTDUMP_PATH) + " '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    *status = WEXITSTATUS(pclose(pipe));
    return out;
}

TEST(MdtDump, PrintsTreeTableAndTrailer)
{
    TempFolder folder;
    folder.Put("model.MDT", WriteOrDie(SampleModel()));
    std::vector<u8> motion = WriteOrDie(SampleMotion());
    // The motion file is scrambled before it is stored, yet the dump must still print its version
    // and tracks.
    ASSERT_TRUE(ScrambleData(motion.data(), motion.size()));
    folder.Put("motion.MDA", motion);
    std::vector<u8> damaged = WriteOrDie(SampleModel());
    // Cut to 100 bytes, the model must give exit status 1 and the error message instead of a
    // listing.
    damaged.resize(100);
    folder.Put("damaged.MDT", damaged);

    int status = -1;
    std::string out = RunDump(folder.Linux("model.MDT"), &status);
    EXPECT_EQ(status, 0);
    // Each text is searched anywhere in the output; the frame tree, tables and trailer all have to
    // appear.
    for (const char* text :
         {"model version 16", "frame 3 \"Head\"", "mesh 10 \"BodyMesh\": 4 vertices", "texture 2 \"toon.bmp\"",
          "light 30", "morph set \"Mouth\"", "preset list 1 \"Rest\"", "material track: material 21",
          "layer 0: target \"Head\"", "Walk", "caption 50 \"あい\"", "camera cue 40 camera 2"})
        EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;

    out = RunDump(folder.Linux("motion.MDA"), &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("motion version 16"), std::string::npos) << out;
    EXPECT_NE(out.find("track \"Missing\""), std::string::npos) << out;

    out = RunDump(folder.Linux("damaged.MDT"), &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("not a readable model or motion file"), std::string::npos) << out;
}

}  // namespace
