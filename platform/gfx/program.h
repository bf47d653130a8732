// GLSL programs that replace the fixed-function stages; the effect layer (platform/fx)
// builds them from effect files.
//
// Sources are GLSL 330 bodies. The device adds the version line and declares:
// - vertex inputs, filled from the vertex format: vec4 inPosition (w 1 for XYZ), vec4
//   inBlend, vec3 inNormal, vec4 inColor (the diffuse colour), vec4 inSpecular,
//   vec2 inTex0 .. inTex7;
// - the fragment output vec4 outColor;
// - uniform vec4 plat_Viewport: the viewport's x, y, width and height in pixels.
// A vertex program writes gl_Position in Direct3D's clip space (y up, z from 0 to w);
// the device converts it, with Direct3D 9's pixel centres. An empty vertex source selects
// the pre-transformed stage: XYZRHW positions in target pixels, passing vec4 vColor and
// vec2 vTex0, vTex1 to the fragment program.
// Textures come from device samplers: each sampler uniform is bound to the sampler
// number given. Parameters live in the std140 uniform block named "Parameters", whose
// bytes the caller keeps in a ConstantBuffer.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"
#include "platform/unknown.h"

namespace plat {

struct DeviceShared;

// The backend's compiled program; each backend derives its own.
struct GpuProgram {
    virtual ~GpuProgram() = default;
};

struct ProgramDesc {
    std::string vertexSource;  // empty: the pre-transformed stage
    std::string fragmentSource;
    std::vector<std::pair<std::string, u32>> samplers;  // uniform name, device sampler 0..15
};

class Program final : public Unknown {
public:
    Program(std::shared_ptr<DeviceShared> shared, ProgramDesc desc);
    const ProgramDesc& desc() const { return desc_; }
    GpuProgram* gpu = nullptr;  // the backend's compiled program

private:
    ~Program() override;
    std::shared_ptr<DeviceShared> shared_;
    ProgramDesc desc_;
};

// The bytes of a program's parameter block. Whoever writes them calls Touch(), and the
// next draw that uses the block sends them.
class ConstantBuffer final : public Unknown {
public:
    explicit ConstantBuffer(u32 size) : data_(size), id_(NextId()) {}
    u64 id() const { return id_; }
    u8* data() { return data_.data(); }
    const u8* data() const { return data_.data(); }
    u32 size() const { return static_cast<u32>(data_.size()); }
    // One writer at a time (the effect that owns the block), so no read-modify-write.
    void Touch() { generation_.store(generation_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
    u64 generation() const { return generation_.load(std::memory_order_relaxed); }
    // Bytes from..to that the next draws need not receive: the writer's word that no
    // program reads anything there that matters (a skinning palette's unused entries,
    // weighed by zero). Empty (from == to): every byte is sent.
    void SetSpare(u32 from, u32 to)
    {
        spareFrom_ = from;
        spareTo_ = to;
        Touch();
    }
    u32 spareFrom() const { return spareFrom_; }
    u32 spareTo() const { return spareTo_; }

private:
    ~ConstantBuffer() override = default;
    static u64 NextId()
    {
        static std::atomic<u64> next{1};
        return next++;
    }
    std::vector<u8> data_;
    u64 id_;
    std::atomic<u64> generation_{1};
    u32 spareFrom_ = 0, spareTo_ = 0;
};

}  // namespace plat
