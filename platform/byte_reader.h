// Bounds-checked little-endian reader over file bytes. Every read past the end fails and
// latches ok() to false; reads after a failure return zeros, so a parser can read a whole
// record and test ok() once.
#pragma once
#include <cmath>
#include <cstring>

#include "platform/types.h"

class ByteReader {
public:
    ByteReader(const void* data, size_t size) : data_(static_cast<const u8*>(data)), size_(data ? size : 0) {}

    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    size_t size() const { return size_; }
    size_t left() const { return ok_ ? size_ - pos_ : 0; }
    const u8* here() const { return data_ + pos_; }

    // True when n more bytes are present; false (and latched) otherwise.
    bool need(size_t n)
    {
        if (!ok_ || n > size_ - pos_)
            ok_ = false;
        return ok_;
    }
    // True when count records of recordSize bytes fit in what is left (no overflow).
    bool fits(u64 count, size_t recordSize)
    {
        if (recordSize != 0 && count > (size_ - pos_) / recordSize)
            ok_ = false;
        return ok_;
    }

    u8 u8v() { return read<u8>(); }
    u16 u16v() { return read<u16>(); }
    u32 u32v() { return read<u32>(); }
    i32 i32v() { return read<i32>(); }
    u64 u64v() { return read<u64>(); }
    f32 f32v() { return read<f32>(); }
    // A float that must be finite; anything else fails the read.
    f32 finite()
    {
        f32 v = f32v();
        if (!std::isfinite(v)) {
            ok_ = false;
            return 0.0f;
        }
        return v;
    }

    const u8* bytes(size_t n)
    {
        if (!need(n))
            return nullptr;
        const u8* p = data_ + pos_;
        pos_ += n;
        return p;
    }
    bool copy(void* out, size_t n)
    {
        if (n == 0)
            return ok_;  // out may be the null data() of an empty array
        const u8* p = bytes(n);
        if (p)
            std::memcpy(out, p, n);
        else
            std::memset(out, 0, n);
        return p != nullptr;
    }
    bool skip(size_t n) { return bytes(n) != nullptr || n == 0; }
    bool seek(size_t offset)
    {
        if (!ok_ || offset > size_)
            ok_ = false;
        else
            pos_ = offset;
        return ok_;
    }
    void fail() { ok_ = false; }

private:
    template <class T>
    T read()
    {
        T v{};
        if (need(sizeof(T))) {
            std::memcpy(&v, data_ + pos_, sizeof(T));
            pos_ += sizeof(T);
        }
        return v;
    }

    const u8* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};
