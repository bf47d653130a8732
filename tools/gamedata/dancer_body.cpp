// The dancer's skinned meshes: the body, the skirt on its spring chains, and the hair with
// its twin tails and back strands. Every part is a tube or an ellipsoid on the bones it
// follows, coloured by the swatch of the toon texture it points at.
#include <cmath>

#include "scene/mesh.h"
#include "tools/gamedata/dancer.h"
#include "tools/gamedata/dancer_rig.h"
#include "tools/gamedata/toon_texture.h"

namespace gamedata {
namespace {

// Bundles the frame table for the part builders: Bone finds a frame by name under the root, and At
// gives that frame's bind-pose world position, which std::map::at throws for if the frame has
// none.
struct Parts {
    const DancerFrames& frames;
    const MdtFrame* Bone(const std::string& name) const { return FindFrame(*frames.root, name); }
    V3 At(const std::string& name) const { return frames.bind.at(Bone(name)); }
};

// Finishes the builder into a mesh on one toon texture; diffuse is white so the swatch each
// vertex's UV points at sets the colour, and every part gets the same dark outline. The skirt
// passes its own flags to be two-sided.
MdtMesh Textured(MeshBuilder& b, const std::string& texture, u32 flags = MESH_FLAGS_NEW)
{
    MdtMesh m = b.Finish();
    m.textures = {texture};
    m.material.diffuse = {1, 1, 1, 1};
    m.material.specular = {0.25f, 0.25f, 0.25f, 1};
    m.material.power = 20;
    m.lineColour = 0x2a1c1c;
    m.lineWidth = 1.0f;
    m.flags = flags;
    return m;
}

void AddLimbs(MeshBuilder& b, const Parts& p, int costume)
{
    const D3DXVECTOR2 skin = SwatchUv(Swatch::Skin), top = SwatchUv(Swatch::Top);
    // sx mirrors the offsets: +1 for the left side, -1 for the right.
    for (const char* s : {"_L", "_R"}) {
        auto n = [&](const char* base) { return std::string(base) + s; };
        float sx = s[1] == 'L' ? 1.0f : -1.0f;
        V3 arm = p.At(n("Arm")), elbow = p.At(n("Elbow")), wrist = p.At(n("Wrist"));
        b.Ellipsoid(arm + V3{-0.5f * sx, 0.5f, 0}, {4.9f, 4.6f, 4.6f}, 10, 16, top, p.Bone(n("Arm")));
        // The sleeve is wider than the skin tube under it (4.7 against 3.5) so it sits outside the
        // arm; it covers 40% of the upper arm in costume 0 and 25% otherwise.
        b.Tube(arm, Lerp(arm, elbow, costume == 0 ? 0.4f : 0.25f), 4.7f, 4.2f, 3, 18, top, p.Bone(n("Arm")));
        b.Tube(arm, elbow, 3.5f, 2.9f, 8, 18, skin, p.Bone(n("Arm")), p.Bone(n("Elbow")));
        b.Tube(elbow, wrist, 2.9f, 2.2f, 8, 18, skin, p.Bone(n("Elbow")), p.Bone(n("Wrist")));
        V3 along = Normalized(wrist - elbow);
        // The hand's centre sits 4.6 along the forearm past the wrist, equal to its half-length on
        // y, so it starts at the wrist.
        b.Ellipsoid(wrist + along * 4.6f, {2.0f, 4.6f, 3.0f}, 10, 16, skin, p.Bone(n("Wrist")));

        V3 hip = p.At(n("Leg")), knee = p.At(n("Knee")), ankle = p.At(n("Ankle"));
        b.Tube(hip + V3{0, 2, 0}, knee, 6.8f, 4.6f, 10, 20, skin, p.Bone(n("Leg")), p.Bone(n("Knee")), 0.06f);
        b.Tube(knee, ankle, 4.4f, 2.9f, 10, 20, SwatchUv(Swatch::Sock), p.Bone(n("Knee")), p.Bone(n("Ankle")), 0.08f);
        // The shoe is dropped 2.2 below the ankle and shifted 3.6 toward -z, the side the front
        // cameras stand on.
        b.Ellipsoid(ankle + V3{0, -2.2f, -3.6f}, {3.7f, 3.6f, 7.6f}, 10, 20, SwatchUv(Swatch::Shoe),
                    p.Bone(n("Ankle")));
    }
}

void AddTorso(MeshBuilder& b, const Parts& p, int costume)
{
    const D3DXVECTOR2 skin = SwatchUv(Swatch::Skin), top = SwatchUv(Swatch::Top);
    // Flattens the torso tubes front to back to 72% depth.
    const V3 thin{1, 1, 0.72f};
    b.Ellipsoid(p.At("Center") + V3{0, -3, 0.5f}, {11.5f, 8, 8.5f}, 12, 28, SwatchUv(Swatch::Skirt), p.Bone("Center"));
    // The three torso tubes overlap by a unit at y 95 to 96 and 108 to 109, so no gap opens
    // between them.
    b.Tube({0, 78, 0.3f}, {0, 96, 0}, 10.5f, 8.6f, 10, 28, top, p.Bone("Center"), p.Bone("Spine1"), 0, thin);
    b.Tube({0, 95, 0}, {0, 109, 0}, 8.6f, 9.6f, 10, 28, top, p.Bone("Spine1"), p.Bone("Spine2"), 0.05f, thin);
    b.Tube({0, 108, 0}, {0, 124, 0.3f}, 9.6f, 6.0f, 10, 28, top, p.Bone("Spine2"), nullptr, 0.25f, {1, 1, 0.78f});
    b.Tube({0, 120, 0.4f}, {0, 134, 0.2f}, 3.4f, 3.1f, 4, 16, skin, p.Bone("Neck"), p.Bone("Head"));
    const D3DXVECTOR2 collar = SwatchUv(Swatch::Collar), ribbon = SwatchUv(Swatch::Ribbon);
    // Costume 0 gets a wide two-piece collar on the chest; the other costume a thin band around
    // the neck.
    if (costume == 0) {
        b.Ellipsoid({0, 122.5f, 1.5f}, {10.0f, 2.0f, 8.4f}, 8, 28, collar, p.Bone("Spine2"));
        b.Ellipsoid({0, 120.5f, 5.0f}, {9.0f, 5.5f, 4.5f}, 8, 20, collar, p.Bone("Spine2"));
    } else {
        b.Ellipsoid({0, 127, 0.3f}, {3.9f, 1.3f, 3.9f}, 6, 16, collar, p.Bone("Neck"));
    }
    // Two ribbon loops mirrored across the chest, each tilted 18 degrees about z, with a knot at
    // the centre below.
    for (float sx : {1.0f, -1.0f})
        b.Ellipsoid({2.9f * sx, 117.5f, -7.4f}, {3.0f, 1.9f, 1.1f}, 6, 12, ribbon, p.Bone("Spine2"),
                    Turn({0, 0, 1}, -18 * sx));
    b.Ellipsoid({0, 117.5f, -7.8f}, {1.2f, 1.3f, 1.0f}, 6, 10, ribbon, p.Bone("Spine2"));
}

void AddHead(MeshBuilder& b, const Parts& p)
{
    b.Ellipsoid({0, 142, -0.5f}, {9.8f, 11.0f, 10.3f}, 20, 32, SwatchUv(Swatch::Skin), p.Bone("Head"));
}

// The skirt: a cone around the hips whose rings follow the eight chains, each vertex shared
// between the two chains on either side of it.
void AddSkirt(MeshBuilder& b, const Parts& p)
{
    // Every ring is sized from chain 0's start and step, so all skirt chains are taken to share
    // its bone count and radial shape.
    const auto& chains = rig::SkirtChains();
    const int around = 48, rows = 12, bones = chains[0].bones;
    const D3DXVECTOR2 uv = SwatchUv(Swatch::Skirt);
    const V3 waist = p.At("Center");
    const rig::Chain& c0 = chains[0];
    const float r0 = Length(V3{c0.start.x, 0, c0.start.z}), dr = Length(V3{c0.step.x, 0, c0.step.z});
    std::vector<u16> ring;
    for (int row = 0; row <= rows; ++row) {
        float s = float(bones) * row / rows;  // along the chain, in bones
        // Row 12 gives s equal to bones, and the min keeps it on the last bone rather than one
        // past it.
        int bone = std::min(int(s), bones - 1) + 1;
        float radius = r0 + dr * s, y = waist.y + c0.start.y + c0.step.y * s;
        for (int i = 0; i < around; ++i) {
            // Chain k hangs at angle (k + 0.5) / 8 of the turn.
            float turn = float(i) / around * float(chains.size()) - 0.5f;
            // With 48 vertices and eight chains, i=0 gives turn -0.5, k=-1, f=0.5: half on chain 7
            // and half on chain 0; i=3 gives turn 0, fully on chain 0.
            int k = int(std::floor(turn));
            float f = turn - float(k);
            const rig::Chain& a = chains[(k + chains.size()) % chains.size()];
            const rig::Chain& c = chains[(k + 1) % chains.size()];
            float ang = 2 * kPi * float(i) / around;
            // Pleats: the hem folds in and out a little.
            float pleat = 1 + 0.045f * std::sin(ang * 16) * s / float(bones);
            V3 out{std::cos(ang), 0, std::sin(ang)};
            // Perpendicular to the cone's slope (outward dr, drop step.y), so it needs a nonzero
            // drop.
            V3 normal = out + V3{0, dr / -c0.step.y, 0};
            ring.push_back(b.Vertex(V3{out.x * radius * pleat, y, out.z * radius * pleat}, normal, uv,
                                    {p.Bone(rig::ChainBone(a, bone)), 1 - f}, {p.Bone(rig::ChainBone(c, bone)), f}));
        }
    }
    // ring holds rows+1 rings of around indices, row after row, for the stitching.
    b.StitchRings(ring, rows, around);
}

// A strand of hair along a chain: one tube per bone, tapering to the tip.
void AddStrand(MeshBuilder& b, const Parts& p, const rig::Chain& c, float rootRadius, float tipRadius, V3 squash)
{
    const D3DXVECTOR2 uv = SwatchUv(Swatch::Hair);
    // The radius falls linearly along the chain: with 4 bones from 3.4 to 0.6, bone 1 runs 3.4 to
    // 2.7.
    for (int n = 1; n <= c.bones; ++n) {
        const MdtFrame* bone = p.Bone(rig::ChainBone(c, n));
        const MdtFrame* next = n < c.bones ? p.Bone(rig::ChainBone(c, n + 1)) : nullptr;
        // The last bone has no next frame, so its tube ends one step past its start and is
        // weighted to that bone alone.
        V3 a = p.frames.bind.at(bone), e = next ? p.frames.bind.at(next) : a + c.step;
        float t0 = float(n - 1) / c.bones, t1 = float(n) / c.bones;
        float ra = rootRadius + (tipRadius - rootRadius) * t0, rb = rootRadius + (tipRadius - rootRadius) * t1;
        b.Tube(a, e, ra, rb, 4, 12, uv, bone, next, 0.08f, squash);
    }
}

void AddHair(MeshBuilder& b, const Parts& p, int costume)
{
    const D3DXVECTOR2 hair = SwatchUv(Swatch::Hair), shade = SwatchUv(Swatch::HairShade);
    const MdtFrame* head = p.Bone("Head");
    b.Ellipsoid({0, 144.8f, 1.6f}, {10.8f, 11.4f, 11.0f}, 18, 32, hair, head);
    b.Ellipsoid({0, 139, 4.2f}, {10.2f, 9.5f, 8.0f}, 10, 24, shade, head);
    // Fringe: locks from the crown down over the forehead.
    for (int i = 0; i < 7; ++i) {
        // Seven locks at x from -8.7 to 8.7; the middle one is 3 shorter, and tips spread outward
        // and rise with |x|: for i=0 in costume 0 the tip is at y 144.675.
        float x = float(i - 3) * 2.9f;
        float len = (costume == 0 ? 12.0f : 10.5f) - (i == 3 ? 3.0f : 0.0f);
        V3 top{x * 0.6f, 154.5f, -5.5f},
            tip{x * 1.15f, 154.5f - len + std::fabs(x) * 0.25f, -10.9f + std::fabs(x) * 0.12f};
        b.Tube(top, tip, 2.6f, 0.5f, 4, 10, hair, head, nullptr, 0.1f, {1, 1, 0.55f});
    }
    // Side locks in front of the ears.
    for (float sx : {1.0f, -1.0f})
        b.Tube({9.2f * sx, 148, -3.5f}, {9.6f * sx, 130, -4.5f}, 2.4f, 0.6f, 5, 10, hair, head, nullptr, 0.1f,
               {0.6f, 1, 1});
    for (const rig::Chain& c : rig::HairChains()) {
        bool tail = c.name.starts_with("Tail");
        // Chains named Tail get round strands and a ribbon at their first bone, bound to the head;
        // the others are flattened to 45% depth.
        if (tail) {
            AddStrand(b, p, c, costume == 0 ? 3.4f : 3.9f, 0.6f, {1, 1, 1});
            b.Ellipsoid(p.frames.bind.at(p.Bone(rig::ChainBone(c, 1))), {2.6f, 2.2f, 2.6f}, 6, 12,
                        SwatchUv(Swatch::Ribbon), head);
        } else {
            AddStrand(b, p, c, 3.6f, 1.0f, {1, 1, 0.45f});
        }
    }
}

}  // namespace

// Builds three skinned meshes against the bind matrices, with IDs kMeshIds+1 to +3, and puts them
// all on the root frame in that order.
void AddBodyMeshes(MdtFrame& root, const DancerFrames& frames, int costume, const std::string& texture)
{
    Parts p{frames};
    MeshBuilder body("Body", kMeshIds + 1, &frames.bindWorld);
    AddTorso(body, p, costume);
    AddLimbs(body, p, costume);
    AddHead(body, p);
    MeshBuilder skirt("Skirt", kMeshIds + 2, &frames.bindWorld);
    AddSkirt(skirt, p);
    MeshBuilder hair("Hair", kMeshIds + 3, &frames.bindWorld);
    AddHair(hair, p, costume);
    root.meshes.push_back(Textured(body, texture));
    root.meshes.push_back(Textured(skirt, texture, MESH_FLAGS_NEW | MESH_FLAG_TWO_SIDED));
    root.meshes.push_back(Textured(hair, texture));
}

}  // namespace gamedata
