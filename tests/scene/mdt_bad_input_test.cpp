// Damaged files: every prefix, seeded random mutations and each limit of the format. The
// reader must refuse or read them without a fault (the sanitizer build runs these), and
// whatever it reads must be a description the writer writes back unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "scene/mdt_reader.h"
#include "tests/scene/mdt_fixtures.h"
#include "tools/mdt/mdt_writer.h"

namespace {

// Copies the parsed description out whether or not the read succeeded.
bool Reads(const std::vector<u8>& bytes, MdtFile* out = nullptr)
{
    MdtFile file;
    bool ok = ReadMdtFile(bytes.data(), bytes.size(), &file);
    if (out)
        *out = file;
    return ok;
}

// Anything the reader accepts writes out and reads back as itself.
void ExpectStable(const MdtFile& file)
{
    std::vector<u8> again;
    // An ASSERT failure here returns only from this helper; the calling test goes on.
    ASSERT_TRUE(WriteMdtFile(file, &again));
    MdtFile reread;
    ASSERT_TRUE(ReadMdtFile(again.data(), again.size(), &reread));
    EXPECT_TRUE(reread == file);
}

// The size of the file up to the HDR power: every shorter prefix lacks a required field.
size_t RequiredBytes(MdtFile file)
{
    // Dropping the field of view makes the written size end right after the HDR power. The file is
    // taken by value, so the caller's copy keeps its field.
    file.trailer.hasFieldOfView = false;
    return WriteOrDie(file).size();
}

TEST(MdtBadInput, EveryPrefix)
{
    std::vector<MdtFile> files;
    // Two samples at each of four versions make eight files.
    for (i32 version : {2, 11, 13, 16}) {
        files.push_back(ReducedToVersion(SampleModel(), version));
        files.push_back(ReducedToVersion(SampleMotion(), version));
    }
    for (const MdtFile& file : files) {
        std::vector<u8> bytes = WriteOrDie(file);
        size_t required = RequiredBytes(file);
        for (size_t n = 0; n < bytes.size(); ++n) {
            // The cast makes the iterator arithmetic use the signed difference type.
            std::vector<u8> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            MdtFile read;
            bool ok = Reads(prefix, &read);
            if (n < required)
                ASSERT_FALSE(ok) << "version " << file.version << " prefix " << n;
            else if (ok)
                ExpectStable(read);
        }
        EXPECT_TRUE(Reads(bytes));
    }
}

TEST(MdtBadInput, SeededMutations)
{
    // A fixed seed, so each run makes the same mutations.
    std::mt19937 random(20240611);
    std::vector<std::vector<u8>> seeds = {WriteOrDie(SampleModel()), WriteOrDie(SampleMotion()),
                                          WriteOrDie(ReducedToVersion(SampleModel(), 2)),
                                          WriteOrDie(ReducedToVersion(SampleModel(), 12))};
    const u32 interesting[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    int accepted = 0;
    // The rounds cycle through the four seed files, with one to four edits each.
    for (int round = 0; round < 4000; ++round) {
        std::vector<u8> bytes = seeds[round % seeds.size()];
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = random() % bytes.size();
            // Four kinds of edit: a random byte, one flipped bit, an aligned 32-bit value from the
            // table, or truncation just after the chosen byte.
            switch (random() % 4) {
            case 0:
                bytes[at] = static_cast<u8>(random());
                break;
            case 1:
                bytes[at] ^= static_cast<u8>(1u << (random() % 8));
                break;
            case 2: {
                u32 v = interesting[random() % std::size(interesting)];
                // Rounds down to a multiple of 4, so 13 becomes 12. The write is skipped when
                // fewer than four bytes remain, which can happen after an earlier truncation.
                at &= ~size_t{3};
                if (at + 4 <= bytes.size())
                    std::memcpy(&bytes[at], &v, 4);
                break;
            }
            default:
                // Keeps bytes 0 through at. Since at is below the size, the vector never becomes
                // empty, so the modulo by bytes.size() in later edits never divides by zero.
                bytes.resize(at + 1);
                break;
            }
        }
        MdtFile read;
        // Refusal is always acceptable. Only an accepted file must round-trip.
        if (Reads(bytes, &read)) {
            ++accepted;
            ExpectStable(read);
        }
    }
    // Most single edits land in vertex data or floats that stay valid.
    EXPECT_GT(accepted, 100);
}

// One change to the sample model each, and whether the reader must still take it.
struct LimitCase {
    // A label printed with any failure.
    const char* what;
    void (*change)(MdtFile&);
    bool reads;
};

// The first mesh of the root's first child, which in SampleModel is BodyMesh with four vertices.
MdtMesh& Body(MdtFile& f) { return f.root.children[0].meshes[0]; }

// Builds a straight line of length frames, each the only child of the one above. Chain(3) gives a
// frame, its child and its grandchild. It returns a one-element vector, so callers take [0].
std::vector<MdtFrame> Chain(int length)
{
    MdtFrame frame;
    for (int i = 1; i < length; ++i) {
        MdtFrame parent;
        parent.children = {frame};
        frame = parent;
    }
    return {frame};
}

const f32 kNaN = std::numeric_limits<f32>::quiet_NaN();
const f32 kInf = std::numeric_limits<f32>::infinity();

// Most limits come in pairs on either side of a bound. For example, BodyMesh has 4 vertices, so
// index 3 is the last and 4 is past the end. FaceMesh has 3 vertices and MouthSet has 2 targets.
// Root plus Chain(255) is 256 frames deep.
const LimitCase kLimits[] = {
    {"64 bones: over the shading palette, which caps itself", [](MdtFile& f) { Body(f).bones.resize(64); }, true},
    {"128 bones", [](MdtFile& f) { Body(f).bones.resize(128); }, true},
    {"129 bones", [](MdtFile& f) { Body(f).bones.resize(129); }, false},
    {"name of 259 bytes", [](MdtFile& f) { f.root.name.assign(259, 'n'); }, true},
    {"name of 260 bytes", [](MdtFile& f) { f.root.name.assign(260, 'n'); }, false},
    {"texture name of 300 bytes", [](MdtFile& f) { Body(f).textures[0].assign(300, 't'); }, false},
    {"caption of 260 bytes", [](MdtFile& f) { f.trailer.captions[0].text.assign(260, 'c'); }, false},
    {"index past the vertices", [](MdtFile& f) { Body(f).indices[2] = 4; }, false},
    {"last vertex indexed", [](MdtFile& f) { Body(f).indices[2] = 3; }, true},
    {"vertex map entry past the mesh", [](MdtFile& f) { f.morphSets[0].vertexMap[0] = 3; }, false},
    {"vertex map entry of the last vertex", [](MdtFile& f) { f.morphSets[0].vertexMap[0] = 2; }, true},
    {"morph key of the last target", [](MdtFile& f) { f.morphSets[0].keys[0].target = 1; }, true},
    {"morph key past the targets", [](MdtFile& f) { f.morphSets[0].keys[0].target = 2; }, false},
    {"negative morph key target", [](MdtFile& f) { f.morphSets[0].keys[2].target = -1; }, false},
    {"morph set of a missing mesh", [](MdtFile& f) { f.morphSets[0].meshId = 99; }, false},
    {"morph set larger than its mesh's IDs",
     [](MdtFile& f) {
         // Grows every morph set by one entry in its map, its IDs and each target, so each set
         // stays consistent within itself but holds more IDs than the three of FaceMesh.
         for (MdtMorphSet& s : f.morphSets) {
             s.vertexMap.push_back(MDT_NO_VERTEX);
             s.vertexIds.push_back(7);
             for (MdtMorphTarget& t : s.targets)
                 t.vertices.push_back({});
         }
     },
     false},
    {"material track of a missing material", [](MdtFile& f) { f.materialTracks[1].materialId = 99; }, false},
    {"preset of 51 poses", [](MdtFile& f) { f.presets[0][0].poses.resize(51); }, true},
    {"preset of 52 poses", [](MdtFile& f) { f.presets[0][0].poses.resize(52); }, false},
    {"NaN in a frame matrix", [](MdtFile& f) { f.root.local._22 = kNaN; }, false},
    {"infinite vertex position", [](MdtFile& f) { Body(f).vertices[1].position.y = kInf; }, false},
    {"NaN second texture coordinate", [](MdtFile& f) { Body(f).vertices[3].uv1.y = kNaN; }, false},
    {"NaN key rotation", [](MdtFile& f) { f.motion.tracks[1].keys[0].rotation.w = kNaN; }, false},
    {"NaN morph target vertex", [](MdtFile& f) { f.morphSets[0].targets[1].vertices[2].normal.x = kNaN; }, false},
    {"infinite field of view", [](MdtFile& f) { f.trailer.fieldOfView = kInf; }, false},
    {"NaN motion speed", [](MdtFile& f) { f.trailer.motions[1].speed = kNaN; }, false},
    {"frames 256 deep", [](MdtFile& f) { f.root.children.push_back(Chain(255)[0]); }, true},
    {"frames 257 deep", [](MdtFile& f) { f.root.children.push_back(Chain(256)[0]); }, false},
};

TEST(MdtBadInput, FormatLimits)
{
    for (const LimitCase& c : kLimits) {
        // A fresh sample for each case, so changes never add up.
        MdtFile file = SampleModel();
        c.change(file);
        MdtFile read;
        EXPECT_EQ(Reads(WriteOrDie(file), &read), c.reads) << c.what;
        if (c.reads) {
            // The writer emits the latest layout, so what comes back is compared with the sample
            // reduced to that version, not with the sample as built.
            EXPECT_TRUE(read == ReducedToVersion(file, MDT_VERSION_LATEST)) << c.what;
        }
    }
}

// Counts that the bytes cannot hold are refused before anything is allocated for them.
TEST(MdtBadInput, HugeCounts)
{
    // A lone root frame keeps the offsets of the counts fixed and small.
    MdtFile file;
    file.root.name = "R";
    std::vector<u8> bytes = WriteOrDie(file);
    // Version 16: the frame head is 98 bytes and the newer fields 80; then the mesh count,
    // the child count and the light record.
    for (size_t offset : {178, 182}) {
        for (u32 count : {0x10000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            std::vector<u8> bad = bytes;
            // Overwrites the count in place. The file length stays the same, so the bytes cannot
            // cover the new count.
            std::memcpy(&bad[offset], &count, 4);
            EXPECT_FALSE(Reads(bad)) << offset << " " << count;
        }
    }
    // A preset record whose count holds not even the group.
    MdtFile sample = SampleModel();
    std::vector<u8> withPresets = WriteOrDie(sample);
    std::vector<u8> name;  // stored swapped from version 15
    // Builds the byte pattern of the preset name as it is stored, to find the record.
    for (char c : std::string("Eyes"))
        name.push_back(SwapNibbles(static_cast<u8>(c)));
    auto at = std::search(withPresets.begin(), withPresets.end(), name.begin(), name.end());
    ASSERT_NE(at, withPresets.end());
    // The count is taken to sit 64 bytes past the start of the stored name.
    size_t countAt = static_cast<size_t>(at - withPresets.begin()) + 64;
    u32 zero = 0;
    std::memcpy(&withPresets[countAt], &zero, 4);
    EXPECT_FALSE(Reads(withPresets));
}

}  // namespace
