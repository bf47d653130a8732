// GLSL for the device: the text every program starts with, the conversion of Direct3D
// clip space and pixel centres to GL, and the generated programs that stand in for the
// fixed-function stages the engine uses.
#pragma once
#include <epoxy/gl.h>

#include <cstring>
#include <string>

#include "platform/gfx/program.h"

namespace plat {

struct DeviceState;

// A linked program. Uniform values belong to the program, so the values last sent are
// remembered here (generations of the device's viewport and transforms).
struct GlProgram final : GpuProgram {
    GLuint name = 0;
    GLint viewport = -1, fix = -1, worldViewProj = -1;
    bool hasBlock = false;
    u32 blockSize = 0;    // bytes the GL reads from the parameter block
    u32 samplerMask = 0;  // device samplers the program reads
    u64 viewportSent = 0, transformSent = 0;
};

// The fixed-function stages of a draw, as far as the generated programs depend on them.
struct FixedFunctionKey {
    u32 pretransformed = 0;
    u32 stages = 0;      // stages before the first disabled one
    u32 textured = 0;    // stages with a texture set; the others read white without sampling
    u32 colour[8] = {};  // op | arg1 << 8 | arg2 << 16 | texcoord index << 24
    u32 alpha[8] = {};   // op | arg1 << 8 | arg2 << 16
    bool operator==(const FixedFunctionKey& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};
struct FixedFunctionKeyHash {
    size_t operator()(const FixedFunctionKey& k) const;
};

FixedFunctionKey MakeFixedFunctionKey(const DeviceState& state, bool pretransformed);
// Device samplers the key's stages read a texture from.
u32 FixedFunctionSamplers(const FixedFunctionKey& key);

// Compiles and links; false with the compiler's log on failure.
bool BuildFixedFunctionProgram(const FixedFunctionKey& key, GlProgram* out, std::string* log);
bool BuildEffectProgram(const ProgramDesc& desc, GlProgram* out, std::string* log);

}  // namespace plat
