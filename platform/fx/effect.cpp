/*
 * Builds and drives effects. CreateEffect parses effect text, lays the parameters out in one
 * std140 block with Layout, and compiles each pass into a device program; passes with identical
 * sources share one program. An Effect then holds one constant buffer that the Set calls write in
 * place, and one texture reference per texture parameter. Begin saves the render states, program,
 * textures and sampler states that the current technique can change, BeginPass applies a pass's
 * states, program, constant buffer and textures, and End restores what Begin saved. SetTechnique
 * is refused between Begin and End, so the saved state matches the technique being drawn.
 */
#include "platform/fx/effect.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "platform/gfx/program.h"

namespace plat {

// One compiled technique. Its name string doubles as the handle GetTechniqueByName gives out, so
// it must not move; techniques_ is filled once by the constructor and not changed afterwards.
struct Effect::Technique {
    // A pass: the render states it sets, in file order, and the program it draws with.
    struct PassProgram {
        std::vector<std::pair<u32, u32>> states;
        Program* program = nullptr;  // one reference
    };
    std::string name;
    std::vector<PassProgram> passes;
    std::vector<u32> touchedStates;  // every state a pass sets, saved by Begin
};

namespace {

// Layout fails when the block, rounded up to 16 bytes, is larger than this.
constexpr u32 MAX_BLOCK_SIZE = 16384;  // the least uniform block the GL promises
// Texture parameters take device samplers from here up, one each, in declaration order, leaving 0
// to 3 for the stage samplers. textures_ and the saved copies are indexed by sampler minus this.
constexpr u32 FIRST_TEXTURE_SAMPLER = 8;
constexpr u32 STAGE_SAMPLERS = 4;
// These are the sampler states set for each texture parameter, and Begin and End save and restore
// them. ApplyTextures and End walk them in this order.
constexpr u32 SAMPLER_STATES[] = {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV};

// Gives the floats per element as stored. Float, Int and Texture give 1, so an Int element is one
// 32-bit slot.
u32 FloatsOf(ParameterType t)
{
    switch (t) {
    case ParameterType::Float2:
        return 2;
    case ParameterType::Float3:
        return 3;
    case ParameterType::Float4:
        return 4;
    case ParameterType::Matrix:
        return 16;
    default:
        return 1;
    }
}

// Gives the GLSL type declared in the block. Textures never get here, because Layout declares them
// as samplers.
const char* GlslType(ParameterType t)
{
    switch (t) {
    case ParameterType::Float2:
        return "vec2";
    case ParameterType::Float3:
        return "vec3";
    case ParameterType::Float4:
        return "vec4";
    case ParameterType::Matrix:
        return "mat4";
    case ParameterType::Int:
        return "int";
    default:
        return "float";
    }
}

// Rounds v up to a multiple of to: RoundUp(28, 16) is 32, and RoundUp(32, 16) stays 32.
u32 RoundUp(u32 v, u32 to) { return (v + to - 1) / to * to; }

// Names are short: a loop here beats a library call through the PLT.
bool SameName(const std::string& ours, const char* name)
{
    // Walks both strings while they agree. They count as equal only when both end at the same
    // point, so "color" against "colors" stops at the terminator against 's' and fails.
    const char* a = ours.c_str();
    while (*a && *a == *name)
        ++a, ++name;
    return *a == *name;
}

// Places the parameters in the block by the std140 rules; textures get samplers.
bool Layout(const EffectFile& file, std::vector<EffectParameter>* out, u32* blockSize, std::string* declarations)
{
    // For example, float a; float3 b; float2 c[3] puts a at 0 and b at RoundUp(4, 16) = 16, ending
    // at 28. c, whose stride rounds 8 up to 16, goes at 32 and ends at 80, so the block is 80
    // bytes.
    u32 offset = 0, sampler = FIRST_TEXTURE_SAMPLER;
    std::string block, samplers;
    // Every program declares the four stage samplers whether or not its source uses them, which is
    // why the parser reserves those names.
    for (u32 i = 0; i < STAGE_SAMPLERS; ++i)
        samplers += "uniform sampler2D Sampler" + std::to_string(i) + ";\n";
    for (const EffectFileParameter& f : file.parameters) {
        EffectParameter p{f.name, f.type, f.count, FloatsOf(f.type), 0, 0, 0, f.linear, f.address};
        if (f.type == ParameterType::Texture) {
            p.sampler = sampler++;
            samplers += "uniform sampler2D " + f.name + ";\n";
        } else {
            const u32 size = p.floats * 4;
            // These are the std140 alignments: float and int 4, float2 8, and float3, float4 and
            // mat4 16.
            u32 align = f.type == ParameterType::Float2 ? 8 : size >= 12 ? 16 : 4;
            p.stride = size;
            // Each array element is padded to 16 bytes, so a float[4] takes 64 bytes rather than
            // 16. Write, SetValue and GetValue step by this stride.
            if (f.array) {
                align = 16;
                p.stride = RoundUp(size, 16);
            }
            // Aligns the running offset, records it as the parameter's place, and only then
            // advances past the parameter.
            p.offset = offset = RoundUp(offset, align);
            offset += f.array ? p.stride * f.count : size;
            block += std::string("    ") + GlslType(f.type) + " " + f.name +
                     (f.array ? "[" + std::to_string(f.count) + "]" : "") + ";\n";
        }
        out->push_back(p);
    }
    *blockSize = RoundUp(offset, 16);
    if (*blockSize > MAX_BLOCK_SIZE)
        return false;
    *declarations = (block.empty() ? "" : "layout(std140) uniform Parameters {\n" + block + "};\n") + samplers;
    return true;
}

std::string Section(const EffectFileSource& source)
{
    // Puts a #line directive before the source so that GLSL compile logs count lines as the effect
    // file does. An absent section adds nothing, not even the directive.
    return source.text.empty() ? "" : "#line " + std::to_string(source.line) + "\n" + source.text;
}

}  // namespace

// Takes a device reference for the effect's whole life and one null texture slot per texture
// parameter. The programs in techniques arrive holding one reference per pass, and the destructor
// drops those.
Effect::Effect(Device* device, std::vector<EffectParameter> parameters, std::vector<Technique> techniques,
               u32 blockSize)
    : device_(device), parameters_(std::move(parameters)), techniques_(std::move(techniques)),
      constants_(new ConstantBuffer(blockSize))
{
    device_->AddRef();
    size_t textures = 0;
    for (const EffectParameter& p : parameters_)
        textures += p.type == ParameterType::Texture;
    textures_.assign(textures, nullptr);
}

Effect::~Effect()
{
    // Ending first puts the device state back and drops the references held on the saved program,
    // constant buffer and textures.
    if (begun_)
        End();
    for (Technique& t : techniques_)
        for (auto& pass : t.passes)
            SafeRelease(pass.program);
    for (Texture*& t : textures_)
        SafeRelease(t);
    constants_->Release();
    device_->Release();
}

// ---- Techniques and passes ----

D3DXHANDLE Effect::GetTechniqueByName(const char* name)
{
    if (!name)
        return nullptr;
    // The handle returned is the stored name's own pointer, so SetTechnique can match it by
    // address without comparing text.
    for (const Technique& t : techniques_)
        if (SameName(t.name, name))
            return t.name.c_str();
    return nullptr;
}

HRESULT Effect::SetTechnique(D3DXHANDLE technique)
{
    if (!technique || begun_)
        return D3DERR_INVALIDCALL;
    for (size_t i = 0; i < techniques_.size(); ++i)
        if (technique == techniques_[i].name.c_str() || techniques_[i].name == technique) {
            current_ = i;
            return S_OK;
        }
    return D3DERR_INVALIDCALL;
}

// current_ starts at 0. A parsed file always has at least one technique, so index 0 exists.
D3DXHANDLE Effect::GetCurrentTechnique() { return techniques_[current_].name.c_str(); }

HRESULT Effect::Begin(u32* passes, u32 flags)
{
    // A second Begin is refused so that it cannot overwrite the state saved by the first one
    // before End restores it.
    if (begun_)
        return D3DERR_INVALIDCALL;
    const Technique& t = techniques_[current_];
    if (passes)
        *passes = static_cast<u32>(t.passes.size());
    savedStates_.clear();
    // Only states that some pass of this technique sets are read back, so End restores exactly
    // those.
    for (u32 state : t.touchedStates) {
        u32 value = 0;
        device_->GetRenderState(state, &value);
        savedStates_.push_back({state, value});
    }
    // End puts these back and then releases them.
    device_->GetProgram(&savedProgram_, &savedConstants_);
    savedTextures_.assign(textures_.size(), nullptr);
    savedSamplers_.clear();
    // Entry k is the k-th texture parameter's sampler, 8 + k. Its four states are stored one after
    // another, so entry k uses savedSamplers_[4k] to [4k + 3].
    for (size_t k = 0; k < textures_.size(); ++k) {
        const u32 sampler = FIRST_TEXTURE_SAMPLER + static_cast<u32>(k);
        device_->GetTexture(sampler, &savedTextures_[k]);
        for (u32 type : SAMPLER_STATES) {
            u32 value = 0;
            device_->GetSamplerState(sampler, type, &value);
            savedSamplers_.push_back(value);
        }
    }
    begun_ = true;
    return S_OK;
}

HRESULT Effect::BeginPass(u32 pass)
{
    const Technique& t = techniques_[current_];
    // Passes cannot nest: EndPass, Pass or End must come between two BeginPass calls. The pass
    // number must be below this technique's pass count.
    if (!begun_ || inPass_ || pass >= t.passes.size())
        return D3DERR_INVALIDCALL;
    const Technique::PassProgram& p = t.passes[pass];
    for (const auto& [state, value] : p.states)
        device_->SetRenderState(state, value);
    // Every pass binds the effect's single constant buffer, so values set before or during the
    // pass reach its draws.
    device_->SetProgram(p.program, constants_);
    ApplyTextures();
    inPass_ = true;
    return S_OK;
}

HRESULT Effect::Pass(u32 pass)
{
    if (inPass_)
        EndPass();
    return BeginPass(pass);
}

HRESULT Effect::EndPass()
{
    if (!inPass_)
        return D3DERR_INVALIDCALL;
    // Ending a pass restores nothing. A pass's states stay until the next pass overwrites them or
    // End puts back what Begin saved.
    inPass_ = false;
    return S_OK;
}

HRESULT Effect::End()
{
    if (!begun_)
        return D3DERR_INVALIDCALL;
    // inPass_ is cleared here as well, so End also closes a pass left open without EndPass.
    inPass_ = false;
    begun_ = false;
    // Undoes Begin in three steps: render states, then program and constants, then each texture
    // slot with its four sampler states.
    for (const auto& [state, value] : savedStates_)
        device_->SetRenderState(state, value);
    device_->SetProgram(savedProgram_, savedConstants_);
    SafeRelease(savedProgram_);
    SafeRelease(savedConstants_);
    for (size_t k = 0; k < savedTextures_.size(); ++k) {
        const u32 sampler = FIRST_TEXTURE_SAMPLER + static_cast<u32>(k);
        device_->SetTexture(sampler, savedTextures_[k]);
        SafeRelease(savedTextures_[k]);
        for (size_t s = 0; s < std::size(SAMPLER_STATES); ++s)
            device_->SetSamplerState(sampler, SAMPLER_STATES[s], savedSamplers_[k * std::size(SAMPLER_STATES) + s]);
    }
    return S_OK;
}

// Values already reach the next draw.
HRESULT Effect::CommitChanges() { return begun_ ? S_OK : D3DERR_INVALIDCALL; }

void Effect::ApplyTextures()
{
    // k follows textures_, which holds texture parameters in declaration order. Layout gave them
    // samplers 8, 9, ... in that same order, so textures_[k] belongs to sampler 8 + k.
    size_t k = 0;
    for (const EffectParameter& p : parameters_) {
        if (p.type != ParameterType::Texture)
            continue;
        // Both filters follow the parameter's linear option, and both address modes follow its
        // address option.
        const u32 filter = p.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        const u32 values[] = {filter, filter, p.address, p.address};
        device_->SetTexture(p.sampler, textures_[k++]);
        for (size_t s = 0; s < std::size(SAMPLER_STATES); ++s)
            device_->SetSamplerState(p.sampler, SAMPLER_STATES[s], values[s]);
    }
}

// ---- Parameters ----

const EffectParameter* Effect::FindParameter(const char* name) const
{
    if (!name)
        return nullptr;
    // The slot is chosen from the name's address: a literal at 0x1008 gives 0x1008 >> 3 = 513, and
    // 513 % 64 = 1. A hit is confirmed by comparing the name, so two addresses sharing a slot only
    // cost a full search.
    const EffectParameter*& recent = recent_[(reinterpret_cast<std::uintptr_t>(name) >> 3) % std::size(recent_)];
    if (recent && SameName(recent->name, name))
        return recent;
    for (const EffectParameter& p : parameters_)
        if (SameName(p.name, name))
            return recent = &p;
    return nullptr;
}

// Writes elements whose floats lie sourceFloats apart; each takes the parameter's width.
HRESULT Effect::Write(const EffectParameter* p, const f32* values, u32 elements, u32 sourceFloats, bool matrix)
{
    // Rejects textures, a matrix call on a non-matrix parameter or the reverse, more elements than
    // the parameter has, and sources narrower than one element. Fewer elements than the count is
    // allowed, and the rest keep their values.
    if (!p || !values || p->type == ParameterType::Texture || (p->type == ParameterType::Matrix) != matrix ||
        elements > p->count || sourceFloats < p->floats)
        return D3DERR_INVALIDCALL;
    u8* block = constants_->data();
    for (u32 e = 0; e < elements; ++e) {
        u8* to = block + p->offset + e * p->stride;
        // For example, SetFloatArray with 6 floats on a float3[4] writes 2 elements, read 3 floats
        // apart and written at offset and offset + 16.
        const f32* from = values + static_cast<size_t>(e) * sourceFloats;
        if (p->type == ParameterType::Int) {
            // An Int parameter gets the first float of each element converted with truncation, so
            // 2.9 stores 2.
            const i32 v = static_cast<i32>(from[0]);
            std::memcpy(to, &v, 4);
        } else {
            std::memcpy(to, from, p->floats * 4);
        }
    }
    // Every path that changes the block calls Touch after writing.
    constants_->Touch();
    return S_OK;
}

HRESULT Effect::SetFloat(D3DXHANDLE parameter, f32 value)
{
    const EffectParameter* p = FindParameter(parameter);
    // Only one-float types get past this check. A texture also counts as one float, but Write
    // refuses it.
    if (!p || p->floats != 1)
        return D3DERR_INVALIDCALL;
    return Write(p, &value, 1, 1, false);
}

HRESULT Effect::SetInt(D3DXHANDLE parameter, i32 value)
{
    const EffectParameter* p = FindParameter(parameter);
    if (!p || p->floats != 1 || p->type == ParameterType::Texture)
        return D3DERR_INVALIDCALL;
    // An int parameter takes the value unchanged. 16777217, for example, would become 16777216 if
    // it went through a float.
    if (p->type == ParameterType::Int) {
        std::memcpy(constants_->data() + p->offset, &value, 4);  // exact beyond float precision
        constants_->Touch();
        return S_OK;
    }
    const f32 f = static_cast<f32>(value);
    return Write(p, &f, 1, 1, false);
}

HRESULT Effect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* value)
{
    return SetVectorArray(parameter, value, 1);
}

