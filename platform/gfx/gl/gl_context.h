// The GL contexts of one device: the thread that made the device keeps its own context
// current for good; any other thread (the loading screen) draws with a second context that
// shares the first one's objects, made current for each call and released after it.
// So neither thread ever waits for the other to let go of a context.
#pragma once
#include <memory>
#include <string>
#include <thread>

namespace plat {

class GlContexts {
public:
    enum Slot {
        MAIN = 0,
        WORKER = 1
    };

    // window: an SDL_Window made with SDL_WINDOW_OPENGL, or null for an offscreen device
    // (EGL without a surface, else a hidden SDL window).
    static std::unique_ptr<GlContexts> Create(void* window, std::string* error);
    virtual ~GlContexts();

    // Makes the calling thread's context current when it is not; returns its slot.
    Slot Enter();
    // After a call of a thread other than the creator: releases the worker context.
    void Leave(Slot slot);

    bool hasWindow() const { return presentable_; }
    virtual void Swap() = 0;
    virtual void DrawableSize(int* width, int* height) = 0;

protected:
    virtual bool MakeCurrent(Slot slot) = 0;
    virtual void MakeNothingCurrent() = 0;
    void MarkCreated();

    bool presentable_ = false;

private:
    std::thread::id owner_;
    unsigned long serial_ = 0;
};

}  // namespace plat
