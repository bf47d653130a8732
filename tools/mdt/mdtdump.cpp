// mdtdump FILE...: prints what an MDT model or MDA motion file holds: the frame tree with its
// lights, meshes, materials, textures and bones; the animation set; morph sets and pose
// presets; material tracks; layers; and the trailer with the motion table and the cues.
// A scrambled file is unscrambled first. Names are shown in UTF-8.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files.h"
#include "platform/text/cp932.h"
#include "scene/mdt_reader.h"

namespace {

// Converts a Shift-JIS name to UTF-8 and puts it in quotes, so an empty name still shows up as "".
std::string Text(const std::string& sjis)
{
    std::string utf8;
    plat::Cp932ToUtf8(sjis, &utf8);
    return "\"" + utf8 + "\"";
}

// Prints an empty string padded to a width of depth * 2, which gives two spaces per level; depth 0
// prints nothing.
void Indent(int depth) { std::printf("%*s", depth * 2, ""); }

void PrintColour(const char* label, const D3DCOLORVALUE& c)
{
    std::printf(" %s(%g %g %g %g)", label, c.r, c.g, c.b, c.a);
}

// Prints one summary line at depth, then the material, each texture slot and the bone frame IDs
// one level deeper.
void PrintMesh(const MdtMesh& m, int depth)
{
    Indent(depth);
    std::printf("mesh %u %s: %zu vertices, %zu indices, %zu vertex ids, %zu bones, flags 0x%X, zbias %g, sort %g,"
                " line %g 0x%06X\n",
                m.id, Text(m.name).c_str(), m.vertices.size(), m.indices.size(), m.vertexIds.size(), m.bones.size(),
                m.flags, m.zBias, m.sortValue, m.lineWidth, m.lineColour);
    Indent(depth + 1);
    std::printf("material %u", m.material.id);
    PrintColour("diffuse", m.material.diffuse);
    PrintColour("specular", m.material.specular);
    std::printf(" power %g\n", m.material.power);
    for (size_t i = 0; i < m.textures.size(); ++i) {
        Indent(depth + 1);
        // The textures vector can hold more entries than MDT_TEXTURE_SLOTS; entries at index
        // MDT_TEXTURE_SLOTS or beyond are listed but marked as unused.
        std::printf("texture %zu %s%s\n", i, Text(m.textures[i]).c_str(),
                    i >= MDT_TEXTURE_SLOTS ? " (unused slot)" : "");
    }
    if (!m.bones.empty()) {
        Indent(depth + 1);
        std::printf("bones:");
        for (const MdtBone& bone : m.bones)
            std::printf(" %u", bone.frameId);
        std::printf("\n");
    }
}

// Walks the frame tree depth first, printing a frame's light and meshes before its children, each
// one level deeper than the frame.
void PrintFrame(const MdtFrame& f, int depth)
{
    Indent(depth);
    // The position is the translation row (_41, _42, _43) of the local matrix; the frame is
    // reported as hidden only when hidden is exactly 1.
    std::printf("frame %u %s: position (%g %g %g)%s flags 0x%X", f.id, Text(f.name).c_str(), f.local._41, f.local._42,
                f.local._43, f.hidden == 1 ? " hidden" : "", f.flags);
    // Camera, IK and spring fields are printed only when one of their values is non-zero, which
    // keeps plain frames on a short line.
    if (f.aimFrameId || f.followFrameId || f.fieldOfView != 0.0f)
        std::printf(" aim %u follow %u fov %g", f.aimFrameId, f.followFrameId, f.fieldOfView);
    if (f.ikChainLength != 0 || f.ikTargetId != 0)
        std::printf(" ik chain %d target %u", f.ikChainLength, f.ikTargetId);
    if (f.chainMode != 0 || f.dynamic != 0)
        std::printf(" spring mode %d dynamic %u stiffness %g damping %g", f.chainMode, f.dynamic, f.springStiffness,
                    f.springDamping);
    std::printf("\n");
    if (f.hasLight) {
        Indent(depth + 1);
        std::printf("light %u type %u set %u shadow %u", f.light.id, f.light.type, f.light.lightSet,
                    f.light.shadowValue);
        PrintColour("diffuse", f.light.diffuse);
        std::printf("\n");
    }
    for (const MdtMesh& mesh : f.meshes)
        PrintMesh(mesh, depth + 1);
    for (const MdtFrame& child : f.children)
        PrintFrame(child, depth + 1);
}

// An empty set prints only its label and "none", without its name. Otherwise, keys are summed over
// all tracks: tracks with 3 and 5 keys give 8.
void PrintAnimSet(const char* label, const MdtAnimSet& set, int depth)
{
    Indent(depth);
    if (set.tracks.empty()) {
        std::printf("%s: none\n", label);
        return;
    }
    size_t keys = 0;
    for (const MdtTrack& track : set.tracks)
        keys += track.keys.size();
    std::printf("%s %s: %zu tracks, %zu keys, length %g, blend mode %u\n", label, Text(set.name).c_str(),
                set.tracks.size(), keys, set.length, set.blendMode);
    for (const MdtTrack& track : set.tracks) {
        Indent(depth + 1);
        std::printf("track %s frame %u: %zu keys\n", Text(track.name).c_str(), track.frameId, track.keys.size());
    }
}

void PrintMorphs(const MdtFile& file)
{
    for (const MdtMorphSet& s : file.morphSets) {
        std::printf(
            "morph set %s: mesh %u, group %d, %zu vertices, %zu targets, %zu keys, mode %u, %zu poses, layer %d\n",
            Text(s.name).c_str(), s.meshId, s.presetGroup, s.vertexMap.size(), s.targets.size(), s.keys.size(),
            s.playMode, s.poses.size(), s.layerLink);
        for (const MdtMorphPose& p : s.poses)
            std::printf("  pose %g..%g rate %g\n", p.start, p.end, p.rate);
    }
    // g is the index of the preset list, while p.group is the preset's own group field, so the two
    // numbers can differ.
    for (int g = 0; g < MDT_PRESET_GROUPS; ++g)
        for (const MdtPosePreset& p : file.presets[g]) {
            std::printf("preset list %d %s group %d:", g, Text(p.name).c_str(), p.group);
            for (i32 pose : p.poses)
                std::printf(" %d", pose);
            std::printf("\n");
        }
}

void PrintTrailer(const MdtTrailer& t)
{
    std::printf("shadow fov %g near %g far %g bias %g, hdr power %g", t.shadowFov, t.shadowNear, t.shadowFar,
                t.shadowBias, t.hdrPower);
    if (t.hasFieldOfView)
        std::printf(", field of view %g", t.fieldOfView);
    std::printf("\n%zu motions\n", t.motions.size());
    for (size_t i = 0; i < t.motions.size(); ++i) {
        const MotionEntry& e = t.motions[i];
        std::printf(
            "  %3zu %-20s %g..%g speed %g loop %d x%d chain %d->%d blend %g random %d->%d dyn %d col %d reset %d\n", i,
            Text(std::string(e.name, strnlen(e.name, sizeof e.name))).c_str(), e.start, e.end, e.speed, e.loop,
            e.repeatCount, e.chain, e.next, e.blendTime, e.random, e.randomNext, e.dynamicsOn, e.collisionsOn, e.reset);
    }
    // Pose cues are printed only when the trailer marks them as present. Captions and camera cues
    // are looped over in every case, and an empty list prints nothing.
    if (t.hasPoseCues)
        for (int g = 0; g < MDT_PRESET_GROUPS; ++g)
            for (const PoseCue& cue : t.poseCues[g])
                std::printf("pose cue list %d: time %d preset %d\n", g, cue.time, cue.preset);
    for (const MdtCaption& c : t.captions)
        std::printf("caption %d %s\n", c.time, Text(c.text).c_str());
    for (const CameraCue& c : t.cameraCues)
        std::printf("camera cue %d camera %d\n", c.time, c.camera);
}

// Reads the whole file, descrambles it in place, parses it and prints it. It returns false after a
// message on stderr when the file cannot be opened or parsed.
bool Dump(const char* path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        std::fprintf(stderr, "%s: cannot open\n", path);
        return false;
    }
    std::vector<u8> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // Descrambling is skipped for an empty file, since there are no bytes to change.
    if (!bytes.empty())
        DescrambleData(bytes.data(), static_cast<u32>(bytes.size()));
    MdtFile file;
    if (!ReadMdtFile(bytes.data(), bytes.size(), &file)) {
        std::fprintf(stderr, "%s: not a readable model or motion file\n", path);
        return false;
    }
    std::printf("%s: %s version %d, %zu bytes\n", path, file.motionFile ? "motion" : "model", file.version,
                bytes.size());
    // A motion file gets only its animation set and trailer printed. The frame tree, morphs,
    // material tracks and layers are shown for models only.
    if (!file.motionFile)
        PrintFrame(file.root, 0);
    PrintAnimSet("animation set", file.motion, 0);
    if (!file.motionFile) {
        PrintMorphs(file);
        for (const MdtMaterialTrack& track : file.materialTracks)
            std::printf("material track: material %u, layer %d, %zu keys\n", track.materialId, track.layerIndex,
                        track.keys.size());
        for (size_t i = 0; i < file.layers.size(); ++i) {
            const MdtLayer& l = file.layers[i];
            std::printf("layer %zu: target %s weight %g mode %d range %g..%g\n", i, Text(l.target).c_str(), l.weight,
                        l.mode, l.minTime, l.maxTime);
            PrintAnimSet("layer set", l.set, 1);
        }
    }
    PrintTrailer(file.trailer);
    return true;
}

}  // namespace

// Exits with 2 when no file is given, and with 1 when any file fails. The remaining files are
// still dumped after a failure.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mdtdump FILE.MDT|FILE.MDA...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i)
        if (!Dump(argv[i]))
            status = 1;
    return status;
}
