// Reading what the writer wrote gives back the description, for every version's layout;
// the magic and the name scramble are read as the format defines them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "scene/mdt_reader.h"
#include "tests/scene/mdt_fixtures.h"
#include "tools/mdt/mdt_writer.h"

namespace {

// Part by part, so that a failure says where the two differ.
void ExpectSameFile(const MdtFile& actual, const MdtFile& expected)
{
    EXPECT_EQ(actual.motionFile, expected.motionFile);
    EXPECT_EQ(actual.version, expected.version);
    EXPECT_TRUE(actual.root == expected.root) << "frame tree";
    EXPECT_TRUE(actual.motion == expected.motion) << "motion set";
    EXPECT_TRUE(actual.morphSets == expected.morphSets) << "morph sets";
    // Each preset list is compared on its own so the failing group number is printed.
    for (int g = 0; g < MDT_PRESET_GROUPS; ++g)
        EXPECT_TRUE(actual.presets[g] == expected.presets[g]) << "preset list " << g;
    EXPECT_TRUE(actual.materialTracks == expected.materialTracks) << "material tracks";
    EXPECT_EQ(actual.oldField, expected.oldField);
    EXPECT_TRUE(actual.layers == expected.layers) << "layers";
    EXPECT_TRUE(actual.trailer == expected.trailer) << "trailer";
}

// A read failure is recorded, but the file is still returned so the comparison after it runs too.
MdtFile ReadBack(const std::vector<u8>& bytes)
{
    MdtFile file;
    EXPECT_TRUE(ReadMdtFile(bytes.data(), bytes.size(), &file));
    return file;
}

bool Contains(const std::vector<u8>& bytes, std::initializer_list<u8> pattern)
{
    return std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end()) != bytes.end();
}

class EveryVersion : public ::testing::TestWithParam<i32> {};

TEST_P(EveryVersion, ModelReadsBackWhatTheLayoutHolds)
{
    MdtFile sample = SampleModel();
    sample.version = GetParam();
    // The expectation is the sample reduced to the version, since fields the layout lacks come
    // back at their defaults.
    ExpectSameFile(ReadBack(WriteOrDie(sample)), ReducedToVersion(sample, GetParam()));
}

TEST_P(EveryVersion, MotionFileReadsBack)
{
    MdtFile sample = SampleMotion();
    sample.version = GetParam();
    ExpectSameFile(ReadBack(WriteOrDie(sample)), ReducedToVersion(sample, GetParam()));
}

// The range's end is exclusive, hence + 1: every version from 0 to MDT_VERSION_LATEST is written
// and read.
INSTANTIATE_TEST_SUITE_P(Mdt, EveryVersion, ::testing::Range(0, MDT_VERSION_LATEST + 1));

TEST(MdtRoundTrip, LatestVersionKeepsEveryFeature)
{
    // Only the channel flags (always stored from 15) and the material key colours that the
    // newer key record lacks may differ from what was written.
    MdtFile sample = SampleModel();
    MdtFile read = ReadBack(WriteOrDie(sample));
    ExpectSameFile(read, ReducedToVersion(sample, MDT_VERSION_LATEST));
    EXPECT_EQ(read.root.children[0].children[0].meshes[0].textures, (std::vector<std::string>{"face.bmp"}));
    EXPECT_EQ(read.root.children[0].meshes[0].textures[1], "");
    EXPECT_EQ(read.trailer.captions[1].text, "\x82\xA0\x82\xA2");
}

// A default description, both as a model and as a motion file, reads back unchanged.
TEST(MdtRoundTrip, EmptyModelAndEmptyMotion)
{
    for (bool motion : {false, true}) {
        MdtFile file;
        file.motionFile = motion;
        ExpectSameFile(ReadBack(WriteOrDie(file)), file);
    }
}

TEST(MdtMagic, VersionFromTheFourthByte)
{
    struct Case {
        const char* magic;
        i32 version;
        bool motion;
    };
    // 'MDT' plus a digit gives versions 0 to 9 and 'MDt' adds 10, so "MDt6" is 16; 'A' or 'a' in
    // third place marks a motion file. "MDt7" would be 17, past the latest, and "MDT/" is -1, so
    // both are refused, as are other letters or cases.
    const Case cases[] = {
        {"MDT7", 7, false},  {"MDT0", 0, false},  {"MDA9", 9, true},   {"MDt0", 10, false},
        {"MDt6", 16, false}, {"MDa3", 13, true},  {"MDT:", 10, false},  // any character: ':' - '0' is 10
        {"mdt7", -1, false}, {"MDX7", -1, false}, {"Mdt7", -1, false}, {"MDt7", -1, false},  // 17: unknown
        {"MDT/", -1, false},                                                                 // -1
    };
    for (const Case& c : cases) {
        // Starting from the opposite value shows that a successful read sets the flag; after a
        // refusal it is not checked.
        bool motion = !c.motion;
        EXPECT_EQ(ReadMdtMagic(c.magic, 4, &motion), c.version) << c.magic;
        if (c.version >= 0) {
            EXPECT_EQ(motion, c.motion) << c.magic;
        }
    }
    bool motion;
    // Fewer than four bytes is refused.
    EXPECT_EQ(ReadMdtMagic("MDt", 3, &motion), -1);
    // MakeMdtMagic and ReadMdtMagic invert each other for every known version.
    for (i32 v = 0; v <= MDT_VERSION_LATEST; ++v) {
        char magic[4];
        MakeMdtMagic(true, v, magic);
        EXPECT_EQ(ReadMdtMagic(magic, 4, &motion), v);
        EXPECT_TRUE(motion);
    }
}

