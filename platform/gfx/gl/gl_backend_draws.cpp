// The GL backend's draws: targets, raster state, textures, uniforms and vertex input.
#include "platform/gfx/gl/gl_backend.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/fvf.h"
#include "platform/gfx/gl/gl_backend_internal.h"
#include "platform/gfx/pixel_format.h"

namespace plat {

namespace {

GLenum BlendFactor(u32 factor)
{
    switch (factor) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR:
        return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

// BOTHSRCALPHA (12) and BOTHINVSRCALPHA (13) set the destination factor too.
void BlendPair(u32 src, u32 dst, GLenum* s, GLenum* d)
{
    if (src == 12 || src == 13) {
        *s = src == 12 ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
        *d = src == 12 ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
        return;
    }
    *s = BlendFactor(src);
    *d = BlendFactor(dst);
}

GLenum BlendOp(u32 op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

GLenum Primitive(u32 type)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// Row-vector product a x b.
D3DXMATRIX Multiply(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

GlRaster DeriveRaster(const DeviceState& s)
{
    const u32* rs = s.renderStates;
    GlRaster r;
    r.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    BlendPair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &r.src, &r.dst);
    r.op = BlendOp(rs[D3DRS_BLENDOP]);
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
        BlendPair(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], &r.srcAlpha, &r.dstAlpha);
        r.opAlpha = BlendOp(rs[D3DRS_BLENDOPALPHA]);
    } else {
        r.srcAlpha = r.src, r.dstAlpha = r.dst, r.opAlpha = r.op;
    }
    r.colourMask = rs[D3DRS_COLORWRITEENABLE] & 0xFu;
    r.depthTest = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    r.depthFunc = GL_NEVER + (std::clamp<u32>(rs[D3DRS_ZFUNC], D3DCMP_NEVER, D3DCMP_ALWAYS) - D3DCMP_NEVER);
    r.depthMask = rs[D3DRS_ZWRITEENABLE] != 0;
    // Clockwise triangles on screen are counter-clockwise to the GL, whose rows run the
    // other way; the GL's front faces are counter-clockwise.
    r.cull = rs[D3DRS_CULLMODE] == D3DCULL_CW || rs[D3DRS_CULLMODE] == D3DCULL_CCW;
    r.cullFace = rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK;
    r.polygonMode = rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                    : rs[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                            : GL_FILL;
    r.scissorTest = rs[D3DRS_SCISSORTESTENABLE] != 0;
    // With anti-aliasing off a draw's one pixel-centre depth meets the depths an anti-aliased
    // pass left at the sample positions, and a slope fails on some samples of every pixel:
    // the glow's bright meshes and the focus mask are drawn again over their own depth. A
    // draw that tests depth keeps the samples' own positions.
    r.multisample = rs[D3DRS_MULTISAMPLEANTIALIAS] != 0 || r.depthTest;
    return r;
}

}  // namespace

void GlBackend::ApplyTargetsAndRaster(GlContextState& cx, DeviceState& s, u32 dirty)
{
    Image& target = s.renderTarget->image();
    if (dirty & DIRTY_TARGETS)
        cx.targetFbo = Framebuffer(cx, &target, s.depthStencil ? &s.depthStencil->image() : nullptr);
    if (dirty & (DIRTY_TARGETS | DIRTY_VIEWPORT)) {
        const D3DVIEWPORT9& v = s.viewport;
        const GLint viewport[4] = {static_cast<GLint>(v.X), static_cast<GLint>(v.Y), static_cast<GLint>(v.Width),
                                   static_cast<GLint>(v.Height)};
        std::copy(viewport, viewport + 4, cx.wantedViewport);
        const RECT& r = s.scissor;
        const GLint scissor[4] = {r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top)};
        std::copy(scissor, scissor + 4, cx.wantedScissor);
        ++viewportGeneration_;
    }
    if (dirty & (DIRTY_RENDER_STATES | DIRTY_TARGETS))
        cx.wanted = DeriveRaster(s);
    if ((dirty & (DIRTY_TARGETS | DIRTY_VIEWPORT | DIRTY_RENDER_STATES)) || cx.disturbed) {
        BindDrawFbo(cx, cx.targetFbo);
        SetViewport(cx, cx.wantedViewport, s.viewport.MinZ, s.viewport.MaxZ);
        ApplyRaster(cx, cx.wanted);
        SetScissor(cx, cx.wanted.scissorTest, cx.wantedScissor);
        cx.disturbed = false;
    }
}

void GlBackend::ApplyTextures(GlContextState& cx, DeviceState& s, const GlProgram& program)
{
    const bool fixedFunction = &program == cx.fixedFunction;
    for (u32 mask = program.samplerMask; mask; mask &= mask - 1) {
        const u32 unit = static_cast<u32>(std::countr_zero(mask));
        Texture* texture = s.textures[unit];
        GLuint name = texture ? TextureForSampling(cx, texture->image()) : 0;
        if (!name && fixedFunction)
            name = white_;  // a texture the stage cannot sample reads white
        BindTexture(cx, unit, name);
        const u32 key = SamplerKey(s.samplerStates[unit]);
        if (cx.samplerKeys[unit] != key) {
            glBindSampler(unit, Sampler(s.samplerStates[unit]));
            cx.samplerKeys[unit] = key;
        }
    }
}

// A block with a spare middle needs only its head and tail written, but a window of its
// whole size. Such blocks of one layout overlap in runs: their heads follow each other
// inside the first one's spare middle, and so do their tails, the same distance further
// on, so that a run of n blocks takes the ring's room of one block and n heads rather
// than n blocks (a confetti flake's block writes 300 of its 4.4 KB). What a window holds
// beyond its own head and tail are other blocks' parameter values.
u8* GlBackend::RunSlot(GlContextState& cx, u32 spareFrom, u32 spareTo, u32 size, u32* offset)
{
    GlContextState::BlockRun& run = cx.blockRun;
    const u32 align = static_cast<u32>(uniformAlign_);
    if (run.next >= run.count || run.spareFrom != spareFrom || run.spareTo != spareTo || run.size != size) {
        const u32 stride = std::max(spareFrom, size - spareTo);
        run = {spareFrom, spareTo, size, 0, (stride + align - 1) / align * align, 0, 0};
        // Heads from the base up, tails from the base plus spareTo up: the heads end
        // before the first tail begins.
        run.count = spareTo >= spareFrom ? std::max(1u, (spareTo - spareFrom) / run.stride + 1) : 1;
        run.count = std::min(run.count, 64u);
        if (!cx.blocks.Reserve((run.count - 1) * run.stride + size, align, &run.base)) {
            run.count = 0;
            return nullptr;
        }
        cx.blocks.Done();
    }
    *offset = run.base + run.next++ * run.stride;
    return cx.blocks.Mapped(*offset);
}

void GlBackend::ApplyUniforms(GlContextState& cx, DeviceState& s, GlProgram& p)
{
    if (p.viewportSent != viewportGeneration_) {
        const D3DVIEWPORT9& v = s.viewport;
        glUniform4f(p.viewport, static_cast<f32>(v.X), static_cast<f32>(v.Y), static_cast<f32>(v.Width),
                    static_cast<f32>(v.Height));
        glUniform4f(p.fix, 1.0f / v.Width, 1.0f / v.Height, clipControl_ ? 1.0f : 2.0f, clipControl_ ? 0.0f : -1.0f);
        p.viewportSent = viewportGeneration_;
    }
    if (p.worldViewProj >= 0 && p.transformSent != transformGeneration_) {
        glUniformMatrix4fv(p.worldViewProj, 1, GL_FALSE, &worldViewProj_.m[0][0]);
        p.transformSent = transformGeneration_;
    }
    if (p.hasBlock && s.constants) {
        const ConstantBuffer& c = *s.constants;
        if (cx.blockSource != c.id() || cx.blockGeneration != c.generation()) {
            u32 offset = 0;
            const u32 size = std::max(p.blockSize, c.size());
            // The spare bytes are left as the ring holds them: zero, or parameter values of
            // earlier blocks (never vertices), which a program that weighs them by zero
            // turns into zero.
            const u32 spareTo = std::min(c.spareTo(), c.size());
            const u32 spareFrom = cx.blocks.persistent() ? std::min(c.spareFrom(), spareTo) : spareTo;
            u8* to = nullptr;
            if (spareFrom < spareTo) {
                to = RunSlot(cx, spareFrom, spareTo, size, &offset);
            } else {
                // The ring may move on to its next segment and fence this one: a run must
                // not go on writing there after the fence.
                cx.blockRun.count = 0;
                to = cx.blocks.Reserve(size, static_cast<u32>(uniformAlign_), &offset);
            }
            if (to) {
                std::memcpy(to, c.data(), spareFrom);
                std::memcpy(to + spareTo, c.data() + spareTo, c.size() - spareTo);
                std::memset(to + c.size(), 0, size - c.size());
                cx.blocks.Done();
                glBindBufferRange(GL_UNIFORM_BUFFER, 0, cx.blocks.buffer(), offset, size);
                cx.blockSource = c.id();
                cx.blockGeneration = c.generation();
            }
        }
    }
}

bool GlBackend::ApplyVertexInput(GlContextState& cx, DeviceState& s, const DrawCall& call, GLint* first)
{
    GLuint buffer;
    u32 offset, stride;
    *first = 0;
    if (call.upVertices) {
        stride = call.upStride;
        const u32 bytes = call.vertexCount * stride;
        u32 at = 0;
        u8* to = cx.ring.Reserve(bytes, stride, &at);
        if (!to)
            return false;
        std::memcpy(to, call.upVertices, bytes);
        cx.ring.Done();
        buffer = cx.ring.buffer();
        offset = 0;
        *first = static_cast<GLint>(at / stride);
    } else {
        buffer = BufferName(cx, s.stream->store(), GL_ARRAY_BUFFER);
        offset = s.streamOffset;
        stride = s.streamStride;
    }
    if (call.indexed)
        BufferName(cx, s.indices->store(), GL_ELEMENT_ARRAY_BUFFER);
    if (buffer == cx.attribBuffer && s.fvf == cx.attribFvf && stride == cx.attribStride && offset == cx.attribOffset)
        return true;
    VertexLayout l;
    DescribeFvf(s.fvf, &l);
    BindArrayBuffer(cx, buffer);
    auto at = [offset](u32 o) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset + o)); };
    u32 mask = 1u << POSITION;
    glVertexAttribPointer(POSITION, l.pretransformed ? 4 : 3, GL_FLOAT, GL_FALSE, stride, at(0));
    if (l.blend >= 0) {
        mask |= 1u << BLEND;
        glVertexAttribPointer(BLEND, std::min<u32>(l.blendCount, 4), GL_FLOAT, GL_FALSE, stride, at(l.blend));
    }
    if (l.normal >= 0) {
        mask |= 1u << NORMAL;
        glVertexAttribPointer(NORMAL, 3, GL_FLOAT, GL_FALSE, stride, at(l.normal));
    }
    // D3DCOLOR is B, G, R, A in memory.
    if (l.diffuse >= 0) {
        mask |= 1u << COLOUR;
        glVertexAttribPointer(COLOUR, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(l.diffuse));
    }
    if (l.specular >= 0) {
        mask |= 1u << SPECULAR;
        glVertexAttribPointer(SPECULAR, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(l.specular));
    }
    for (u32 i = 0; i < l.texCount; ++i) {
        mask |= 1u << (TEX0 + i);
        glVertexAttribPointer(TEX0 + i, 2, GL_FLOAT, GL_FALSE, stride, at(l.tex[i]));
    }
    for (u32 changed = mask ^ cx.attribMask; changed; changed &= changed - 1) {
        const u32 index = static_cast<u32>(std::countr_zero(changed));
        if (mask & (1u << index))
            glEnableVertexAttribArray(index);
        else
            glDisableVertexAttribArray(index);
    }
    cx.attribMask = mask;
    cx.attribBuffer = buffer;
    cx.attribFvf = s.fvf;
    cx.attribStride = stride;
    cx.attribOffset = offset;
    return true;
}

