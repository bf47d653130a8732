// The GL backend's textures, buffers, framebuffers, samplers and programs.
#include "platform/gfx/gl/gl_backend.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gfx/fvf.h"
#include "platform/gfx/gl/gl_backend_internal.h"
#include "platform/gfx/pixel_format.h"

namespace plat {

namespace {

// Maps a sampler's address mode, as packed 3 bits in a sampler key, to a GL wrap mode; mirror-once
// clamps to the edge, and wrap or any unknown value repeats.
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

}  // namespace

// One level of 8-bit colour, with alpha only for the formats that have it.
GLuint GlBackend::NewTexture(GlContextState& cx, const Image& image)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Binding on the scratch unit leaves the units that draws sample from untouched.
    BindTexture(cx, SCRATCH_UNIT, texture);
    // With the top level at 0, the one level given is a complete texture without mipmaps, which
    // suits samplers that only use nearest or linear filtering.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, ColourStorage(image), image.width, image.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    return texture;
}

// Reuses a record made earlier, such as the empty one CreateImage gives a managed texture level,
// and otherwise makes one.
HRESULT GlBackend::MakeStorage(GlContextState& cx, Image& image)
{
    auto* g = Gl(image) ? Gl(image) : new GlImage;
    image.gpu = g;
    // Empties the GL error queue so that the check below sees only the errors of the allocation
    // that follows.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Depth surfaces and multisampled colour get renderbuffers: D16 gets 16-bit depth, any other
    // depth format gets 24-bit depth with 8-bit stencil, and multisampled colour gets the colour
    // storage.
    if (image.isDepth() || image.multiSample) {
        const GLenum format = image.format == D3DFMT_D16 ? GL_DEPTH_COMPONENT16
                              : image.isDepth()          ? GL_DEPTH24_STENCIL8
                                                         : ColourStorage(image);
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
        // The deleted texture was bound on the scratch unit, so the cached binding is marked
        // unknown to make the next bind there reach the GL.
        cx.textures[SCRATCH_UNIT] = ~0u;
        delete g;
        image.gpu = nullptr;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    if (!image.isDepth() && image.pool == D3DPOOL_DEFAULT) {
        const GLuint fbo = Framebuffer(cx, &image, nullptr);
        if (!fbo)
            return D3DERR_OUTOFVIDEOMEMORY;  // released with the image
        // Fills every channel: formats with alpha start as 0, formats without it start as opaque
        // black.
        FillRect(cx, fbo, image.bounds(), 0xF, HasAlpha(image.format) ? 0u : 0xFF000000u);
    }
    return S_OK;
}

HRESULT GlBackend::CreateImage(Image& image)
{
    // System-memory images and non-texture managed images get no record; those are created on
    // first use.
    if (image.pool != D3DPOOL_DEFAULT) {
        // Memory images reach the GPU at first use. A texture's record is made now, without
        // GL work, so that its first draw allocates nothing.
        if (image.pool == D3DPOOL_MANAGED && image.kind == ImageKind::TextureLevel) {
            image.gpu = new (std::nothrow) GlImage;
            if (!image.gpu)
                return E_OUTOFMEMORY;
        }
        return S_OK;
    }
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
    // The names are handed to Bury along with the image's id rather than deleted here; the record
    // is then freed and detached, so a second release returns early.
    if (g->texture || g->resolved || g->renderbuffer)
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
    // On failure the cached program becomes ~0u, so that the next UseProgram always binds whatever
    // it is given.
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
    lastClear_.valid = false;
    BindTexture(cx, SCRATCH_UNIT, texture);
    const u8* first = source.pixels.data() + static_cast<size_t>(r.top) * source.pitch + r.left * bpp;
    // Takes the direct path only for 4-byte pixels whose rows are packed end to end. For example,
    // a 64-pixel-wide rectangle of a 256-byte-pitch 32-bit image qualifies, while a narrower
    // rectangle or a 16-bit format is converted row by row into a packed BGRA buffer.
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
    // If creating storage fails, the image stays dirty and not current, so the next sampling tries
    // again.
    if ((!g || !g->texture) && FAILED(MakeStorage(cx, image)))
        return;
    g = Gl(image);
    // Dirty is cleared before the copy, so a mark set while the copy runs survives to cause the
    // next upload.
    image.dirty = false;
    WriteTexture(cx, g->texture, image, image.bounds(), {0, 0});
    g->current = true;
}

GLuint GlBackend::TextureForSampling(GlContextState& cx, Image& image)
{
    // Only default and managed texture levels can be sampled. A zero result makes ApplyTextures
    // bind white for the fixed-function program.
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
    // The colour id is doubled and the resolved flag added, placed in the high half, with the
    // depth id (0 for none) in the low half. For example, colour 5 resolved with depth 9 gives (11
    // << 32) | 9.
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
        // Matches MakeStorage: D16 holds depth only, and every other depth format holds depth and
        // stencil.
        const GLenum point = depth->format == D3DFMT_D16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT;
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, point, GL_RENDERBUFFER, Gl(*depth)->renderbuffer);
    }
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &fbo);
        // BindDrawFbo cached the deleted name, so the cache is reset. Draw treats the zero result
        // as an invalid call.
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
    // The single-sample copy is made at first need, with the same size and colour storage as the
    // image.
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
    // glBlitFramebuffer obeys the colour mask and scissor, so both are opened up here.
    raster.colourMask = 0xF;
    ApplyRaster(cx, raster);
    glBlitFramebuffer(a.left, a.top, a.right, a.bottom, b.left, b.top, b.right, b.bottom, GL_COLOR_BUFFER_BIT, filter);
    // Makes the next ApplyTargetsAndRaster rebind the target and reapply viewport, raster and
    // scissor.
    cx.disturbed = true;
    lastClear_.valid = false;
}

