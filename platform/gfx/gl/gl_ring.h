// A ring of GPU memory for data that changes every draw (vertices drawn from memory,
// effect parameter blocks). Written through a persistent mapping where the GL has one,
// so a draw costs no buffer call; fences keep the writer off memory still in use.
#pragma once
#include <epoxy/gl.h>

#include "platform/types.h"

namespace plat {

class GlRing {
public:
    // zeroed: the memory starts as zero bytes (where the GL maps it for good).
    void Init(u32 size, bool zeroed = false);
    void Destroy();
    // Room for size bytes at an offset that is a multiple of align (any positive value);
    // write them through the pointer, then call Done. Null for more than a segment.
    u8* Reserve(u32 size, u32 align, u32* offset);
    void Done();
    GLuint buffer() const { return buffer_; }
    // Mapped for good: bytes reserved and not written keep what the ring held there.
    bool persistent() const { return mapped_ != nullptr; }
    // Where reserved bytes are written, mapped for good only.
    u8* Mapped(u32 offset) const { return mapped_ ? mapped_ + offset : nullptr; }

private:
    static constexpr u32 SEGMENTS = 4;
    void WaitFor(u32 segment);

    GLuint buffer_ = 0;
    u8* mapped_ = nullptr;  // persistent mapping, null without one
    u8* transient_ = nullptr;
    u32 segment_ = 0, head_ = 0, current_ = 0;
    GLsync fences_[SEGMENTS] = {};
};

}  // namespace plat
