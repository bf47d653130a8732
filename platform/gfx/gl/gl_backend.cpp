#include "platform/gfx/gl/gl_backend.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gfx/fvf.h"
#include "platform/gfx/pixel_format.h"

namespace plat {

namespace {

constexpr u32 RING_SIZE = 16u << 20;
constexpr u32 SCRATCH_UNIT = 31;  // for uploads, away from the units draws use
enum Attribute : u32 {
    POSITION,
    BLEND,
    NORMAL,
    COLOUR,
    SPECULAR,
    TEX0
};

GlImage* Gl(const Image& image) { return static_cast<GlImage*>(image.gpu); }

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

bool LinearFilter(u32 filter) { return filter != D3DTEXF_NONE && filter != D3DTEXF_POINT; }

GLint AddressMode(u32 mode)
{
    switch (mode) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_MIRRORONCE:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

u32 SamplerKey(const u32* s)
{
    return (LinearFilter(s[D3DSAMP_MINFILTER]) ? 1u : 0u) | (LinearFilter(s[D3DSAMP_MAGFILTER]) ? 2u : 0u) |
           (s[D3DSAMP_ADDRESSU] & 7) << 2 | (s[D3DSAMP_ADDRESSV] & 7) << 5 | 1u << 8;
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

GlRaster DeriveRaster(const DeviceState& s, bool opaqueTarget)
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
    // A target without alpha keeps alpha at 1, so copies out of it read opaque.
    r.colourMask = rs[D3DRS_COLORWRITEENABLE] & (opaqueTarget ? 0x7u : 0xFu);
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
    clipControl_ = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    GlContextState& cx = Enter();
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &uniformAlign_);
    const u32 white = 0xFFFFFFFFu;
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
    if (deadPending_[slot].load(std::memory_order_acquire))
        Purge(cx, slot);
    return cx;
}

void GlBackend::Leave(GlContextState& cx)
{
    const GlContexts::Slot slot = &cx == &states_[0] ? GlContexts::MAIN : GlContexts::WORKER;
    if (slot == GlContexts::MAIN && !inScene_)
        glFlush();
    contexts_->Leave(slot);
}

// Each context is set up by the first call made with it current.
void GlBackend::InitContext(GlContextState& cx)
{
    glGenVertexArrays(1, &cx.vao);
    glBindVertexArray(cx.vao);
    cx.ring.Init(RING_SIZE);
    glVertexAttrib4f(COLOUR, 1.0f, 1.0f, 1.0f, 1.0f);  // a vertex without colour is white
    if (clipControl_)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    std::lock_guard<std::mutex> lock(deadMutex_);  // from now on it hears of dead objects
    cx.ready = true;
}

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
        const u64 colour = (it->first >> 32) / 2, depth = it->first & 0xFFFFFFFFu;
        if (forgetAll || std::find(images.begin(), images.end(), colour) != images.end() ||
            (depth && std::find(images.begin(), images.end(), depth) != images.end())) {
            if (cx.drawFbo == it->second)
                cx.drawFbo = ~0u;
            if (cx.readFbo == it->second)
                cx.readFbo = ~0u;
            if (cx.targetFbo == it->second)
                cx.dirty |= DIRTY_TARGETS;
            glDeleteFramebuffers(1, &it->second);
            it = cx.framebuffers.erase(it);
        } else {
            ++it;
        }
    }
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

// ---- Objects ----

// One level of RGBA8; formats without alpha read it as 1.
GLuint GlBackend::NewTexture(GlContextState& cx, const Image& image)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    BindTexture(cx, SCRATCH_UNIT, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (!HasAlpha(image.format))
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    return texture;
}

HRESULT GlBackend::MakeStorage(GlContextState& cx, Image& image)
{
    auto* g = Gl(image) ? Gl(image) : new GlImage;
    image.gpu = g;
    while (glGetError() != GL_NO_ERROR) {
    }
    if (image.isDepth() || image.multiSample) {
        const GLenum format = image.format == D3DFMT_D16 ? GL_DEPTH_COMPONENT16
                              : image.isDepth()          ? GL_DEPTH24_STENCIL8
                                                         : GL_RGBA8;
        glGenRenderbuffers(1, &g->renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, g->renderbuffer);
        if (image.multiSample)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, image.multiSample, format, image.width, image.height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, format, image.width, image.height);
    } else {
        g->texture = NewTexture(cx, image);
    }
    // Too large an image is a failed creation, not a later GL error.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &g->texture);
        glDeleteRenderbuffers(1, &g->renderbuffer);
        cx.textures[SCRATCH_UNIT] = ~0u;
        delete g;
        image.gpu = nullptr;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    if (!image.isDepth() && image.pool == D3DPOOL_DEFAULT) {
        const GLuint fbo = Framebuffer(cx, &image, nullptr);
        if (!fbo)
            return D3DERR_OUTOFVIDEOMEMORY;  // released with the image
        FillRect(cx, fbo, image.bounds(), 0xF, HasAlpha(image.format) ? 0u : 0xFF000000u);
    }
    return S_OK;
}