HRESULT Effect::SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* values, u32 count)
{
    const EffectParameter* p = FindParameter(parameter);
    // Any type with two floats or more passes this check; a matrix then fails in Write, because
    // this is not a matrix call.
    if (!p || p->floats < 2 || !values)
        return D3DERR_INVALIDCALL;
    // The source vectors are 4 floats apart, and each one gives its first p->floats components: x
    // and y for a float2.
    return Write(p, &values->x, count, 4, false);
}

HRESULT Effect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* value) { return SetMatrixArray(parameter, value, 1); }

HRESULT Effect::SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* values, u32 count)
{
    // A null values pointer reaches Write as null, and Write refuses it, as it does an unknown
    // name.
    return Write(FindParameter(parameter), values ? &values->_11 : nullptr, count, 16, true);
}

HRESULT Effect::SetFloatArray(D3DXHANDLE parameter, const f32* values, u32 count)
{
    const EffectParameter* p = FindParameter(parameter);
    // count is in floats and must make whole elements: 8 floats fit a float4 parameter as 2
    // elements, but 6 do not.
    if (!p || p->type == ParameterType::Texture || count % p->floats != 0)
        return D3DERR_INVALIDCALL;
    return Write(p, values, count / p->floats, p->floats, p->type == ParameterType::Matrix);
}

