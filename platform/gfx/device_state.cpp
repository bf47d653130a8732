/*
 * Holds Direct3D 9's render-state table (number, name and reset value for each known state) and
 * the code that resets a DeviceState to those defaults. A lookup built once from the table gives a
 * per-slot validity flag and an ascending list of state numbers, and IsRenderState and
 * RenderStateList answer from it. ResetStateValues writes defaults into every render, sampler and
 * stage state, sets every transform to identity and nulls each held pointer. It then marks all
 * state dirty so a backend reapplies everything on its next pass.
 */
#include "platform/gfx/device_state.h"

#include <cstring>

namespace plat {

namespace {

constexpr u32 ONE_F = 0x3F800000u;  // 1.0f as stored in a render state
// Also a float bit pattern, used as the reset value of POINTSIZE_MAX.
constexpr u32 SIXTY_FOUR_F = 0x42800000u;

// One row per render state: its number, its name without the D3DRS_ prefix, and the value a reset
// writes.
struct RenderStateInfo {
    u32 state;
    const char* name;
    u32 defaultValue;
};

// ZENABLE's default depends on the automatic depth buffer and is set apart.
constexpr RenderStateInfo RENDER_STATES[RENDER_STATE_COUNT] = {
    {7, "ZENABLE", D3DZB_TRUE},
    {8, "FILLMODE", D3DFILL_SOLID},
    {9, "SHADEMODE", D3DSHADE_GOURAUD},
    {14, "ZWRITEENABLE", 1},
    {15, "ALPHATESTENABLE", 0},
    {16, "LASTPIXEL", 1},
    {19, "SRCBLEND", D3DBLEND_ONE},
    {20, "DESTBLEND", D3DBLEND_ZERO},
    {22, "CULLMODE", D3DCULL_CCW},
    {23, "ZFUNC", D3DCMP_LESSEQUAL},
    {24, "ALPHAREF", 0},
    {25, "ALPHAFUNC", D3DCMP_ALWAYS},
    {26, "DITHERENABLE", 0},
    {27, "ALPHABLENDENABLE", 0},
    {28, "FOGENABLE", 0},
    {29, "SPECULARENABLE", 0},
    {34, "FOGCOLOR", 0},
    {35, "FOGTABLEMODE", 0},
    {36, "FOGSTART", 0},
    {37, "FOGEND", ONE_F},
    {38, "FOGDENSITY", ONE_F},
    {48, "RANGEFOGENABLE", 0},
    {52, "STENCILENABLE", 0},
    {53, "STENCILFAIL", D3DSTENCILOP_KEEP},
    {54, "STENCILZFAIL", D3DSTENCILOP_KEEP},
    {55, "STENCILPASS", D3DSTENCILOP_KEEP},
    {56, "STENCILFUNC", D3DCMP_ALWAYS},
    {57, "STENCILREF", 0},
    {58, "STENCILMASK", 0xFFFFFFFFu},
    {59, "STENCILWRITEMASK", 0xFFFFFFFFu},
    {60, "TEXTUREFACTOR", 0xFFFFFFFFu},
    {128, "WRAP0", 0},
    {129, "WRAP1", 0},
    {130, "WRAP2", 0},
    {131, "WRAP3", 0},
    {132, "WRAP4", 0},
    {133, "WRAP5", 0},
    {134, "WRAP6", 0},
    {135, "WRAP7", 0},
    {136, "CLIPPING", 1},
    {137, "LIGHTING", 1},
    {139, "AMBIENT", 0},
    {140, "FOGVERTEXMODE", 0},
    {141, "COLORVERTEX", 1},
    {142, "LOCALVIEWER", 1},
    {143, "NORMALIZENORMALS", 0},
    {145, "DIFFUSEMATERIALSOURCE", 1},
    {146, "SPECULARMATERIALSOURCE", 2},
    {147, "AMBIENTMATERIALSOURCE", 0},
    {148, "EMISSIVEMATERIALSOURCE", 0},
    {151, "VERTEXBLEND", D3DVBF_DISABLE},
    {152, "CLIPPLANEENABLE", 0},
    {154, "POINTSIZE", ONE_F},
    {155, "POINTSIZE_MIN", ONE_F},
    {156, "POINTSPRITEENABLE", 0},
    {157, "POINTSCALEENABLE", 0},
    {158, "POINTSCALE_A", ONE_F},
    {159, "POINTSCALE_B", 0},
    {160, "POINTSCALE_C", 0},
    {161, "MULTISAMPLEANTIALIAS", 1},
    {162, "MULTISAMPLEMASK", 0xFFFFFFFFu},
    {163, "PATCHEDGESTYLE", 0},
    {165, "DEBUGMONITORTOKEN", 1},
    {166, "POINTSIZE_MAX", SIXTY_FOUR_F},
    {167, "INDEXEDVERTEXBLENDENABLE", 0},
    {168, "COLORWRITEENABLE", D3DCOLORWRITEENABLE_ALL},
    {170, "TWEENFACTOR", 0},
    {171, "BLENDOP", D3DBLENDOP_ADD},
    {172, "POSITIONDEGREE", 3},
    {173, "NORMALDEGREE", 1},
    {174, "SCISSORTESTENABLE", 0},
    {175, "SLOPESCALEDEPTHBIAS", 0},
    {176, "ANTIALIASEDLINEENABLE", 0},
    {178, "MINTESSELLATIONLEVEL", ONE_F},
    {179, "MAXTESSELLATIONLEVEL", ONE_F},
    {180, "ADAPTIVETESS_X", 0},
    {181, "ADAPTIVETESS_Y", 0},
    {182, "ADAPTIVETESS_Z", ONE_F},
    {183, "ADAPTIVETESS_W", 0},
    {184, "ENABLEADAPTIVETESSELLATION", 0},
    {185, "TWOSIDEDSTENCILMODE", 0},
    {186, "CCW_STENCILFAIL", D3DSTENCILOP_KEEP},
    {187, "CCW_STENCILZFAIL", D3DSTENCILOP_KEEP},
    {188, "CCW_STENCILPASS", D3DSTENCILOP_KEEP},
    {189, "CCW_STENCILFUNC", D3DCMP_ALWAYS},
    {190, "COLORWRITEENABLE1", D3DCOLORWRITEENABLE_ALL},
    {191, "COLORWRITEENABLE2", D3DCOLORWRITEENABLE_ALL},
    {192, "COLORWRITEENABLE3", D3DCOLORWRITEENABLE_ALL},
    {193, "BLENDFACTOR", 0xFFFFFFFFu},
    {194, "SRGBWRITEENABLE", 0},
    {195, "DEPTHBIAS", 0},
    {198, "WRAP8", 0},
    {199, "WRAP9", 0},
    {200, "WRAP10", 0},
    {201, "WRAP11", 0},
    {202, "WRAP12", 0},
    {203, "WRAP13", 0},
    {204, "WRAP14", 0},
    {205, "WRAP15", 0},
    {206, "SEPARATEALPHABLENDENABLE", 0},
    {207, "SRCBLENDALPHA", D3DBLEND_ONE},
    {208, "DESTBLENDALPHA", D3DBLEND_ZERO},
    {209, "BLENDOPALPHA", D3DBLENDOP_ADD},
};

// Built once from RENDER_STATES. valid marks each listed state so IsRenderState needs a single
// lookup, and list keeps the numbers in table order, which is ascending. Every state number in the
// table must stay below RENDER_STATE_SLOTS.
struct StateLookup {
    bool valid[RENDER_STATE_SLOTS] = {};
    u32 list[RENDER_STATE_COUNT] = {};
    StateLookup()
    {
        for (u32 i = 0; i < RENDER_STATE_COUNT; ++i) {
            valid[RENDER_STATES[i].state] = true;
            list[i] = RENDER_STATES[i].state;
        }
    }
};
const StateLookup g_lookup;

// Value-initialisation zeroes all sixteen entries, then the diagonal is set to 1.
D3DXMATRIX Identity()
{
    D3DXMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

}  // namespace

// The range check comes first so numbers of 256 and above never index the array; a gap such as 10
// returns false because the table jumps from 9 to 14.
bool IsRenderState(u32 state) { return state < RENDER_STATE_SLOTS && g_lookup.valid[state]; }

const u32* RenderStateList() { return g_lookup.list; }

// Linear, case-sensitive search over the 103 names. 0 can mean unknown because the lowest state in
// the table is 7.
u32 RenderStateByName(std::string_view name)
{
    for (const RenderStateInfo& info : RENDER_STATES)
        if (name == info.name)
            return info.state;
    return 0;
}

// Accepts VIEW, PROJECTION, the eight texture transforms from D3DTS_TEXTURE0, and every slot from
// D3DTS_WORLD up to TRANSFORM_SLOTS - 1.
bool IsTransformState(u32 state)
{
    return state == D3DTS_VIEW || state == D3DTS_PROJECTION ||
           (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + 8) || (state >= D3DTS_WORLD && state < TRANSFORM_SLOTS);
}

void ResetStateValues(DeviceState& s, bool autoDepthStencil)
{
    // Slots missing from the table stay zero; each listed state then gets its reset value.
    std::memset(s.renderStates, 0, sizeof s.renderStates);
    for (const RenderStateInfo& info : RENDER_STATES)
        s.renderStates[info.state] = info.defaultValue;
    // Overrides the table's ZENABLE value: depth testing starts on only when the device has an
    // automatic depth buffer.
    s.renderStates[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;

    // Each sampler starts with wrap addressing on all three axes, point min and mag filtering, no
    // mip filtering and max anisotropy 1; its other slots stay 0.
    for (u32 i = 0; i < MAX_SAMPLERS; ++i) {
        u32* v = s.samplerStates[i];
        std::memset(v, 0, sizeof s.samplerStates[i]);
        v[D3DSAMP_ADDRESSU] = v[D3DSAMP_ADDRESSV] = v[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        v[D3DSAMP_MAGFILTER] = v[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        v[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        v[D3DSAMP_MAXANISOTROPY] = 1;
    }
    for (u32 i = 0; i < MAX_TEXTURE_STAGES; ++i) {
        u32* v = s.stageStates[i];
        std::memset(v, 0, sizeof s.stageStates[i]);
        // Stage 0 modulates texture by the current colour and takes alpha from the texture; later
        // stages start disabled. Each stage reads the coordinate set equal to its own index.
        v[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        v[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        v[D3DTSS_COLORARG1] = v[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        v[D3DTSS_COLORARG2] = v[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        v[D3DTSS_COLORARG0] = v[D3DTSS_ALPHAARG0] = v[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        v[D3DTSS_TEXCOORDINDEX] = i;
    }
    // These are plain assignments, not Hold, so any reference still held in these slots would be
    // lost.
    for (Texture*& t : s.textures)
        t = nullptr;
    const D3DXMATRIX identity = Identity();
    for (D3DXMATRIX& m : s.transforms)
        m = identity;
    s.material = {};
    s.renderTarget = s.depthStencil = nullptr;
    s.fvf = 0;
    s.stream = nullptr;
    s.streamOffset = s.streamStride = 0;
    s.indices = nullptr;
    s.program = nullptr;
    s.constants = nullptr;
    // DIRTY_ALL sets every bit, so a backend's next pass reapplies every group of state.
    s.dirty = DIRTY_ALL;
}

}  // namespace plat