HRESULT GlBackend::CreateImage(Image& image)
{
    if (image.pool != D3DPOOL_DEFAULT)
        return S_OK;  // memory images reach the GPU at first use
    GlContextState& cx = Enter();
    const HRESULT hr = MakeStorage(cx, image);
    Leave(cx);
    return hr;
}

void GlBackend::ReleaseImage(Image& image) noexcept
{
    GlImage* g = Gl(image);
    if (!g)
        return;
    Bury({{GL_TEXTURE, g->texture}, {GL_TEXTURE, g->resolved}, {GL_RENDERBUFFER, g->renderbuffer}}, image.id);
    delete g;
    image.gpu = nullptr;
}

void GlBackend::ReleaseBuffer(BufferStore& buffer) noexcept
{
    auto* g = static_cast<GlBuffer*>(buffer.gpu);
    if (!g)
        return;
    Bury({{GL_BUFFER, g->name}}, 0);
    delete g;
    buffer.gpu = nullptr;
}

HRESULT GlBackend::CreateProgram(Program& program, std::string* log)
{
    GlContextState& cx = Enter();
    auto gp = std::make_unique<GlProgram>();
    const bool ok = BuildEffectProgram(program.desc(), gp.get(), log);
    cx.program = ok ? gp->name : ~0u;  // building leaves the program in use
    if (ok)
        program.gpu = gp.release();
    Leave(cx);
    return ok ? S_OK : D3DXERR_INVALIDDATA;
}

void GlBackend::ReleaseProgram(Program& program) noexcept
{
    auto* g = static_cast<GlProgram*>(program.gpu);
    if (!g)
        return;
    Bury({{GL_PROGRAM, g->name}}, 0);
    delete g;
    program.gpu = nullptr;
}

void GlBackend::WriteTexture(GlContextState& cx, GLuint texture, const Image& source, const RECT& r, POINT at)
{
    const u32 w = r.right - r.left, h = r.bottom - r.top;
    const u32 bpp = BytesPerPixel(source.format);
    BindTexture(cx, SCRATCH_UNIT, texture);
    const u8* first = source.pixels.data() + static_cast<size_t>(r.top) * source.pitch + r.left * bpp;
    if (bpp == 4 && w * 4 == source.pitch) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, at.x, at.y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, first);
        return;
    }
    std::vector<u8> rows(static_cast<size_t>(w) * h * 4);
    for (u32 y = 0; y < h; ++y)
        RowToBgra8(source.format, first + static_cast<size_t>(y) * source.pitch, &rows[static_cast<size_t>(y) * w * 4],
                   w);
    glTexSubImage2D(GL_TEXTURE_2D, 0, at.x, at.y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
}

void GlBackend::UploadManaged(GlContextState& cx, Image& image)
{
    GlImage* g = Gl(image);
    if (!g && FAILED(MakeStorage(cx, image)))
        return;
    g = Gl(image);
    image.dirty = false;
    WriteTexture(cx, g->texture, image, image.bounds(), {0, 0});
    g->current = true;
}

GLuint GlBackend::TextureForSampling(GlContextState& cx, Image& image)
{
    if (image.kind != ImageKind::TextureLevel || image.pool == D3DPOOL_SYSTEMMEM)
        return 0;
    if (image.pool == D3DPOOL_MANAGED &&
        (!Gl(image) || !Gl(image)->current || image.dirty.load(std::memory_order_relaxed)))
        UploadManaged(cx, image);
    return Gl(image) ? Gl(image)->texture : 0;
}