// The parameter whose whole elements, packed, make up bytes; null for anything else.
const EffectParameter* Effect::Packed(D3DXHANDLE parameter, const void* data, u32 bytes) const
{
    const EffectParameter* p = FindParameter(parameter);
    // For example, a float2[3] accepts 0, 8, 16 or 24 bytes. It refuses 12, which is not whole
    // elements, and 32, which is more than three elements.
    if (!p || !data || p->type == ParameterType::Texture || bytes % (p->floats * 4) != 0 ||
        bytes / (p->floats * 4) > p->count)
        return nullptr;
    return p;
}

HRESULT Effect::SetValue(D3DXHANDLE parameter, const void* data, u32 bytes)
{
    const EffectParameter* p = Packed(parameter, data, bytes);
    if (!p)
        return D3DERR_INVALIDCALL;
    const u32 size = p->floats * 4;
    // The caller's elements are packed at their own size, while the block spaces them by stride.
    // For a float2 array, 8 bytes go into each 16-byte slot.
    for (u32 e = 0; e < bytes / size; ++e)
        std::memcpy(constants_->data() + p->offset + e * p->stride, static_cast<const u8*>(data) + e * size, size);
    constants_->Touch();
    return S_OK;
}

HRESULT Effect::GetValue(D3DXHANDLE parameter, void* data, u32 bytes)
{
    const EffectParameter* p = Packed(parameter, data, bytes);
    if (!p)
        return D3DERR_INVALIDCALL;
    const u32 size = p->floats * 4;
    for (u32 e = 0; e < bytes / size; ++e)
        std::memcpy(static_cast<u8*>(data) + e * size, constants_->data() + p->offset + e * p->stride, size);
    return S_OK;
}

