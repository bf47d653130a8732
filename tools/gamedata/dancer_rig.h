// The dancer's skeleton: every bone with its parent and its offset from the parent in the
// bind pose (standing, arms hanging, facing -z, feet on y = 0; one unit is a centimetre).
// The body, the dance and the cameras are all made against this table.
#pragma once
#include <string>
#include <vector>

#include "tools/gamedata/model_kit.h"

namespace gamedata::rig {

struct Bone {
    std::string name;
    std::string parent;  // empty: the model root
    V3 offset;
};

// The bones in tree order (a parent before its children).
const std::vector<Bone>& Bones();

// Bind position of a bone relative to the model root.
V3 BindPosition(const std::string& name);

// Leg lengths and the ankle's height, for the foot placement of the dance.
constexpr float kThigh = 38, kShin = 36;
constexpr float kAnkleHeight = 6;

// Spring-bone chains: hair (twin tails and back strands on the head) and the skirt (on the
// hips). Bone names are "<chain>_<n>", n from 1 at the root of the chain.
struct Chain {
    std::string name;
    std::string parent;
    V3 start;  // offset of the first bone from the parent
    V3 step;   // offset of each further bone from the one before
    int bones;
    float radius;  // collision radius
};
const std::vector<Chain>& HairChains();
const std::vector<Chain>& SkirtChains();
std::string ChainBone(const Chain& chain, int n);

// The frames the legs reach for: the dance keys them on the floor.
inline const char* kFootTarget[2] = {"IK_Foot_L", "IK_Foot_R"};

}  // namespace gamedata::rig
