// The device's render, sampler and stage states, transforms, material, viewport and scissor.
#include "platform/gfx/device_call.h"
#include "platform/gfx/device_helpers.h"
#include "platform/gfx/fvf.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/program.h"

namespace plat {

// Writes the value into the device state's render-state table. The dirty bit is raised only when
// the stored value actually changes, so setting the same value again leaves nothing to reapply on
// the next draw.
HRESULT Device::SetRenderState(u32 state, u32 value)
{
    OPEN_DEVICE_CALL("SetRenderState", {state, value});
    // IsRenderState keeps an out-of-table state from indexing renderStates.
    if (!IsRenderState(state))
        return D3DERR_INVALIDCALL;
    u32& slot = c.state.renderStates[state];
    if (slot != value) {
        slot = value;
        c.state.dirty |= DIRTY_RENDER_STATES;
    }
    return S_OK;
}

HRESULT Device::GetRenderState(u32 state, u32* value)
{
    OPEN_DEVICE_CALL("GetRenderState", {state});
    if (!IsRenderState(state) || !value)
        return D3DERR_INVALIDCALL;
    *value = c.state.renderStates[state];
    return S_OK;
}

HRESULT Device::SetSamplerState(u32 sampler, u32 type, u32 value)
{
    OPEN_DEVICE_CALL("SetSamplerState", {sampler, type, value});
    // Valid sampler types run from 1 to SAMPLER_STATE_SLOTS - 1; type 0 and any sampler at or past
    // MAX_SAMPLERS are rejected before the table is indexed.
    if (sampler >= MAX_SAMPLERS || type == 0 || type >= SAMPLER_STATE_SLOTS)
        return D3DERR_INVALIDCALL;
    u32& slot = c.state.samplerStates[sampler][type];
    // The same compare-then-mark pattern as render states: an unchanged value raises no
    // DIRTY_SAMPLERS.
    if (slot != value) {
        slot = value;
        c.state.dirty |= DIRTY_SAMPLERS;
    }
    return S_OK;
}

HRESULT Device::GetSamplerState(u32 sampler, u32 type, u32* value)
{
    OPEN_DEVICE_CALL("GetSamplerState", {sampler, type});
    if (sampler >= MAX_SAMPLERS || type == 0 || type >= SAMPLER_STATE_SLOTS || !value)
        return D3DERR_INVALIDCALL;
    *value = c.state.samplerStates[sampler][type];
    return S_OK;
}

HRESULT Device::SetTextureStageState(u32 stage, u32 type, u32 value)
{
    OPEN_DEVICE_CALL("SetTextureStageState", {stage, type, value});
    // Stage state types follow the sampler rule: type 0 is never valid, and stage and type are
    // bounded by MAX_TEXTURE_STAGES and STAGE_STATE_SLOTS.
    if (stage >= MAX_TEXTURE_STAGES || type == 0 || type >= STAGE_STATE_SLOTS)
        return D3DERR_INVALIDCALL;
    u32& slot = c.state.stageStates[stage][type];
    if (slot != value) {
        slot = value;
        c.state.dirty |= DIRTY_STAGES;
    }
    return S_OK;
}

HRESULT Device::GetTextureStageState(u32 stage, u32 type, u32* value)
{
    OPEN_DEVICE_CALL("GetTextureStageState", {stage, type});
    if (stage >= MAX_TEXTURE_STAGES || type == 0 || type >= STAGE_STATE_SLOTS || !value)
        return D3DERR_INVALIDCALL;
    *value = c.state.stageStates[stage][type];
    return S_OK;
}

HRESULT Device::SetTexture(u32 sampler, Texture* texture)
{
    OPEN_DEVICE_CALL("SetTexture", {sampler, Arg(texture)});
    if (sampler >= MAX_SAMPLERS)
        return D3DERR_INVALIDCALL;
    Texture*& slot = c.state.textures[sampler];
    // A null texture is accepted and empties the slot. Hold runs only when the pointer differs,
    // and a texture change marks DIRTY_SAMPLERS, the same bit that sampler states use.
    if (slot != texture) {
        Hold(slot, texture);
        c.state.dirty |= DIRTY_SAMPLERS;
    }
    return S_OK;
}

HRESULT Device::GetTexture(u32 sampler, Texture** texture)
{
    OPEN_DEVICE_CALL("GetTexture", {sampler});
    if (sampler >= MAX_SAMPLERS || !texture)
        return D3DERR_INVALIDCALL;
    *texture = c.state.textures[sampler];
    // The caller receives its own reference and must release it. An empty slot hands out null and
    // still returns S_OK.
    if (*texture)
        (*texture)->AddRef();
    return S_OK;
}

HRESULT Device::SetTransform(u32 state, const D3DXMATRIX* matrix)
{
    OPEN_DEVICE_CALL("SetTransform", {state, Arg(matrix)});
    if (!IsTransformState(state) || !matrix)
        return D3DERR_INVALIDCALL;
    // Matrices are not compared, so every call marks DIRTY_TRANSFORMS, even for an identical
    // matrix.
    c.state.transforms[state] = *matrix;
    c.state.dirty |= DIRTY_TRANSFORMS;
    return S_OK;
}

HRESULT Device::GetTransform(u32 state, D3DXMATRIX* matrix)
{
    OPEN_DEVICE_CALL("GetTransform", {state});
    if (!IsTransformState(state) || !matrix)
        return D3DERR_INVALIDCALL;
    *matrix = c.state.transforms[state];
    return S_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* material)
{
    OPEN_DEVICE_CALL("SetMaterial", {Arg(material)});
    if (!material)
        return D3DERR_INVALIDCALL;
    // The material is stored without raising any dirty bit.
    c.state.material = *material;
    return S_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* material)
{
    OPEN_DEVICE_CALL("GetMaterial", {});
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = c.state.material;
    return S_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport)
{
    OPEN_DEVICE_CALL("SetViewport", {Arg(viewport)});
    if (!viewport)
        return D3DERR_INVALIDCALL;
    const Image& target = c.state.renderTarget->image();
    const D3DVIEWPORT9& v = *viewport;
    // Width and height must be nonzero, the rectangle must fit the current render target, and 0 <=
    // MinZ <= MaxZ <= 1 must hold. Testing X against the width first keeps target.width - v.X from
    // going below zero. For example, on an 800-wide target with X = 100, a Width of 700 passes and
    // 701 fails. The depth tests are written as negations, so a NaN fails them.
    if (v.Width == 0 || v.Height == 0 || v.X > target.width || v.Y > target.height || v.Width > target.width - v.X ||
        v.Height > target.height - v.Y || !(v.MinZ >= 0.0f && v.MinZ <= v.MaxZ) || !(v.MaxZ <= 1.0f))
        return D3DERR_INVALIDCALL;
    c.state.viewport = v;
    c.state.dirty |= DIRTY_VIEWPORT;
    return S_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport)
{
    OPEN_DEVICE_CALL("GetViewport", {});
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = c.state.viewport;
    return S_OK;
}

HRESULT Device::SetScissorRect(const RECT* rect)
{
    OPEN_DEVICE_CALL("SetScissorRect", {Arg(rect)});
    if (!rect)
        return D3DERR_INVALIDCALL;
    c.state.scissor = *rect;
    // The rectangle is stored without any check, and it shares DIRTY_VIEWPORT with the viewport.
    c.state.dirty |= DIRTY_VIEWPORT;
    return S_OK;
}

HRESULT Device::GetScissorRect(RECT* rect)
{
    OPEN_DEVICE_CALL("GetScissorRect", {});
    if (!rect)
        return D3DERR_INVALIDCALL;
    *rect = c.state.scissor;
    return S_OK;
}

}  // namespace plat
