/*
 * Runs the ring as one buffer split into SEGMENTS equal parts, filled front to back. Reserve hands
 * out aligned ranges in the current segment. When a range does not fit, Reserve fences that
 * segment, moves to the next and waits on that segment's earlier fence. With buffer storage the
 * whole buffer stays mapped; otherwise each Reserve maps only its range and Done unmaps it, so
 * each Reserve needs its Done before the next.
 */
#include "platform/gfx/gl/gl_ring.h"

#include <cstring>

namespace plat {

void GlRing::Init(u32 size, bool zeroed)
{
    // Any remainder of size that SEGMENTS does not divide is never handed out.
    segment_ = size / SEGMENTS;
    head_ = current_ = 0;
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    if (epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_buffer_storage")) {
        const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
        glBufferStorage(GL_COPY_WRITE_BUFFER, size, nullptr, flags);
        mapped_ = static_cast<u8*>(glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, size, flags));
        if (mapped_ && zeroed)
            std::memset(mapped_, 0, size);
    } else {
        glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr, GL_STREAM_DRAW);
    }
}

void GlRing::Destroy()
{
    for (GLsync& f : fences_)
        if (f)
            glDeleteSync(f), f = nullptr;
    if (buffer_)
        glDeleteBuffers(1, &buffer_);
    buffer_ = 0;
    mapped_ = nullptr;
}

void GlRing::WaitFor(u32 segment)
{
    if (GLsync& f = fences_[segment]) {
        // Waits at most five seconds, flushing so the fence can signal. The fence is deleted
        // whatever the wait returns.
        glClientWaitSync(f, GL_SYNC_FLUSH_COMMANDS_BIT, 5000000000ull);
        glDeleteSync(f);
        f = nullptr;
    }
}

u8* GlRing::Reserve(u32 size, u32 align, u32* offset)
{
    auto roundUp = [align](u32 v) { return (v + align - 1) / align * align; };
    // A request that cannot fit in one segment together with its alignment padding fails at once.
    if (size + align > segment_)
        return nullptr;
    u32 at = roundUp(head_);
    // Example: size 4096 gives 1024-byte segments. With current_ 0 and head_ 1000, a 64-byte
    // request aligned to 16 would start at 1008 and end at 1072, so segment 0 is fenced and the
    // range starts at 1024 in segment 1.
    if (at + size > (current_ + 1) * segment_) {
        // The segment is full: fence it and move on once the GPU is done with the next one.
        fences_[current_] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        current_ = (current_ + 1) % SEGMENTS;
        WaitFor(current_);
        at = roundUp(current_ * segment_);
    }
    head_ = at + size;
    *offset = at;
    if (mapped_)
        return mapped_ + at;
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    // Unsynchronized is used because this range lies past what the current segment has handed out
    // since its fence was waited on. Invalidating lets the GL drop the old bytes.
    transient_ = static_cast<u8*>(glMapBufferRange(
        GL_COPY_WRITE_BUFFER, at, size, GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT));
    return transient_;
}

void GlRing::Done()
{
    if (!mapped_ && transient_) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        transient_ = nullptr;
    }
}

}  // namespace plat
