// The GL backend's clears, copies between images, read-backs and present.
#include "platform/gfx/gl/gl_backend.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/fvf.h"
#include "platform/gfx/gl/gl_backend_internal.h"
#include "platform/gfx/pixel_format.h"

namespace plat {

void GlBackend::FillRect(GlContextState& cx, GLuint fbo, const RECT& r, u32 mask, D3DCOLOR colour)
{
    // The fill is bounded by a scissor on the given rectangle and masked by mask, while the rest
    // of the raster state is kept. The D3DCOLOR is unpacked as ARGB: 0x80FF0000 becomes red 1.0
    // with alpha 128/255.
    BindDrawFbo(cx, fbo);
    GlRaster raster = cx.raster;
    raster.colourMask = mask;
    ApplyRaster(cx, raster);
    const GLint box[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    SetScissor(cx, true, box);
    glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                 (colour >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The GL state has moved behind the draw state, and the saved clear no longer describes the
    // target.
    cx.disturbed = true;
    lastClear_.valid = false;
}

bool GlBackend::RepeatsLastClear(const DeviceState& s, const std::vector<RECT>& rects, u32 flags, D3DCOLOR color, f32 z,
                                 u32 stencil) const
{
    const ClearRecord& c = lastClear_;
    // A repeat must be a single rectangle with flags that are a subset of the last clear's, aimed
    // at the same target and depth image ids, and lying inside the last rectangle. Its values must
    // match for each flag it clears. For example, after clearing colour and depth over
    // (0,0)-(800,600), a colour clear of (10,10)-(100,100) in the same colour is skipped.
    if (!c.valid || rects.size() != 1 || (flags & ~c.flags) || c.colour != s.renderTarget->image().id ||
        c.depth != (s.depthStencil ? s.depthStencil->image().id : 0))
        return false;
    const RECT& r = rects[0];
    if (r.left < c.rect.left || r.top < c.rect.top || r.right > c.rect.right || r.bottom > c.rect.bottom)
        return false;
    return (!(flags & D3DCLEAR_TARGET) || color == c.value) && (!(flags & D3DCLEAR_ZBUFFER) || z == c.z) &&
           (!(flags & D3DCLEAR_STENCIL) || stencil == c.stencil);
}

HRESULT GlBackend::Clear(DeviceState& s, const std::vector<RECT>& rects, u32 flags, D3DCOLOR color, f32 z, u32 stencil)
{
    GlContextState& cx = Enter(&s);
    // Only the target, viewport and render-state bits are applied and taken here. The remaining
    // dirty bits are left for the next draw.
    const u32 dirty = cx.dirty & (DIRTY_TARGETS | DIRTY_VIEWPORT | DIRTY_RENDER_STATES);
    cx.dirty &= ~dirty;
    ApplyTargetsAndRaster(cx, s, dirty);
    if (!cx.targetFbo) {
        Leave(cx);
        return D3DERR_INVALIDCALL;
    }
    if (RepeatsLastClear(s, rects, flags, color, z, stencil)) {
        Leave(cx);
        return S_OK;
    }
    BindDrawFbo(cx, cx.targetFbo);
    GlRaster raster = cx.raster;
    // glClear obeys the write masks, so colour and depth writes are forced on. Through ApplyRaster
    // the cache records this, letting the next draw restore its own masks.
    raster.colourMask = 0xF;
    raster.depthMask = true;
    ApplyRaster(cx, raster);
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) {
        bits |= GL_COLOR_BUFFER_BIT;
        // A target format without alpha is cleared with alpha 1, because it reads alpha as 1.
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
        // Only the low eight bits of the stencil value are used.
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
    }
    for (const RECT& r : rects) {
        const GLint box[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
        SetScissor(cx, true, box);
        glClear(bits);
    }
    if (flags & D3DCLEAR_TARGET)
        Written(s.renderTarget->image());
    cx.disturbed = true;
    // The record is valid only for a single rectangle; an empty list stores an empty rect and an
    // invalid record.
    lastClear_ = {rects.size() == 1,
                  s.renderTarget->image().id,
                  s.depthStencil ? s.depthStencil->image().id : 0,
                  flags,
                  color,
                  z,
                  stencil,
                  rects.empty() ? RECT{} : rects[0]};
    Leave(cx);
    return S_OK;
}

HRESULT GlBackend::StretchRect(Image& from, const RECT& a, Image& to, const RECT& b, u32 filter)
{
    GlContextState& cx = Enter();
    // A multisampled source copied to the same place of a single-sample image is resolved
    // straight into it: one pass over the samples, not a resolve and a copy.
    // The GL resolves only between images stored alike.
    const bool resolveInto = from.multiSample && !to.multiSample && ColourStorage(from) == ColourStorage(to) &&
                             a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom &&
                             Gl(from) && !Gl(from)->resolvedCurrent;
    GLuint source = resolveInto ? Framebuffer(cx, &from, nullptr) : ReadableFramebuffer(cx, from);
    const GLuint dest = Framebuffer(cx, &to, nullptr);
    if (!source || !dest) {
        Leave(cx);
        return D3DERR_INVALIDCALL;
    }
    RECT read = a;
    const GLenum glFilter = filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    // The GL copies into a multisampled target only without scaling and from an image
    // stored alike: any other copy goes through the target's single-sample image first.
    if (to.multiSample && (a.right - a.left != b.right - b.left || a.bottom - a.top != b.bottom - b.top ||
                           ColourStorage(from) != ColourStorage(to))) {
        const GLuint single = ResolvedFramebuffer(cx, to);
        if (!single) {
            Leave(cx);
            return D3DERR_INVALIDCALL;
        }
        Blit(cx, source, read, single, b, glFilter);
        source = single;
        read = b;
    }
    // A direct resolve copies sample for sample at the same size, so it always uses nearest
    // filtering.
    Blit(cx, source, read, dest, b, resolveInto ? GL_NEAREST : glFilter);
    Written(to);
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
    // Packed four-byte rows are read straight into the image. Anything else is read as BGRA8 into
    // a scratch buffer and converted row by row into the image's pitch.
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
    // The copy is written into the destination's texture, so an image without one is refused.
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
    Written(to);
    Leave(cx);
    return fbo ? S_OK : D3DERR_INVALIDCALL;
}

HRESULT GlBackend::Present(DeviceState&, Image& backBuffer)
{
    GlContextState& cx = Enter();
    if (&cx == &states_[0]) {
        // Presenting on the main context closes its frame and clears workerDrew_, so the Leave
        // below flushes.
        mainFrameOpen_ = false;  // Leave submits the frame
        workerDrew_.store(false, std::memory_order_relaxed);
    }
    // Without a window, nothing is shown and the call still succeeds.
    if (!contexts_->hasWindow()) {
        Leave(cx);
        return S_OK;
    }
    const GLuint source = ReadableFramebuffer(cx, backBuffer);
    int width = 0, height = 0;
    contexts_->DrawableSize(&width, &height);
    if (!source || width <= 0 || height <= 0) {
        Leave(cx);
        // A drawable with no area shows nothing and succeeds, as long as the back buffer was
        // readable.
        return source ? S_OK : D3DERR_INVALIDCALL;
    }
    // Scaled into the window with the aspect kept; the window's rows run bottom up.
    const i64 w = backBuffer.width, h = backBuffer.height;
    i64 outW = width, outH = height;
    // The picture is fitted inside the window with its aspect kept. An 800x600 back buffer in a
    // 1920x1080 window gives 1920*600 > 1080*800, so outW = 1440, x0 = 240 and y0 = 0.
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
    // Black fills the bars left when the picture does not cover the whole window.
    if (outW != width || outH != height) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Destination y runs from y0 + outH down to y0, which flips the top-row-first image into the
    // window's bottom-up rows. An unscaled copy uses nearest filtering.
    glBlitFramebuffer(0, 0, static_cast<GLint>(w), static_cast<GLint>(h), x0, static_cast<GLint>(y0 + outH),
                      static_cast<GLint>(x0 + outW), y0, GL_COLOR_BUFFER_BIT,
                      outW == w && outH == h ? GL_NEAREST : GL_LINEAR);
    contexts_->Swap();
    cx.disturbed = true;
    Leave(cx);
    return S_OK;
}

void GlBackend::BeginScene()
{
    GlContextState& cx = Enter();
    inScene_ = true;
    if (&cx == &states_[0])
        mainFrameOpen_ = true;
    Leave(cx);
}

void GlBackend::EndScene()
{
    // The scene flag is cleared before Leave, so Leave can flush the main context.
    inScene_ = false;
    Leave(Enter());
}

}  // namespace plat
