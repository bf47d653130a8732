// Effects: techniques of numbered passes, each a GLSL program with render states, and
// parameters set by name, compiled from an effect file (effect_file.h) for one device.
//
// Driven as the engine drives them: SetTechnique, Begin (saves the device state the
// technique touches), Pass or BeginPass/EndPass, the draws, End (puts it back). A value or
// texture set between two draws of one pass reaches the next draw; CommitChanges has
// nothing left to do. Parameters live in the std140 block "Parameters" of every program;
// textures come from device samplers 0 to 3 ("Sampler0" .. "Sampler3"), and a texture
// parameter binds device sampler 8 and up with its own filtering.
#pragma once
#include <string>
#include <vector>

#include "platform/fx/effect_file.h"
#include "platform/gfx/device.h"

namespace plat {

struct EffectParameter {
    std::string name;
    ParameterType type;
    u32 count;    // elements (1 unless an array)
    u32 floats;   // floats (or ints) per element
    u32 offset;   // in the parameter block
    u32 stride;   // between elements in the block
    u32 sampler;  // textures: the device sampler
    bool linear;
    u32 address;
};

class Effect final : public Unknown {
public:
    // A handle (the technique's stable name) or null when there is no such technique.
    D3DXHANDLE GetTechniqueByName(const char* name);
    // Fails for null or an unknown technique and keeps the current one.
    HRESULT SetTechnique(D3DXHANDLE technique);
    D3DXHANDLE GetCurrentTechnique();

    HRESULT Begin(u32* passes, u32 flags);
    HRESULT BeginPass(u32 pass);
    HRESULT Pass(u32 pass);  // BeginPass that first ends an open pass
    HRESULT EndPass();
    HRESULT End();
    HRESULT CommitChanges();

    HRESULT SetFloat(D3DXHANDLE parameter, f32 value);
    HRESULT SetInt(D3DXHANDLE parameter, i32 value);
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* value);
    HRESULT SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* values, u32 count);
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* value);
    HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* values, u32 count);
    HRESULT SetFloatArray(D3DXHANDLE parameter, const f32* values, u32 count);
    // Raw bytes: whole elements, packed (a float2 array is 8 bytes per element).
    HRESULT SetValue(D3DXHANDLE parameter, const void* data, u32 bytes);
    HRESULT GetValue(D3DXHANDLE parameter, void* data, u32 bytes);
    HRESULT SetTexture(D3DXHANDLE parameter, Texture* texture);
    // Only the first `count` elements of an array parameter matter to the next draws (the
    // programs may read the others, but weigh them by zero), so the rest is not sent. Holds
    // for one array at a time, until the next call; sets no value.
    HRESULT SetArrayInUse(D3DXHANDLE parameter, u32 count);

    const EffectParameter* FindParameter(const char* name) const;

    struct Technique;
    Effect(Device* device, std::vector<EffectParameter> parameters, std::vector<Technique> techniques, u32 blockSize);

private:
    ~Effect() override;
    HRESULT Write(const EffectParameter* p, const f32* values, u32 elements, u32 sourceFloats, bool matrix);
    const EffectParameter* Packed(D3DXHANDLE parameter, const void* data, u32 bytes) const;
    void ApplyTextures();

    Device* device_;
    std::vector<EffectParameter> parameters_;
    // Names come as string literals, one address per name: the last parameter found for
    // each address is tried first (and its name checked).
    mutable const EffectParameter* recent_[64] = {};
    std::vector<Technique> techniques_;
    ConstantBuffer* constants_;
    std::vector<Texture*> textures_;  // by texture parameter, one reference each
    size_t current_ = 0;
    bool begun_ = false, inPass_ = false;
    // State saved by Begin.
    std::vector<std::pair<u32, u32>> savedStates_;
    Program* savedProgram_ = nullptr;
    ConstantBuffer* savedConstants_ = nullptr;
    std::vector<Texture*> savedTextures_;
    std::vector<u32> savedSamplers_;
};

// Compiles effect text for the device. Syntax or GLSL errors fail with D3DXERR_INVALIDDATA
// and the reason in errors (when given).
HRESULT CreateEffect(Device* device, const void* data, size_t size, Effect** effect, std::string* errors);

}  // namespace plat
