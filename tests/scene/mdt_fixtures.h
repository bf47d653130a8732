// Descriptions of small models and motions that use every feature of the file format, made
// in code and written with the project's writer.
#pragma once
#include <string>
#include <vector>

#include "scene/mdt_model.h"

// A model with a frame tree (lights, a camera, IK and spring settings), skinned and morphed
// meshes with materials and textures, a motion set, morph sets and presets, material tracks,
// layers and a full trailer. Version 16, every field set to something other than its default.
MdtFile SampleModel();
// A motion file for SampleModel: tracks bound by name, a motion table and cues.
MdtFile SampleMotion();

// What reading back a file written in `version` gives for file: the fields the version lacks
// at their defaults, and the single preset and cue lists of the older versions.
MdtFile ReducedToVersion(MdtFile file, i32 version);

MotionEntry MakeMotion(const char* name, f32 start, f32 end, f32 speed);
AnimKey MakeKey(f32 time, D3DXVECTOR3 position);
std::vector<u8> WriteOrDie(const MdtFile& file);
