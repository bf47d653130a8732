// The GL backend: its contexts and the GL state it caches.
#include "platform/gfx/gl/gl_backend.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gfx/fvf.h"
#include "platform/gfx/gl/gl_backend_internal.h"
#include "platform/gfx/pixel_format.h"

namespace plat {

namespace {

// These are the per-context ring sizes, 16 MiB for vertices and 4 MiB for parameter blocks, passed
// to the rings in InitContext.
constexpr u32 RING_SIZE = 16u << 20;
constexpr u32 BLOCK_RING_SIZE = 4u << 20;

void Enable(GLenum cap, bool on)
{
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

}  // namespace

// ---- Contexts ----

GlBackend::GlBackend(std::unique_ptr<GlContexts> contexts) : contexts_(std::move(contexts))
{
    contexts_->Enter();
    // This is worked out before the first Enter because InitContext reads clipControl_.
    clipControl_ = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    GlContextState& cx = Enter();
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &uniformAlign_);
    const u32 white = 0xFFFFFFFFu;
    // white_ is a 1x1 opaque white texture. Setting its maximum level to 0 makes it complete
    // without mipmaps.
    glGenTextures(1, &white_);
    BindTexture(cx, SCRATCH_UNIT, white_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    Leave(cx);
}

GlBackend::~GlBackend()
{
    contexts_.reset();  // the GL objects go with the contexts
}

GlContextState& GlBackend::Enter(DeviceState* state)
{
    // Each thread's context has its own state record, set up lazily on first use. A device state's
    // dirty bits are copied into both records and then cleared, so each context later applies the
    // change on its own.
    const GlContexts::Slot slot = contexts_->Enter();
    GlContextState& cx = states_[slot];
    if (!cx.ready)
        InitContext(cx);
    active_ = &cx;
    if (state) {
        for (GlContextState& c : states_)
            c.dirty |= state->dirty;
        state->dirty = 0;
    }
    // Objects buried on any thread are purged here before the cache is used again.
    if (deadPending_[slot].load(std::memory_order_acquire))
        Purge(cx, slot);
    return cx;
}

void GlBackend::Leave(GlContextState& cx)
{
    // The record's address tells the slot: states_[0] is the main context.
    const GlContexts::Slot slot = &cx == &states_[0] ? GlContexts::MAIN : GlContexts::WORKER;
    // The main context flushes outside a scene when no frame of its own is open, or when the
    // worker has drawn since the last present.
    if (slot == GlContexts::MAIN && !inScene_ && (!mainFrameOpen_ || workerDrew_.load(std::memory_order_relaxed)))
        glFlush();
    if (slot == GlContexts::WORKER)
        workerDrew_.store(true, std::memory_order_relaxed);
    contexts_->Leave(slot);
}

// Each context is set up by the first call made with it current.
void GlBackend::InitContext(GlContextState& cx)
{
    glGenVertexArrays(1, &cx.vao);
    glBindVertexArray(cx.vao);
    cx.ring.Init(RING_SIZE);
    cx.blocks.Init(BLOCK_RING_SIZE, true);
    glVertexAttrib4f(COLOUR, 1.0f, 1.0f, 1.0f, 1.0f);  // a vertex without colour is white
    if (clipControl_)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    // ready is set under the same lock that Bury takes. Bury therefore either skips this context
    // or also queues the name for its cache.
    std::lock_guard<std::mutex> lock(deadMutex_);  // from now on it hears of dead objects
    cx.ready = true;
}

// Zero names are skipped. Each real name goes once into dead_ for deletion, and into the purge
// list of every context already set up.
void GlBackend::Bury(std::initializer_list<std::pair<GLenum, GLuint>> names, u64 imageId)
{
    std::lock_guard<std::mutex> lock(deadMutex_);
    for (const auto& n : names) {
        if (!n.second)
            continue;
        dead_.push_back(n);
    }
    // A context not yet set up has nothing of them in its cache; one long unused (the
    // loading screen's, after loading) forgets its whole cache rather than pile names up.
    for (int i = 0; i < 2; ++i) {
        GlContextState& cx = states_[i];
        if (!cx.ready)
            continue;
        for (const auto& n : names)
            if (n.second)
                cx.purge.push_back(n);
        if (imageId)
            cx.deadImages.push_back(imageId);
        // Once more than 4096 names are pending, the per-name lists are dropped and forgetAll
        // makes the next Purge reset the whole cache.
        if (cx.purge.size() > 4096) {
            cx.purge.clear();
            cx.deadImages.clear();
            cx.forgetAll = true;
        }
        deadPending_[i] = true;
    }
}

// Everything the cache says about objects, as if the context were new.
void GlBackend::ForgetCache(GlContextState& cx)
{
    // ~0u is used as "unknown", so the next bind of any name is sent to the GL.
    for (GLuint& t : cx.textures)
        t = ~0u;
    cx.arrayBuffer = cx.elementBuffer = cx.attribBuffer = ~0u;
    cx.program = ~0u;
    cx.blockSource = 0;
}

void GlBackend::Purge(GlContextState& cx, int slot)
{
    std::vector<std::pair<GLenum, GLuint>> dead, purge;
    std::vector<u64> images;
    bool forgetAll = false;
    {
        // The lists are taken under the lock and worked through after it is released. Only the
        // first context to run Purge gets a non-empty dead_, so each name is deleted once.
        std::lock_guard<std::mutex> lock(deadMutex_);
        dead.swap(dead_);
        purge.swap(cx.purge);
        images.swap(cx.deadImages);
        std::swap(forgetAll, cx.forgetAll);
        deadPending_[slot] = false;
    }
    if (forgetAll)
        ForgetCache(cx);
    // Forget the names in this context's cache before the GL may hand them out again.
    for (const auto& [kind, name] : purge) {
        if (kind == GL_TEXTURE)
            for (GLuint& t : cx.textures)
                if (t == name)
                    t = ~0u;
        if (kind == GL_BUFFER) {
            if (cx.arrayBuffer == name)
                cx.arrayBuffer = ~0u;
            if (cx.elementBuffer == name)
                cx.elementBuffer = ~0u;
            if (cx.attribBuffer == name)
                cx.attribBuffer = ~0u;
        }
        if (kind == GL_PROGRAM && cx.program == name)
            cx.program = ~0u;
    }
    for (auto it = cx.framebuffers.begin(); it != cx.framebuffers.end();) {
        // A key whose upper half is 14 yields colour image id 7; the lower half is the depth image
        // id, and 0 means none.
        const u64 colour = (it->first >> 32) / 2, depth = it->first & 0xFFFFFFFFu;
        if (forgetAll || std::find(images.begin(), images.end(), colour) != images.end() ||
            (depth && std::find(images.begin(), images.end(), depth) != images.end())) {
            if (cx.drawFbo == it->second)
                cx.drawFbo = ~0u;
            if (cx.readFbo == it->second)
                cx.readFbo = ~0u;
            // If the framebuffer the draw state targets is deleted, DIRTY_TARGETS makes the next
            // draw or clear build it again.
            if (cx.targetFbo == it->second)
                cx.dirty |= DIRTY_TARGETS;
            glDeleteFramebuffers(1, &it->second);
            it = cx.framebuffers.erase(it);
        } else {
            ++it;
        }
    }
    // Deletion comes after this context's cache has forgotten the names, so a name the GL reissues
    // is never mistaken for a cached binding.
    for (const auto& [kind, name] : dead) {
        if (kind == GL_TEXTURE)
            glDeleteTextures(1, &name);
        else if (kind == GL_RENDERBUFFER)
            glDeleteRenderbuffers(1, &name);
        else if (kind == GL_BUFFER)
            glDeleteBuffers(1, &name);
        else if (kind == GL_PROGRAM)
            glDeleteProgram(name);
    }
}

// ---- GL state through the cache ----

void GlBackend::BindDrawFbo(GlContextState& cx, GLuint fbo)
{
    // Every cache helper below compares against what the context last sent and calls the GL only
    // on a difference.
    if (cx.drawFbo != fbo) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        cx.drawFbo = fbo;
    }
}

void GlBackend::BindReadFbo(GlContextState& cx, GLuint fbo)
{
    if (cx.readFbo != fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        cx.readFbo = fbo;
    }
}

void GlBackend::ApplyRaster(GlContextState& cx, const GlRaster& r)
{
    GlRaster& c = cx.raster;
    if (c.blend != r.blend)
        Enable(GL_BLEND, c.blend = r.blend);
    if (c.src != r.src || c.dst != r.dst || c.srcAlpha != r.srcAlpha || c.dstAlpha != r.dstAlpha) {
        glBlendFuncSeparate(r.src, r.dst, r.srcAlpha, r.dstAlpha);
        c.src = r.src, c.dst = r.dst, c.srcAlpha = r.srcAlpha, c.dstAlpha = r.dstAlpha;
    }
    if (c.op != r.op || c.opAlpha != r.opAlpha) {
        glBlendEquationSeparate(r.op, r.opAlpha);
        c.op = r.op, c.opAlpha = r.opAlpha;
    }
    if (c.colourMask != r.colourMask) {
        // The mask bits are red, green, blue and alpha from bit 0 upward; 0xF writes all four.
        glColorMask(r.colourMask & 1, (r.colourMask >> 1) & 1, (r.colourMask >> 2) & 1, (r.colourMask >> 3) & 1);
        c.colourMask = r.colourMask;
    }
    if (c.depthTest != r.depthTest)
        Enable(GL_DEPTH_TEST, c.depthTest = r.depthTest);
    if (c.depthFunc != r.depthFunc)
        glDepthFunc(c.depthFunc = r.depthFunc);
    if (c.depthMask != r.depthMask)
        glDepthMask(c.depthMask = r.depthMask);
    if (c.cull != r.cull)
        Enable(GL_CULL_FACE, c.cull = r.cull);
    if (c.cullFace != r.cullFace)
        glCullFace(c.cullFace = r.cullFace);
    if (c.polygonMode != r.polygonMode)
        glPolygonMode(GL_FRONT_AND_BACK, c.polygonMode = r.polygonMode);
    if (c.multisample != r.multisample)
        Enable(GL_MULTISAMPLE, c.multisample = r.multisample);
}

void GlBackend::SetScissor(GlContextState& cx, bool enable, const GLint* box)
{
    if (cx.raster.scissorTest != enable)
        Enable(GL_SCISSOR_TEST, cx.raster.scissorTest = enable);
    // A disabled scissor leaves the cached box alone, and box may then be null, as Present passes.
    if (enable && !std::equal(box, box + 4, cx.scissor)) {
        glScissor(box[0], box[1], box[2], box[3]);
        std::copy(box, box + 4, cx.scissor);
    }
}

void GlBackend::SetViewport(GlContextState& cx, const GLint* box, f32 minZ, f32 maxZ)
{
    if (!std::equal(box, box + 4, cx.viewport)) {
        glViewport(box[0], box[1], box[2], box[3]);
        std::copy(box, box + 4, cx.viewport);
    }
    if (cx.depthRange[0] != minZ || cx.depthRange[1] != maxZ) {
        glDepthRange(minZ, maxZ);
        cx.depthRange[0] = minZ, cx.depthRange[1] = maxZ;
    }
}

void GlBackend::UseProgram(GlContextState& cx, GLuint program)
{
    if (cx.program != program) {
        glUseProgram(program);
        cx.program = program;
    }
}

void GlBackend::BindTexture(GlContextState& cx, u32 unit, GLuint texture)
{
    if (cx.textures[unit] == texture)
        return;
    // The active unit is switched only when the texture binding must actually change, and it stays
    // on the last unit bound.
    if (cx.activeUnit != unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        cx.activeUnit = unit;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    cx.textures[unit] = texture;
}

void GlBackend::BindArrayBuffer(GlContextState& cx, GLuint buffer)
{
    if (cx.arrayBuffer != buffer) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        cx.arrayBuffer = buffer;
    }
}

}  // namespace plat
