/*
 * Builds the skeleton tables once, on first use, and keeps them in function-local statics. The
 * body bones come from a fixed list plus a loop that mirrors each limb to the other side by the
 * sign of x. The hair chains hang from Head and the skirt chains are spaced around Center.
 * BindPosition turns any bone name, from the body or a chain, into a position by adding offsets up
 * through its parents. Every parent it meets must be a name these tables hold, or it throws.
 */
#include "tools/gamedata/dancer_rig.h"

#include <cmath>
#include <stdexcept>

namespace gamedata::rig {

const std::vector<Bone>& Bones()
{
    // The lambda runs once, on the first call, and the language makes that first initialization
    // thread-safe. Every later call returns the same vector.
    static const std::vector<Bone> bones = [] {
        std::vector<Bone> b = {
            {"Center", "", {0, 86, 0}},     {"Spine1", "Center", {0, 8, 0}}, {"Spine2", "Spine1", {0, 14, 0}},
            {"Neck", "Spine2", {0, 17, 0}}, {"Head", "Neck", {0, 6, 0}},     {"Face_ema", "Head", {0, 10, -9}},
            {"Eyes", "Head", {0, 12, -9}},
        };
        // Side 0 is "_L" at +x and side 1 is "_R" at -x. Each bone is pushed after its parent, so
        // the list stays in tree order.
        for (int side = 0; side < 2; ++side) {
            float sx = side == 0 ? 1.0f : -1.0f;
            std::string s = side == 0 ? "_L" : "_R";
            b.push_back({"Shoulder" + s, "Spine2", {4 * sx, 14, 0}});
            b.push_back({"Arm" + s, "Shoulder" + s, {9 * sx, -1, 0}});
            b.push_back({"Elbow" + s, "Arm" + s, {5 * sx, -22, 0}});
            b.push_back({"Wrist" + s, "Elbow" + s, {3 * sx, -20, 0}});
            b.push_back({"Leg" + s, "Center", {8 * sx, -6, 0}});
            // Leg sits at y 86-6=80, Knee at 80-38=42 and Ankle at 42-36=6, which is kAnkleHeight.
            b.push_back({"Knee" + s, "Leg" + s, {0, -kThigh, 0}});
            b.push_back({"Ankle" + s, "Knee" + s, {0, -kShin, 0}});
            b.push_back({"Toe" + s, "Ankle" + s, {0, -4, -9}});
        }
        return b;
    }();
    return bones;
}

V3 BindPosition(const std::string& name)
{
    // Adds each bone's offset to its parent's position, recursing up to the root. Wrist_L: x
    // 4+9+5+3=21, y 86+8+14+14-1-22-20=79, z 0.
    for (const Bone& bone : Bones())
        if (bone.name == name)
            return bone.parent.empty() ? bone.offset : BindPosition(bone.parent) + bone.offset;
    // A chain's bone n sits at parent + start + step*(n-1). TailL_3 is Head (0,131,0) + (10,18,3)
    // + 2*(2.2,-8.5,1.8).
    for (const auto* chains : {&HairChains(), &SkirtChains()})
        for (const Chain& c : *chains)
            for (int n = 1; n <= c.bones; ++n)
                if (ChainBone(c, n) == name)
                    return BindPosition(c.parent) + c.start + c.step * float(n - 1);
    // Also reached when a chain's parent, looked up recursively, is not a known name.
    throw std::logic_error("no bone " + name);
}

const std::vector<Chain>& HairChains()
{
    static const std::vector<Chain> chains = [] {
        std::vector<Chain> c = {
            {"TailL", "Head", {10, 18, 3}, {2.2f, -8.5f, 1.8f}, 5, 2.6f},
            {"TailR", "Head", {-10, 18, 3}, {-2.2f, -8.5f, 1.8f}, 5, 2.6f},
        };
        for (int i = 0; i < 5; ++i) {
            // The five strands sit at x = -7.2, -3.6, 0, 3.6 and 7.2. Each strand's step leans
            // outward by 8% of its x.
            float x = float(i - 2) * 3.6f;
            c.push_back({"HairB" + std::to_string(i + 1), "Head", {x, 14, 12}, {x * 0.08f, -7.5f, 1.0f}, 4, 2.2f});
        }
        return c;
    }();
    return chains;
}

const std::vector<Chain>& SkirtChains()
{
    static const std::vector<Chain> chains = [] {
        std::vector<Chain> c;
        for (int i = 0; i < 8; ++i) {
            // Each chain is a half-step off the axes: chain 1 is at pi/8 (22.5 degrees). The
            // chains start 11.5 out and 1 up, and each bone goes a further 2.6 out and 7.5 down.
            float a = 2 * kPi * (float(i) + 0.5f) / 8;
            V3 out{std::cos(a), 0, std::sin(a)};
            c.push_back({"Skirt" + std::to_string(i + 1), "Center", out * 11.5f + V3{0, 1, 0},
                         out * 2.6f + V3{0, -7.5f, 0}, 3, 2.0f});
        }
        return c;
    }();
    return chains;
}

// Chain "Skirt1" with n = 2 gives "Skirt1_2".
std::string ChainBone(const Chain& chain, int n) { return chain.name + "_" + std::to_string(n); }

}  // namespace gamedata::rig
