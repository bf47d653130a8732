// The benchmark's dancer: the frame tree (skeleton, spring chains with their collision
// capsules, leg IK, cameras), then the body, face, dance and cameras from their own files.
#include <functional>
#include <stdexcept>

#include "platform/gfx/d3d_types.h"
#include "scene/mesh.h"
#include "tools/gamedata/dancer.h"
#include "tools/gamedata/dancer_rig.h"
#include "tools/gamedata/models.h"
#include "tools/gamedata/song_captions.h"
#include "tools/gamedata/timeline.h"

namespace gamedata {

u32 DancerFrames::Id(const std::string& name) const
{
    auto it = ids.find(name);
    if (it == ids.end())
        throw std::logic_error("dancer has no frame " + name);
    return it->second;
}

MdtTrack StillTrack(const MdtFrame& frame, float end)
{
    V3 p{frame.local._41, frame.local._42, frame.local._43};
    D3DXQUATERNION q = RotationOf(frame.local);
    return {frame.name, frame.id, {PoseKey(0, p, q), PoseKey(end, p, q)}};
}

namespace {

// Body bones that carry a collision capsule reaching back to their parent, so that hair and
// skirt are pushed out of the head, the torso and the legs.
struct Collider {
    const char* bone;
    float radius;
};
constexpr Collider kColliders[] = {
    {"HeadCap", 9.0f}, {"Spine2", 9.0f}, {"Neck", 8.5f},    {"Spine1", 9.5f},
    {"Knee_L", 6.5f},  {"Knee_R", 6.5f}, {"Ankle_L", 4.5f}, {"Ankle_R", 4.5f},
};
constexpr float kBodyPriority = 20, kChainPriority = 10;

MdtFrame BoneFrame(const std::string& name, V3 offset) { return MakeFrame(0, name, offset); }

void AddChildren(MdtFrame& frame)
{
    for (const rig::Bone& b : rig::Bones())
        if (b.parent == frame.name)
            frame.children.push_back(BoneFrame(b.name, b.offset));
    if (frame.name == "Head")
        frame.children.push_back(BoneFrame("HeadCap", {0, 11, 2}));
    for (const auto* chains : {&rig::HairChains(), &rig::SkirtChains()})
        for (const rig::Chain& c : *chains) {
            if (c.parent != frame.name)
                continue;
            // A chain is a line of frames, each the child of the one before, all turned so
            // that their z axis runs down the chain: the spring bones swing a bone by turns
            // about its parent's x and y axes, which move it only when it lies along z.
            MdtFrame first = BoneFrame(rig::ChainBone(c, 1), c.start);
            first.local = Facing(c.start, c.step);
            MdtFrame* at = &first;
            for (int n = 2; n <= c.bones; ++n) {
                at->children.push_back(BoneFrame(rig::ChainBone(c, n), {0, 0, Length(c.step)}));
                at = &at->children.back();
            }
            frame.children.push_back(std::move(first));
        }
    for (MdtFrame& child : frame.children)
        AddChildren(child);
}

void SetChainSettings(MdtFrame& root)
{
    for (const auto* chains : {&rig::HairChains(), &rig::SkirtChains()})
        for (const rig::Chain& c : *chains) {
            const bool skirt = c.parent == "Center";
            for (int n = 1; n <= c.bones; ++n) {
                MdtFrame* f = FindFrame(root, rig::ChainBone(c, n));
                // The first bone is the chain's root, held on the waist or the head: a spring
                // there would turn the whole chain around its anchor and fold the skirt.
                f->chainMode = n == 1 ? 0 : 1;
                f->dynamic = 1;
                // How far each bone lets the one below it swing in one step: about its x axis
                // (second limit; out from the body is negative) and about its y axis (first
                // limit; sideways, where the skirt's chains would cross each other).
                f->angleMax = skirt ? V3{12, 15, 180} : V3{35, 40, 180};
                f->angleMin = skirt ? V3{-12, -50, -180} : V3{-35, -40, -180};
                f->followFactor = 1.0f;
                f->springStiffness = c.parent == "Head" ? 300.0f : 500.0f;
                f->springDamping = 20.0f;
                f->segmentLength = Length(c.step);
                f->collisionRadius = c.radius;
                f->collisionDepth = 1;
                f->collisionPriority = kChainPriority;
            }
        }
    for (const Collider& c : kColliders) {
        MdtFrame* f = FindFrame(root, c.bone);
        f->dynamic = 1;
        f->collisionRadius = c.radius;
        f->collisionDepth = 1;
        f->collisionPriority = kBodyPriority;
    }
}

void AssignIds(MdtFrame& f, DancerFrames& frames, u32* next)
{
    f.id = (*next)++;
    frames.ids[f.name] = f.id;
    for (MdtFrame& c : f.children)
        AssignIds(c, frames, next);
}

void SetLegIk(MdtFrame& root, const DancerFrames& frames)
{
    // The solver's turn about y (limited by the first components) would twist a leg about
    // its own length, where the projected reach is only noise: no turn there. Its turn about
    // x (the second components) mends the bend by a few degrees at most.
    const V3 most{0, 25, 25}, least{0, -25, -25};
    for (int side = 0; side < 2; ++side) {
        const std::string s = side == 0 ? "_L" : "_R";
        MdtFrame* ankle = FindFrame(root, "Ankle" + s);
        ankle->ikChainLength = 2;  // the knee and the hip turn
        ankle->ikTargetId = frames.Id(rig::kFootTarget[side]);
        for (const std::string& joint : {"Ankle" + s, "Knee" + s, "Leg" + s}) {
            MdtFrame* j = FindFrame(root, joint);
            j->angleMax = most;
            j->angleMin = least;
        }
    }
}

// The dancer's own key and fill light, in light set 0, as the day stage's from the front.
// The scene drawing lights each model under the scene root only with the lights inside it
// (and the start-up light, which is black): the story stands her beside its stage as a model
// of her own, so without these she would be a black shape on the lit stage. The benchmark
// hangs its stage under her and loads the stage first, so the stage's lights keep the lower
// slots and stay the two the shading takes; these cast no self shadow.
MdtFrame DancerLight(const std::string& name, V3 from, u32 colour, float level, u32 id)
{
    MdtFrame f = MakeFrame(0, name, from);
    const V3 target{0, 80, 0};
    f.local = Facing(from, target - from);
    f.hasLight = true;
    f.light.type = D3DLIGHT_DIRECTIONAL;
    f.light.id = id;
    f.light.diffuse = Colour(colour, level);
    f.light.specular = Colour(colour, level * 0.5f);
    f.light.position = from;
    f.light.direction = Normalized(target - from);
    f.light.lightSet = 0;
    return f;
}

// Depth of field keeps what the focus mask covers sharp: all of her.
void KeepInFocus(MdtFrame& frame)
{
    for (MdtMesh& mesh : frame.meshes)
        mesh.flags |= MESH_FLAG_DOF_MASK;
    for (MdtFrame& child : frame.children)
        KeepInFocus(child);
}

}  // namespace

MdtFile MakeDancer(int costume, const std::string& texture)
{
    MdtFile file;
    file.root = MakeFrame(0, costume == 0 ? "Demo_Root" : "Demo02_Root", {0, 0, 0});
    MdtFrame& root = file.root;
    for (const rig::Bone& b : rig::Bones())
        if (b.parent.empty())
            root.children.push_back(BoneFrame(b.name, b.offset));
    for (MdtFrame& child : root.children)
        AddChildren(child);
    for (const char* target : rig::kFootTarget)
        root.children.push_back(MakeFrame(0, target, {0, 0, 0}));
    for (MdtFrame& camera : MakeCameraFrames())
        root.children.push_back(std::move(camera));
    root.children.push_back(DancerLight("Light_Key", {-160, 300, -260}, 0xfff6e6, 1.0f, 1));
    root.children.push_back(DancerLight("Light_Fill", {220, 140, 160}, 0x9fb8d8, 0.55f, 2));

    DancerFrames frames;
    frames.root = &root;
    u32 next = 1;
    AssignIds(root, frames, &next);
    frames.bindWorld = BindMatrices(root);
    for (const auto& [frame, m] : frames.bindWorld)
        frames.bind[frame] = {m._41, m._42, m._43};
    SetChainSettings(root);
    SetLegIk(root, frames);

    AddBodyMeshes(root, frames, costume, texture);
    AddFace(file, frames, texture);
    KeepInFocus(root);
    AddDance(file, frames);
    AddCameras(file, frames);

    for (const SongCaption& c : SongCaptionList())
        file.trailer.captions.push_back({c.time, c.text});
    SetSceneShading(file.trailer);
    return file;
}

}  // namespace gamedata