HRESULT GlBackend::Draw(DeviceState& s, const DrawCall& call)
{
    GlContextState& cx = Enter(&s);
    const u32 dirty = cx.dirty;
    cx.dirty = 0;
    ApplyTargetsAndRaster(cx, s, dirty);
    if (dirty & DIRTY_TRANSFORMS) {
        worldViewProj_ =
            Multiply(Multiply(s.transforms[D3DTS_WORLD], s.transforms[D3DTS_VIEW]), s.transforms[D3DTS_PROJECTION]);
        ++transformGeneration_;
    }
    GlProgram* program = nullptr;
    if (s.program) {
        program = static_cast<GlProgram*>(s.program->gpu);
    } else {
        if ((dirty & (DIRTY_STAGES | DIRTY_SAMPLERS | DIRTY_VERTEX_INPUT | DIRTY_PROGRAM)) || !cx.fixedFunction) {
            VertexLayout layout;
            DescribeFvf(s.fvf, &layout);
            cx.fixedFunction = FixedFunction(MakeFixedFunctionKey(s, layout.pretransformed));
        }
        program = cx.fixedFunction;
    }
    GLint first = 0;
    if (!cx.targetFbo || !program || !ApplyVertexInput(cx, s, call, &first)) {
        Leave(cx);
        return D3DERR_INVALIDCALL;
    }
    UseProgram(cx, program->name);
    ApplyTextures(cx, s, *program);
    ApplyUniforms(cx, s, *program);
    Written(s.renderTarget->image());
    lastClear_.valid = false;
    const GLenum mode = Primitive(call.type);
    if (call.indexed) {
        const u32 size = s.indices->store().format == D3DFMT_INDEX32 ? 4 : 2;
        glDrawElementsBaseVertex(mode, call.vertexCount, size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(static_cast<uintptr_t>(call.startIndex) * size),
                                 call.baseVertex);
    } else {
        glDrawArrays(mode, first, call.vertexCount);
    }
    Leave(cx);
    return S_OK;
}

}  // namespace plat
