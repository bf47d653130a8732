// The dancer's face: eyes on the "Eyes" frame, lids, mouth, brows and cheeks on the "Face_ema"
// frame, each in its frame's own coordinates (the frames ride on the head). Four morph sets
// move them: the mouth opens with the lip-sync track, the lids blink on a random timer, and
// the irises turn toward the camera across and up and down. Pose presets switch the mouth
// and lids to a smile and the eyes to looking straight ahead; the pose cues of the dance use
// them.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/gamedata/dancer.h"
#include "tools/gamedata/timeline.h"
#include "tools/gamedata/toon_texture.h"

namespace gamedata {
namespace {

// Play modes of a morph set.
constexpr u32 kLipSync = 1, kGroupTimer = 2, kFollowAcross = 5, kFollowUpDown = 6;
constexpr i32 kFaceGroup = 0, kEyeGroup = 1;
// The blink's group timer; the lids of both eyes share it.
constexpr float kBlinkTimer = 0;

// A shape of a face part: where each vertex (by index) goes, given its base position.
using Shape = std::function<V3(size_t, V3)>;

MdtMesh Finished(MeshBuilder& b, const std::string& texture)
{
    MdtMesh m = b.Finish();
    m.textures = {texture};
    m.flags = 0;  // no outline or shadow on the small face parts
    m.lineWidth = 0;
    m.vertexIds.resize(m.vertices.size());
    for (size_t i = 0; i < m.vertexIds.size(); ++i)
        m.vertexIds[i] = u32(i + 1);
    return m;
}

// A morph set over the vertices [first, last) of a mesh: each target is the mesh with those
// vertices put where the shape puts their base positions.
MdtMorphSet MorphOver(const std::string& name, const MdtMesh& mesh, size_t first, size_t last,
                      const std::vector<V3>& base, const std::vector<std::pair<std::string, Shape>>& shapes)
{
    MdtMorphSet s;
    s.name = name;
    s.meshId = mesh.id;
    const size_t n = mesh.vertices.size();
    s.vertexMap.assign(n, MDT_NO_VERTEX);
    s.vertexIds.assign(n, 0xFFFFFFFFu);  // matches no mesh vertex: the slot stays unmoved
    for (size_t i = first; i < last; ++i) {
        s.vertexMap[i] = u16(i);
        s.vertexIds[i] = mesh.vertexIds[i];
    }
    for (const auto& [targetName, shape] : shapes) {
        MdtMorphTarget t;
        t.name = targetName;
        t.vertices = mesh.vertices;
        for (size_t i = first; i < last; ++i)
            t.vertices[i].position = shape(i, base[i]);
        s.targets.push_back(std::move(t));
    }
    return s;
}

std::vector<V3> Positions(const MdtMesh& m)
{
    std::vector<V3> out;
    for (const MdtVertex& v : m.vertices)
        out.push_back(v.position);
    return out;
}

// The mesh's rest shape: the first target.
void Rest(MdtMesh& mesh, const MdtMorphSet& set)
{
    for (size_t i = 0; i < mesh.vertices.size(); ++i)
        if (set.vertexMap[i] != MDT_NO_VERTEX)
            mesh.vertices[i].position = set.targets[0].vertices[i].position;
}

// Eye positions in the "Eyes" frame: the frame sits between the eyes on the face's surface.
constexpr float kEyeX = 3.8f;

void AddEyes(MdtFile& file, MdtFrame& eyesFrame, const std::string& texture)
{
    MeshBuilder b("Eyes", kMeshIds + 10);
    for (float sx : {1.0f, -1.0f})
        b.Ellipsoid({kEyeX * sx, 0, -0.9f}, {2.3f, 2.9f, 0.5f}, 8, 16, SwatchUv(Swatch::EyeWhite), nullptr);
    size_t irisFirst = b.VertexCount();
    for (float sx : {1.0f, -1.0f}) {
        V3 iris{(kEyeX - 0.1f) * sx, -0.2f, 0};
        b.Ellipsoid(iris + V3{0, 0, -1.25f}, {1.55f, 2.1f, 0.35f}, 8, 16, SwatchUv(Swatch::Iris), nullptr);
        b.Ellipsoid(iris + V3{0, -0.1f, -1.45f}, {0.75f, 1.05f, 0.2f}, 6, 12, SwatchUv(Swatch::Pupil), nullptr);
        b.Ellipsoid(iris + V3{0.7f * sx, 0.9f, -1.6f}, {0.45f, 0.45f, 0.1f}, 4, 8, SwatchUv(Swatch::EyeWhite), nullptr);
    }
    size_t irisLast = b.VertexCount();
    MdtMesh mesh = Finished(b, texture);
    std::vector<V3> base = Positions(mesh);
    // The two eye sets pull the same vertices at half strength each, so each shape goes
    // farther than the eyes are meant to turn.
    auto shift = [](V3 d) { return Shape([d](size_t, V3 p) { return p + d; }); };
    MdtMorphSet across =
        MorphOver("EyeAcross", mesh, irisFirst, irisLast, base,
                  {{"Left", shift({-2.2f, 0, 0})}, {"Ahead", shift({0, 0, 0})}, {"Right", shift({2.2f, 0, 0})}});
    MdtMorphSet upDown =
        MorphOver("EyeUpDown", mesh, irisFirst, irisLast, base,
                  {{"Down", shift({0, -1.1f, 0})}, {"Ahead", shift({0, 0, 0})}, {"Up", shift({0, 1.1f, 0})}});
    for (MdtMorphSet* s : {&across, &upDown}) {
        s->keys = {{0, 0}, {10, 1}, {20, 2}};
        s->presetGroup = kEyeGroup;
        // Pose 0 follows the camera; pose 1 looks straight ahead.
        s->poses = {{0, 20, 0.9f}, {10, 10, 0}};
    }
    across.playMode = kFollowAcross;
    upDown.playMode = kFollowUpDown;
    eyesFrame.meshes.push_back(std::move(mesh));
    file.morphSets.push_back(std::move(across));
    file.morphSets.push_back(std::move(upDown));
}

// A unit part (radius 1 around its centre) scaled and moved; `lift` raises its ends (a smile)
// or, negative, its middle.
V3 Placed(V3 p, V3 centre, V3 scale, V3 move, float lift = 0)
{
    V3 q = p - centre;
    return centre + move + Mul(q, scale) + V3{0, lift * q.x * q.x, 0};
}

// Lids that close over the eyes from above, with the lash line riding on their lower edge.
// Targets: open, closed, and closed in a smile (the lash arched).
void AddLids(MdtFile& file, MdtFrame& eyesFrame, const std::string& texture)
{
    MeshBuilder b("Lids", kMeshIds + 12);
    std::vector<V3> centres;
    std::vector<size_t> ends;
    for (int lash = 0; lash < 2; ++lash)
        for (float sx : {1.0f, -1.0f}) {
            V3 c{kEyeX * sx, 0, lash ? -2.25f : -1.95f};
            b.Ellipsoid(c, {1, 1, 1}, 6, 12, SwatchUv(lash ? Swatch::Brow : Swatch::Skin), nullptr);
            centres.push_back(c);
            ends.push_back(b.VertexCount());
        }
    MdtMesh mesh = Finished(b, texture);
    std::vector<V3> base = Positions(mesh);
    auto partOf = [ends](size_t i) { return size_t(std::upper_bound(ends.begin(), ends.end(), i) - ends.begin()); };
    // Lid: open, a thin fold above the eye; closed, the whole eye covered. The lash follows
    // the lid's lower edge.
    auto shape = [=](float lidBottom, float lashLift) {
        return Shape([=](size_t i, V3 p) {
            size_t part = partOf(i);
            V3 c = centres[part];
            float top = 3.05f, half = (top - lidBottom) / 2;
            if (part < 2)
                return Placed(p, c, {2.65f, half, 0.45f}, {0, top - half, 0});
            return Placed(p, c, {2.7f, 0.32f, 0.3f}, {0, lidBottom, 0}, lashLift);
        });
    };
    MdtMorphSet s =
        MorphOver("Blink", mesh, 0, mesh.vertices.size(), base,
                  {{"Open", shape(2.7f, 0)}, {"Closed", shape(-3.0f, -0.1f)}, {"Smile", shape(-3.0f, -0.8f)}});
    s.keys = {{0, 0}, {5, 1}, {10, 0}, {20, 2}, {30, 2}};
    s.playMode = kGroupTimer;
    // Pose 0 blinks on group timer 0; pose 1 keeps the eyes shut in a smile.
    s.poses = {{0, 10, kBlinkTimer}, {20, 30, kBlinkTimer}};
    s.presetGroup = kFaceGroup;
    Rest(mesh, s);
    eyesFrame.meshes.push_back(std::move(mesh));
    file.morphSets.push_back(std::move(s));
}

// The mouth, on the face frame 5.6 below the nose line: closed, open, smiling and a smiling
// open mouth. The lip sync opens it from its pose's start toward its end.
void AddMouth(MdtFile& file, MdtFrame& faceFrame, const std::string& texture)
{
    MeshBuilder b("Mouth", kMeshIds + 13);
    const V3 c{0, -5.6f, -0.05f};
    b.Ellipsoid(c, {1, 1, 1}, 6, 16, SwatchUv(Swatch::Mouth), nullptr);
    MdtMesh mesh = Finished(b, texture);
    std::vector<V3> base = Positions(mesh);
    auto shape = [c](V3 scale, V3 move, float lift) {
        return Shape([=](size_t, V3 p) { return Placed(p, c, scale, move, lift); });
    };
    MdtMorphSet s = MorphOver("Mouth", mesh, 0, mesh.vertices.size(), base,
                              {{"Closed", shape({1.5f, 0.2f, 0.2f}, {0, 0, 0}, 0)},
                               {"Open", shape({1.3f, 1.3f, 0.25f}, {0, -0.5f, 0}, 0)},
                               {"Smile", shape({1.9f, 0.28f, 0.2f}, {0, 0, 0}, 0.2f)},
                               {"SmileOpen", shape({1.8f, 1.0f, 0.25f}, {0, -0.3f, 0}, 0.25f)}});
    s.keys = {{0, 0}, {10, 1}, {20, 2}, {30, 3}};
    s.playMode = kLipSync;
    // The gain makes the lip-sync track's open vowels open the mouth fully.
    const float gain = 100 / timeline::kSyncOpenLevel;
    s.poses = {{0, 10, gain}, {20, 30, gain}};
    s.presetGroup = kFaceGroup;
    Rest(mesh, s);
    faceFrame.meshes.push_back(std::move(mesh));
    file.morphSets.push_back(std::move(s));
}

// Brows and cheeks: still parts of the face.
void AddFaceDetail(MdtFrame& faceFrame, const std::string& texture)
{
    MeshBuilder b("FaceDetail", kMeshIds + 14);
    for (float sx : {1.0f, -1.0f}) {
        b.Tube({1.6f * sx, 6.6f, -1.2f}, {6.2f * sx, 6.9f, 0.1f}, 0.45f, 0.3f, 3, 8, SwatchUv(Swatch::Brow), nullptr);
        b.Ellipsoid({5.4f * sx, -2.6f, -0.4f}, {1.6f, 0.7f, 0.15f}, 4, 12, SwatchUv(Swatch::Cheek), nullptr,
                    Turn({0, 1, 0}, 28 * sx));
    }
    MdtMesh mesh = Finished(b, texture);
    mesh.vertexIds.clear();
    faceFrame.meshes.push_back(std::move(mesh));
}

enum FacePreset {
    kNormal,
    kSmile,
    kJoy
};

void AddPresets(MdtFile& file)
{
    // Sets of group 0 in file order: Blink, Mouth; of group 1: EyeAcross, EyeUpDown.
    file.presets[kFaceGroup] = {
        {"Normal", {0, 0}, kFaceGroup}, {"Smile", {0, 1}, kFaceGroup}, {"Joy", {1, 1}, kFaceGroup}};
    file.presets[kEyeGroup] = {{"Follow", {0, 0}, kEyeGroup}, {"Ahead", {1, 1}, kEyeGroup}};
    // The face through the dance, by beat: a smile for the wave, the choruses and the end,
    // shut-eyed joy for the spin and the last pose.
    struct Cue {
        float beat;
        int preset;
    };
    const Cue face[] = {{-5, kSmile},  {-0.5f, kNormal}, {48, kSmile},  {76, kJoy},
                        {80, kNormal}, {88, kSmile},     {104, kSmile}, {106, kJoy}};
    for (const Cue& c : face)
        file.trailer.poseCues[kFaceGroup].push_back({int(std::lround(timeline::BeatToMotionTime(c.beat))), c.preset});
    file.trailer.poseCues[kEyeGroup].push_back({0, 0});
}

}  // namespace

void AddFace(MdtFile& file, const DancerFrames& frames, const std::string& texture)
{
    MdtFrame& eyes = *FindFrame(*frames.root, "Eyes");
    MdtFrame& face = *FindFrame(*frames.root, "Face_ema");
    AddEyes(file, eyes, texture);
    AddLids(file, eyes, texture);
    AddMouth(file, face, texture);
    AddFaceDetail(face, texture);
    AddPresets(file);
}

}  // namespace gamedata
