// The parts of the dancer model, each made by its own file: the body meshes, the face with
// its morph sets, the dance and the cameras.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tools/gamedata/model_kit.h"

namespace gamedata {

// Frame IDs of the dancer by name, and the bind positions of its frames.
struct DancerFrames {
    MdtFrame* root = nullptr;
    std::map<std::string, u32> ids;
    std::map<const MdtFrame*, D3DXMATRIX> bindWorld;
    std::map<const MdtFrame*, V3> bind;  // the positions of bindWorld
    u32 Id(const std::string& name) const;
};

// IDs of meshes and materials start here, apart from the frames'.
constexpr u32 kMeshIds = 1000;

// The skinned body, skirt and hair (all on the root frame), in the costume's shapes.
void AddBodyMeshes(MdtFrame& root, const DancerFrames& frames, int costume, const std::string& texture);

// The face meshes and their morph sets and pose presets: lip sync, blinking, eyes following
// the camera.
void AddFace(MdtFile& file, const DancerFrames& frames, const std::string& texture);

// Keys of every frame for the whole dance (the motion set) and the motion table entry 0.
void AddDance(MdtFile& file, const DancerFrames& frames);

// Camera frames, added to the root before the IDs are given; then their aim and follow
// frames, keys and camera cues.
std::vector<MdtFrame> MakeCameraFrames();
void AddCameras(MdtFile& file, const DancerFrames& frames);

// A track that holds a frame at its bind pose for the whole dance, so that spring bones
// (which swing only when a track poses them) and body colliders take part.
MdtTrack StillTrack(const MdtFrame& frame, float end);

}  // namespace gamedata