HRESULT Effect::SetTexture(D3DXHANDLE parameter, Texture* texture)
{
    const EffectParameter* p = FindParameter(parameter);
    if (!p || p->type != ParameterType::Texture)
        return D3DERR_INVALIDCALL;
    Texture*& slot = textures_[p->sampler - FIRST_TEXTURE_SAMPLER];
    // The new texture gains its reference before the old one is released, so setting the texture
    // already in the slot keeps it alive.
    if (texture)
        texture->AddRef();
    SafeRelease(slot);
    slot = texture;
    // Inside a pass, the texture is bound at once so the next draw sees it. Its sampler states
    // were applied by BeginPass and depend only on the parameter.
    if (inPass_)
        device_->SetTexture(p->sampler, texture);
    return S_OK;
}

HRESULT Effect::SetArrayInUse(D3DXHANDLE parameter, u32 count)
{
    const EffectParameter* p = FindParameter(parameter);
    if (!p || p->type == ParameterType::Texture || count > p->count)
        return D3DERR_INVALIDCALL;
    // The range runs from the end of the first count elements to the end of the array. A count
    // equal to the array size gives an empty range.
    const u32 from = p->offset + count * p->stride, to = p->offset + p->count * p->stride;
    // SetSpare is called only when the range differs from the one already set.
    if (from != constants_->spareFrom() || to != constants_->spareTo())
        constants_->SetSpare(from, to);
    return S_OK;
}