GLuint GlBackend::Framebuffer(GlContextState& cx, Image* colour, Image* depth, bool resolved)
{
    // A depth surface whose sampling differs from the target's cannot join it: the
    // target is drawn without depth then, as with the depth test off.
    if (depth && (!Gl(*depth) || depth->multiSample != (resolved ? 0 : colour->multiSample)))
        depth = nullptr;
    const u64 key = ((colour->id * 2 + (resolved ? 1 : 0)) << 32) | (depth ? depth->id : 0);
    if (auto it = cx.framebuffers.find(key); it != cx.framebuffers.end())
        return it->second;
    GlImage* g = Gl(*colour);
    if (!g)
        return 0;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    BindDrawFbo(cx, fbo);
    if (resolved)
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->resolved, 0);
    else if (g->texture)
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->texture, 0);
    else
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g->renderbuffer);
    if (depth) {
        const GLenum point = depth->format == D3DFMT_D16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT;
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, point, GL_RENDERBUFFER, Gl(*depth)->renderbuffer);
    }
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &fbo);
        cx.drawFbo = ~0u;
        return 0;
    }
    cx.framebuffers.emplace(key, fbo);
    return fbo;
}

GLuint GlBackend::ResolvedFramebuffer(GlContextState& cx, Image& image)
{
    GlImage* g = Gl(image);
    if (!g)
        return 0;
    if (!g->resolved)
        g->resolved = NewTexture(cx, image);
    return Framebuffer(cx, &image, nullptr, true);
}

// Copies outside the draw state: every channel, no scissor, whatever the draws left set.
void GlBackend::Blit(GlContextState& cx, GLuint source, const RECT& a, GLuint dest, const RECT& b, GLenum filter)
{
    BindReadFbo(cx, source);
    BindDrawFbo(cx, dest);
    SetScissor(cx, false, nullptr);
    GlRaster raster = cx.raster;
    raster.colourMask = 0xF;
    ApplyRaster(cx, raster);
    glBlitFramebuffer(a.left, a.top, a.right, a.bottom, b.left, b.top, b.right, b.bottom, GL_COLOR_BUFFER_BIT, filter);
    cx.disturbed = true;
}

GLuint GlBackend::ReadableFramebuffer(GlContextState& cx, Image& image)
{
    const GLuint fbo = Framebuffer(cx, &image, nullptr);
    if (!fbo || !image.multiSample)
        return fbo;
    const GLuint single = ResolvedFramebuffer(cx, image);
    if (!single)
        return 0;
    const RECT whole = image.bounds();
    Blit(cx, fbo, whole, single, whole, GL_NEAREST);
    return single;
}

GLuint GlBackend::BufferName(GlContextState& cx, BufferStore& buffer, GLenum target)
{
    auto* g = static_cast<GlBuffer*>(buffer.gpu);
    if (!g) {
        g = new GlBuffer;
        glGenBuffers(1, &g->name);
        buffer.gpu = g;
        buffer.dirty = true;
    }
    const bool upload = buffer.dirty.load(std::memory_order_relaxed) && buffer.dirty.exchange(false);
    if (target == GL_ARRAY_BUFFER) {
        if (upload)
            BindArrayBuffer(cx, g->name);
    } else if (cx.elementBuffer != g->name) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->name);
        cx.elementBuffer = g->name;
    }
    // A whole new store: no wait for draws still reading the old one.
    if (upload)
        glBufferData(target, buffer.size, buffer.bytes.data(), GL_STATIC_DRAW);
    return g->name;
}

GLuint GlBackend::Sampler(const u32* states)
{
    const u32 key = SamplerKey(states);
    auto [it, made] = samplers_.try_emplace(key, 0);
    if (made) {
        glGenSamplers(1, &it->second);
        const GLuint s = it->second;
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, (key & 1) ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, (key & 2) ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, AddressMode((key >> 2) & 7));
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, AddressMode((key >> 5) & 7));
    }
    return it->second;
}