GLuint GlBackend::ReadableFramebuffer(GlContextState& cx, Image& image)
{
    const GLuint fbo = Framebuffer(cx, &image, nullptr);
    if (!fbo || !image.multiSample)
        return fbo;
    const GLuint single = ResolvedFramebuffer(cx, image);
    if (!single)
        return 0;
    GlImage* g = Gl(image);
    // Resolves only while the copy is stale, with nearest filtering over the whole image.
    if (!g->resolvedCurrent) {
        const RECT whole = image.bounds();
        Blit(cx, fbo, whole, single, whole, GL_NEAREST);
        g->resolvedCurrent = true;
    }
    return single;
}

GLuint GlBackend::BufferName(GlContextState& cx, BufferStore& buffer, GLenum target)
{
    auto* g = static_cast<GlBuffer*>(buffer.gpu);
    if (!g) {
        g = new GlBuffer;
        glGenBuffers(1, &g->name);
        buffer.gpu = g;
        // A new name starts dirty, so the whole store is uploaded at first use.
        buffer.dirty = true;
    }
    // The relaxed load skips the exchange when the store is clean; the exchange lets only one
    // caller claim the upload.
    const bool upload = buffer.dirty.load(std::memory_order_relaxed) && buffer.dirty.exchange(false);
    if (target == GL_ARRAY_BUFFER) {
        // Array buffers are bound here only to upload; ApplyVertexInput binds them for drawing.
        // Element buffers are bound whenever they differ, since draws read that binding.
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
    // Keys hold the min filter in bit 0, the mag filter in bit 1, U addressing in bits 2 to 4 and
    // V in bits 5 to 7. Each distinct key builds one sampler once and then reuses it.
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
    // A failed build is not cached: each later draw with this key retries and gets
    // D3DERR_INVALIDCALL.
    if (!BuildFixedFunctionProgram(key, program.get(), nullptr))
        return nullptr;
    // Records the newly built program as the context's bound program, so UseProgram's cached name
    // stays true.
    active_->program = program->name;  // building leaves it in use
    return fixedFunction_.emplace(key, std::move(program)).first->second.get();
}

}  // namespace plat
