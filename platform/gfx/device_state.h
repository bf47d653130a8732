// Everything the device remembers between calls, with Direct3D 9's defaults, and the
// tables of the render states it knows. Backends read it when they draw.
#pragma once
#include <string_view>

#include "platform/gfx/d3d_constants.h"
#include "platform/gfx/d3d_types.h"
#include "platform/math/types.h"
#include "platform/rect.h"

namespace plat {

class Surface;
class Texture;
class VertexBuffer;
class IndexBuffer;
class Program;
class ConstantBuffer;

constexpr u32 RENDER_STATE_SLOTS = 256;
constexpr u32 SAMPLER_STATE_SLOTS = 14;
constexpr u32 STAGE_STATE_SLOTS = 33;
constexpr u32 TRANSFORM_SLOTS = 512;
constexpr u32 RENDER_STATE_COUNT = 103;  // the states Direct3D 9 defines, 7 to 209

// Groups of state changed since a backend last looked; backends clear what they applied.
enum DirtyFlags : u32 {
    DIRTY_RENDER_STATES = 1u << 0,
    DIRTY_SAMPLERS = 1u << 1,  // textures or sampler states
    DIRTY_STAGES = 1u << 2,    // texture-stage states
    DIRTY_TRANSFORMS = 1u << 3,
    DIRTY_VIEWPORT = 1u << 4,  // viewport or scissor rectangle
    DIRTY_TARGETS = 1u << 5,
    DIRTY_VERTEX_INPUT = 1u << 6,  // FVF, stream or indices
    DIRTY_PROGRAM = 1u << 7,
    DIRTY_ALL = 0xFFFFFFFFu,
};

// Pointers hold one reference each, taken by the device calls that set them.
struct DeviceState {
    u32 renderStates[RENDER_STATE_SLOTS];
    u32 samplerStates[MAX_SAMPLERS][SAMPLER_STATE_SLOTS];
    u32 stageStates[MAX_TEXTURE_STAGES][STAGE_STATE_SLOTS];
    Texture* textures[MAX_SAMPLERS];
    D3DXMATRIX transforms[TRANSFORM_SLOTS];
    D3DMATERIAL9 material;
    D3DVIEWPORT9 viewport;
    RECT scissor;
    Surface* renderTarget;
    Surface* depthStencil;
    u32 fvf;
    VertexBuffer* stream;
    u32 streamOffset, streamStride;
    IndexBuffer* indices;
    Program* program;
    ConstantBuffer* constants;
    bool inScene;
    u32 dirty;
};

// Puts every value back to Direct3D 9's default. References must have been released.
void ResetStateValues(DeviceState& state, bool autoDepthStencil);

bool IsRenderState(u32 state);
// The 103 render states in ascending order.
const u32* RenderStateList();
// Render state by its name without the "D3DRS_" prefix ("CULLMODE"); 0 when unknown.
u32 RenderStateByName(std::string_view name);
bool IsTransformState(u32 state);

}  // namespace plat
