// Reference-counted base of every interface the layer hands out (textures, surfaces,
// buffers, effects, sound buffers). Engine records hold these as plain pointers and
// call Release() when done, as they would with the original interfaces.
#pragma once
#include <atomic>

#include "platform/types.h"

namespace plat {

class Unknown {
public:
    Unknown() = default;
    Unknown(const Unknown&) = delete;
    Unknown& operator=(const Unknown&) = delete;

    u32 AddRef() { return ++refs_; }
    u32 Release()
    {
        u32 left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~Unknown() = default;

private:
    std::atomic<u32> refs_{1};
};

template <class T>
void SafeRelease(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

}  // namespace plat