GlProgram* GlBackend::FixedFunction(const FixedFunctionKey& key)
{
    auto it = fixedFunction_.find(key);
    if (it != fixedFunction_.end())
        return it->second.get();
    auto program = std::make_unique<GlProgram>();
    if (!BuildFixedFunctionProgram(key, program.get(), nullptr))
        return nullptr;
    active_->program = program->name;  // building leaves it in use
    return fixedFunction_.emplace(key, std::move(program)).first->second.get();
}

// ---- Draws ----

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
        cx.wanted = DeriveRaster(s, !HasAlpha(target.format));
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
            name = white_;  // a stage without a texture reads white
        BindTexture(cx, unit, name);
        const u32 key = SamplerKey(s.samplerStates[unit]);
        if (cx.samplerKeys[unit] != key) {
            glBindSampler(unit, Sampler(s.samplerStates[unit]));
            cx.samplerKeys[unit] = key;
        }
    }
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
            if (u8* to = cx.ring.Reserve(size, static_cast<u32>(uniformAlign_), &offset)) {
                std::memcpy(to, c.data(), c.size());
                std::memset(to + c.size(), 0, size - c.size());
                cx.ring.Done();
                glBindBufferRange(GL_UNIFORM_BUFFER, 0, cx.ring.buffer(), offset, size);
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
    VertexLayout layout;
    DescribeFvf(s.fvf, &layout);
    GlProgram* program = nullptr;
    if (s.program) {
        program = static_cast<GlProgram*>(s.program->gpu);
    } else {
        if ((dirty & (DIRTY_STAGES | DIRTY_VERTEX_INPUT | DIRTY_PROGRAM)) || !cx.fixedFunction)
            cx.fixedFunction = FixedFunction(MakeFixedFunctionKey(s, layout.pretransformed));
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

// ---- Clears and copies ----

void GlBackend::FillRect(GlContextState& cx, GLuint fbo, const RECT& r, u32 mask, D3DCOLOR colour)
{
    BindDrawFbo(cx, fbo);
    GlRaster raster = cx.raster;
    raster.colourMask = mask;
    ApplyRaster(cx, raster);
    const GLint box[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    SetScissor(cx, true, box);
    glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                 (colour >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    cx.disturbed = true;
}

HRESULT GlBackend::Clear(DeviceState& s, const std::vector<RECT>& rects, u32 flags, D3DCOLOR color, f32 z, u32 stencil)
{
    GlContextState& cx = Enter(&s);
    const u32 dirty = cx.dirty & (DIRTY_TARGETS | DIRTY_VIEWPORT | DIRTY_RENDER_STATES);
    cx.dirty &= ~dirty;
    ApplyTargetsAndRaster(cx, s, dirty);
    if (!cx.targetFbo) {
        Leave(cx);
        return D3DERR_INVALIDCALL;
    }
    BindDrawFbo(cx, cx.targetFbo);
    GlRaster raster = cx.raster;
    raster.colourMask = 0xF;
    raster.depthMask = true;
    ApplyRaster(cx, raster);
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) {
        bits |= GL_COLOR_BUFFER_BIT;
        const bool opaque = !HasAlpha(s.renderTarget->image().format);
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                     opaque ? 1.0f : (color >> 24) / 255.0f);
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        bits |= GL_DEPTH_BUFFER_BIT;
        glClearDepth(z);
    }
    if (flags & D3DCLEAR_STENCIL) {
        bits |= GL_STENCIL_BUFFER_BIT;
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
    }
    for (const RECT& r : rects) {
        const GLint box[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
        SetScissor(cx, true, box);
        glClear(bits);
    }
    cx.disturbed = true;
    Leave(cx);
    return S_OK;
}

HRESULT GlBackend::StretchRect(Image& from, const RECT& a, Image& to, const RECT& b, u32 filter)
{
    GlContextState& cx = Enter();
    GLuint source = ReadableFramebuffer(cx, from);
    const GLuint dest = Framebuffer(cx, &to, nullptr);
    if (!source || !dest) {
        Leave(cx);
        return D3DERR_INVALIDCALL;
    }
    RECT read = a;
    const GLenum glFilter = filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    // The GL copies into a multisampled target only without scaling: a scaled copy goes
    // through the target's single-sample image first.
    if (to.multiSample && (a.right - a.left != b.right - b.left || a.bottom - a.top != b.bottom - b.top)) {
        const GLuint single = ResolvedFramebuffer(cx, to);
        if (!single) {
            Leave(cx);
            return D3DERR_INVALIDCALL;
        }
        Blit(cx, source, read, single, b, glFilter);
        source = single;
        read = b;
    }
    Blit(cx, source, read, dest, b, glFilter);
    if (!HasAlpha(to.format) && HasAlpha(from.format))
        FillRect(cx, dest, b, 0x8, 0xFF000000u);  // keep the target's alpha at 1
    Leave(cx);
    return S_OK;
}

HRESULT GlBackend::ReadRenderTarget(Image& from, Image& to)
{
    GlContextState& cx = Enter();
    const GLuint source = ReadableFramebuffer(cx, from);
    if (!source) {
        Leave(cx);
        return D3DERR_INVALIDCALL;
    }
    BindReadFbo(cx, source);
    if (BytesPerPixel(to.format) == 4 && to.pitch == to.width * 4) {
        glReadPixels(0, 0, to.width, to.height, GL_BGRA, GL_UNSIGNED_BYTE, to.pixels.data());
    } else {
        std::vector<u8> rows(static_cast<size_t>(to.width) * to.height * 4);
        glReadPixels(0, 0, to.width, to.height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
        for (u32 y = 0; y < to.height; ++y)
            RowFromBgra8(to.format, &rows[static_cast<size_t>(y) * to.width * 4],
                         to.pixels.data() + static_cast<size_t>(y) * to.pitch, to.width);
    }
    Leave(cx);
    return S_OK;
}

HRESULT GlBackend::UpdateImage(Image& from, const RECT& a, Image& to, POINT at)
{
    GlContextState& cx = Enter();
    GlImage* g = Gl(to);
    if (!g || !g->texture) {
        Leave(cx);
        return D3DERR_INVALIDCALL;
    }
    WriteTexture(cx, g->texture, from, a, at);
    Leave(cx);
    return S_OK;
}

HRESULT GlBackend::ColorFill(Image& to, const RECT& r, D3DCOLOR color)
{
    GlContextState& cx = Enter();
    const GLuint fbo = Framebuffer(cx, &to, nullptr);
    if (fbo)
        FillRect(cx, fbo, r, 0xF, HasAlpha(to.format) ? color : color | 0xFF000000u);
    Leave(cx);
    return fbo ? S_OK : D3DERR_INVALIDCALL;
}

HRESULT GlBackend::Present(DeviceState&, Image& backBuffer)
{
    GlContextState& cx = Enter();
    if (!contexts_->hasWindow()) {
        Leave(cx);
        return S_OK;
    }
    const GLuint source = ReadableFramebuffer(cx, backBuffer);
    int width = 0, height = 0;
    contexts_->DrawableSize(&width, &height);
    if (!source || width <= 0 || height <= 0) {
        Leave(cx);
        return source ? S_OK : D3DERR_INVALIDCALL;
    }
    // Scaled into the window with the aspect kept; the window's rows run bottom up.
    const i64 w = backBuffer.width, h = backBuffer.height;
    i64 outW = width, outH = height;
    if (outW * h > outH * w)
        outW = outH * w / h;
    else
        outH = outW * h / w;
    const GLint x0 = static_cast<GLint>((width - outW) / 2), y0 = static_cast<GLint>((height - outH) / 2);
    BindReadFbo(cx, source);
    BindDrawFbo(cx, 0);
    SetScissor(cx, false, nullptr);
    GlRaster raster = cx.raster;
    raster.colourMask = 0xF;
    ApplyRaster(cx, raster);
    if (outW != width || outH != height) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBlitFramebuffer(0, 0, static_cast<GLint>(w), static_cast<GLint>(h), x0, static_cast<GLint>(y0 + outH),
                      static_cast<GLint>(x0 + outW), y0, GL_COLOR_BUFFER_BIT,
                      outW == w && outH == h ? GL_NEAREST : GL_LINEAR);
    contexts_->Swap();
    cx.disturbed = true;
    Leave(cx);
    return S_OK;
}

void GlBackend::EndScene()
{
    inScene_ = false;
    Leave(Enter());
}

}  // namespace plat