// ---- Creation ----

HRESULT CreateEffect(Device* device, const void* data, size_t size, Effect** effect, std::string* errors)
{
    std::string message;
    if (!effect || !device)
        return D3DERR_INVALIDCALL;
    *effect = nullptr;
    // Every failure after the argument check returns D3DXERR_INVALIDDATA, and the reason is copied
    // to errors when errors is given.
    auto fail = [&](const std::string& why) {
        if (errors)
            *errors = why;
        return D3DXERR_INVALIDDATA;
    };
    EffectFile file;
    if (!ParseEffectFile(data, size, &file, &message))
        return fail(message);
    std::vector<EffectParameter> parameters;
    u32 blockSize = 0;
    std::string declarations;
    if (!Layout(file, &parameters, &blockSize, &declarations))
        return fail("parameters need more than 16 KiB");

    ProgramDesc base;
    // Binds the stage sampler names to units 0 to 3 and each texture parameter's name to its own
    // sampler, matching the declarations Layout wrote.
    for (u32 i = 0; i < STAGE_SAMPLERS; ++i)
        base.samplers.push_back({"Sampler" + std::to_string(i), i});
    for (const EffectParameter& p : parameters)
        if (p.type == ParameterType::Texture)
            base.samplers.push_back({p.name, p.sampler});

    std::vector<Effect::Technique> techniques;
    std::map<std::pair<std::string, std::string>, Program*> built;  // passes with the same code share it
    auto releaseAll = [&] {
        for (auto& [key, program] : built)
            program->Release();
    };
    for (const EffectFileTechnique& t : file.techniques) {
        Effect::Technique technique{t.name, {}, {}};
        for (size_t i = 0; i < t.passes.size(); ++i) {
            const EffectFilePass& pass = t.passes[i];
            ProgramDesc desc = base;
            // A pretransformed pass is given no vertex source.
            if (!pass.pretransformed)
                desc.vertexSource =
                    declarations + Section(file.common) + Section(file.commonVertex) + Section(pass.vertex);
            desc.fragmentSource =
                declarations + Section(file.common) + Section(file.commonFragment) + Section(pass.fragment);
            auto key = std::make_pair(desc.vertexSource, desc.fragmentSource);
            // For new sources, built[key] inserts a null entry. If compiling fails, that entry is
            // erased before releaseAll so that only built programs get released.
            Program*& program = built[key];
            std::string log;
            if (!program && FAILED(device->CreateProgram(desc, &program, &log))) {
                built.erase(key);
                releaseAll();
                return fail("technique " + t.name + " pass " + std::to_string(i) + ": " + log);
            }
            // Each pass holds its own reference. For two passes with identical sources, the
            // program is created once and ends with 1 + 2 - 1 = 2 references after releaseAll.
            program->AddRef();
            technique.passes.push_back({pass.states, program});
            // touchedStates lists each state once across all passes, so Begin saves a state only
            // once however many passes set it.
            for (const auto& state : pass.states)
                if (std::find(technique.touchedStates.begin(), technique.touchedStates.end(), state.first) ==
                    technique.touchedStates.end())
                    technique.touchedStates.push_back(state.first);
        }
        techniques.push_back(std::move(technique));
    }
    // The map's creation references go now, leaving exactly one reference per pass.
    releaseAll();
    *effect = new (std::nothrow) Effect(device, std::move(parameters), std::move(techniques), blockSize);
    // A failed nothrow allocation constructs nothing, so the per-pass references are still owned
    // here and are dropped.
    if (!*effect) {
        for (auto& t : techniques)
            for (auto& pass : t.passes)
                pass.program->Release();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // namespace plat