// "AB" is stored as 0x14 0x24 where the version swaps that name.
TEST(MdtNames, SwappedByVersion)
{
    struct Case {
        i32 version;
        bool frameSwapped, motionSwapped;
    };
    // Frame names are swapped from 16 and motion entry names from 15; reading undoes both.
    for (Case c : {Case{14, false, false}, Case{15, false, true}, Case{16, true, true}}) {
        MdtFile file;
        file.version = c.version;
        file.root.name = "AB";
        file.trailer.motions = {MakeMotion("CD", 0, 1, 1)};
        std::vector<u8> bytes = WriteOrDie(file);
        // The frame name follows a 4-byte length of 3, the two characters and the NUL; the motion
        // name is matched together with the two zero bytes after it.
        EXPECT_EQ(Contains(bytes, {3, 0, 0, 0, 0x14, 0x24, 0}), c.frameSwapped) << c.version;
        EXPECT_EQ(Contains(bytes, {3, 0, 0, 0, 'A', 'B', 0}), !c.frameSwapped) << c.version;
        EXPECT_EQ(Contains(bytes, {0x34, 0x44, 0, 0}), c.motionSwapped) << c.version;
        EXPECT_EQ(Contains(bytes, {'C', 'D', 0, 0}), !c.motionSwapped) << c.version;
        MdtFile read = ReadBack(bytes);
        EXPECT_EQ(read.root.name, "AB");
        EXPECT_STREQ(read.trailer.motions[0].name, "CD");
    }
    // Swapping the high and low nibble twice gives the byte back, e.g. 0x41 to 0x14 and back to
    // 0x41.
    EXPECT_EQ(SwapNibbles(0x41), 0x14);
    EXPECT_EQ(SwapNibbles(SwapNibbles(0x9F)), 0x9F);
}

// Only 256 motions fit the table; the entries after them are passed over and the fields
// that follow still read from their own place.
TEST(MdtTrailer, MotionsBeyondTheTableAreSkipped)
{
    MdtFile file = SampleModel();
    file.trailer.motions.clear();
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "M%d", i);
        file.trailer.motions.push_back(MakeMotion(name, 0, static_cast<f32>(i), 1));
    }
    MdtFile read = ReadBack(WriteOrDie(file));
    // 300 are written and 256 read; the 256th keeps its name and end time 255, so the kept entries
    // are the first ones in order, and the HDR power, captions and camera cues after the skipped
    // 44 still match.
    ASSERT_EQ(read.trailer.motions.size(), 256u);
    EXPECT_STREQ(read.trailer.motions[255].name, "M255");
    EXPECT_EQ(read.trailer.motions[255].end, 255.0f);
    EXPECT_EQ(read.trailer.hdrPower, file.trailer.hdrPower);
    EXPECT_TRUE(read.trailer.captions == file.trailer.captions);
    EXPECT_TRUE(read.trailer.cameraCues == file.trailer.cameraCues);
}

// The parts after the HDR power are read only while bytes are left.
TEST(MdtTrailer, OptionalPartsEndWhereTheFileEnds)
{
    struct Case {
        bool fov, cues, captions, cameras;
    };
    // Each case adds the next part in file order, since reading stops at the end of the bytes and
    // a part can be missing only together with all later parts.
    const Case cases[] = {{false, false, false, false},
                          {true, false, false, false},
                          {true, true, false, false},
                          {true, true, true, false}};
    for (i32 version : {10, 13, 16}) {
        for (const Case& c : cases) {
            MdtFile file = ReducedToVersion(SampleModel(), version);
            MdtTrailer& t = file.trailer;
            t.hasFieldOfView = c.fov;
            // Cues, captions and camera cues exist only from MDT_V_PRESETS; fields left unset are
            // cleared so the file can be compared with itself.
            t.hasPoseCues = c.cues && version >= MDT_V_PRESETS;
            t.hasCaptions = c.captions && version >= MDT_V_PRESETS;
            t.hasCameraCues = c.cameras && version >= MDT_V_PRESETS;
            if (!c.fov)
                t.fieldOfView = 0.0f;
            for (int g = 0; g < MDT_PRESET_GROUPS; ++g)
                if (!t.hasPoseCues)
                    t.poseCues[g].clear();
            if (!t.hasCaptions)
                t.captions.clear();
            if (!t.hasCameraCues)
                t.cameraCues.clear();
            ExpectSameFile(ReadBack(WriteOrDie(file)), file);
        }
    }
}

// From version 14 each of the ten cue lists is read only while bytes are left.
TEST(MdtTrailer, GroupedCueListsMayStopEarly)
{
    MdtFile file = SampleModel();
    file.trailer.hasCaptions = file.trailer.hasCameraCues = false;
    file.trailer.captions.clear();
    file.trailer.cameraCues.clear();
    std::vector<u8> bytes = WriteOrDie(file);
    // With captions and camera cues off, the eight empty lists' counts are the last 32 bytes;
    // cutting them still leaves list 1 and the cue flag after reading.
    bytes.resize(bytes.size() - 8 * 4);  // lists 2 to 9 were empty: drop their counts
    MdtFile read = ReadBack(bytes);
    EXPECT_TRUE(read.trailer.hasPoseCues);
    EXPECT_TRUE(read.trailer.poseCues[1] == file.trailer.poseCues[1]);
    EXPECT_FALSE(read.trailer.hasCaptions);
}

}  // namespace
