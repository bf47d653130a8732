// The effect file format (Ef\EF01.ef ...): text, one statement per line.
//
//   # a comment line ("//" too)
//   parameter float4 EyePos
//   parameter float4x4 WMx[64]
//   parameter texture DecaleMap linear clamp      (filter point|linear, address wrap|clamp|mirror)
//   common [vertex|fragment]                      (GLSL for both stages, or for one)
//   {{
//   ...GLSL...
//   }}
//   technique Technique0
//   pass 0                                        (numbered from 0 in order)
//   state CULLMODE CW                             (render state name and value)
//   vertex pretransformed                         (the device's stage for XYZRHW vertices)
//   vertex
//   {{ ... }}                                     (each marker alone on its line)
//   fragment
//   {{ ... }}
//
// Parameter types: float, float2, float3, float4, float4x4, int, texture. Values of states
// are numbers or Direct3D names without their prefix (TRUE, CCW, SRCALPHA, LESSEQUAL, ...).
// The text must not begin with a byte of 0x80 or more: that marks scrambled data.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace plat {

enum class ParameterType : u8 {
    Float,
    Float2,
    Float3,
    Float4,
    Matrix,
    Int,
    Texture
};

struct EffectFileParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    u32 count = 1;
    bool array = false;
    bool linear = true;  // texture: filtering
    u32 address = 3;     // texture: D3DTEXTUREADDRESS, clamp by default
};

struct EffectFileSource {
    std::string text;
    int line = 0;  // of its first line in the file
};

struct EffectFilePass {
    std::vector<std::pair<u32, u32>> states;
    bool pretransformed = false;
    EffectFileSource vertex, fragment;
};

struct EffectFileTechnique {
    std::string name;
    std::vector<EffectFilePass> passes;
};

struct EffectFile {
    std::vector<EffectFileParameter> parameters;
    EffectFileSource common, commonVertex, commonFragment;
    std::vector<EffectFileTechnique> techniques;
};

// False with "line N: ..." in error for anything that is not a complete effect file.
bool ParseEffectFile(const void* data, size_t size, EffectFile* out, std::string* error);

}  // namespace plat
