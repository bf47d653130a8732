/*
 * Creates and switches the two GL contexts of a device. SdlContexts builds them on a given or
 * hidden SDL window, EglContexts builds them on a surfaceless EGL display, and GlContexts::Create
 * picks between them. Each Init ends in MarkCreated, which records the creating thread as owner,
 * takes a fresh serial from a process-wide counter and notes on this thread that the main slot is
 * current. Enter compares that serial and slot with the thread-local pair and calls the backend's
 * MakeCurrent only when they differ. Leave releases the worker context again and clears the pair.
 */
#include "platform/gfx/gl/gl_context.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <atomic>

namespace plat {

namespace {

// Starts at 1 so a created device's serial never equals the 0 that t_serial holds when no device
// is current on the thread.
std::atomic<unsigned long> g_nextSerial{1};
// Which device's context, and which slot, is current on this thread.
thread_local unsigned long t_serial = 0;
// -1 is no slot, so it never matches MAIN or WORKER in Enter.
thread_local int t_slot = -1;

class SdlContexts final : public GlContexts {
public:
    // With a null window this starts SDL video and makes a hidden 16 by 16 OpenGL window just to
    // host the contexts. Both facts are recorded so the destructor undoes only what this call did.
    // On failure, error holds SDL's message and the destructor cleans up whatever was already
    // made.
    bool Init(SDL_Window* window, std::string* error)
    {
        if (!window) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                *error = SDL_GetError();
                return false;
            }
            videoInit_ = true;
            window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (!window) {
                *error = SDL_GetError();
                return false;
            }
            ownWindow_ = true;
        }
        window_ = window;
        // A hidden window owned here has nothing to show, so only a caller's window makes
        // hasWindow true.
        presentable_ = !ownWindow_;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        // The main context shares with nothing. The worker is then created with sharing on, which
        // SDL applies against the context current at that moment, and SDL_GL_CreateContext has
        // just made the main one current. The flag is reset afterwards so later contexts do not
        // share by accident.
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        contexts_[MAIN] = SDL_GL_CreateContext(window_);
        if (contexts_[MAIN]) {
            SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
            contexts_[WORKER] = SDL_GL_CreateContext(window_);
            SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        }
        if (!contexts_[MAIN] || !contexts_[WORKER]) {
            *error = SDL_GetError();
            return false;
        }
        // No wait for the display's refresh: the benchmark measures the full frame rate.
        SDL_GL_SetSwapInterval(0);
        // Creating the worker left it current on this thread, so MAIN is put back as MarkCreated
        // records. The swap interval is set again because it applies to the current context.
        SDL_GL_MakeCurrent(window_, contexts_[MAIN]);
        SDL_GL_SetSwapInterval(0);
        MarkCreated();
        return true;
    }

    // Releases the current context before deleting both, then removes the window and the video
    // subsystem only if Init made them.
    ~SdlContexts() override
    {
        if (window_)
            SDL_GL_MakeCurrent(window_, nullptr);
        for (SDL_GLContext c : contexts_)
            if (c)
                SDL_GL_DeleteContext(c);
        if (ownWindow_)
            SDL_DestroyWindow(window_);
        if (videoInit_)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Swap() override { SDL_GL_SwapWindow(window_); }
    void DrawableSize(int* width, int* height) override { SDL_GL_GetDrawableSize(window_, width, height); }

protected:
    // True when SDL reports 0, its success code.
    bool MakeCurrent(Slot slot) override { return SDL_GL_MakeCurrent(window_, contexts_[slot]) == 0; }
    void MakeNothingCurrent() override { SDL_GL_MakeCurrent(window_, nullptr); }

private:
    SDL_Window* window_ = nullptr;
    bool ownWindow_ = false;
    bool videoInit_ = false;
    SDL_GLContext contexts_[2] = {};
};

// Offscreen contexts with neither a surface nor a config. This needs the surfaceless Mesa platform
// and no-config contexts, and every failure leaves a fixed message in error.
class EglContexts final : public GlContexts {
public:
    bool Init(std::string* error)
    {
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
            *error = "no surfaceless EGL platform";
            return false;
        }
        display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr) ||
            !epoxy_has_egl_extension(display_, "EGL_KHR_no_config_context") || !eglBindAPI(EGL_OPENGL_API)) {
            *error = "surfaceless EGL display unavailable";
            return false;
        }
        const EGLint attributes[] = {
            EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        // The worker passes the main context as its share context, so textures and buffers made on
        // either context are visible to both.
        contexts_[MAIN] = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (contexts_[MAIN] != EGL_NO_CONTEXT)
            contexts_[WORKER] = eglCreateContext(display_, EGL_NO_CONFIG_KHR, contexts_[MAIN], attributes);
        // MakeCurrent also binds the OpenGL API on this thread, so the creating thread ends with
        // MAIN current, matching what MarkCreated records.
        if (contexts_[MAIN] == EGL_NO_CONTEXT || contexts_[WORKER] == EGL_NO_CONTEXT || !MakeCurrent(MAIN)) {
            *error = "EGL context creation failed";
            return false;
        }
        MarkCreated();
        return true;
    }

    ~EglContexts() override
    {
        // A display that never came up means no contexts were made.
        if (display_ == EGL_NO_DISPLAY)
            return;
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        for (EGLContext c : contexts_)
            if (c != EGL_NO_CONTEXT)
                eglDestroyContext(display_, c);
    }

    // Without a surface there is nothing to present, and the drawable size is reported as 0 by 0.
    void Swap() override {}
    void DrawableSize(int* width, int* height) override { *width = *height = 0; }

protected:
    bool MakeCurrent(Slot slot) override
    {
        eglBindAPI(EGL_OPENGL_API);  // the API is chosen per thread
        return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, contexts_[slot]) == EGL_TRUE;
    }
    void MakeNothingCurrent() override { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext contexts_[2] = {EGL_NO_CONTEXT, EGL_NO_CONTEXT};
};

}  // namespace

GlContexts::~GlContexts()
{
    // Forgets this thread's record only when it points at this device. Records on other threads
    // cannot match a later device, because each device gets a new serial.
    if (t_serial == serial_)
        t_serial = 0, t_slot = -1;
}

void GlContexts::MarkCreated()
{
    owner_ = std::this_thread::get_id();
    serial_ = g_nextSerial++;
    t_serial = serial_;
    t_slot = MAIN;
}

GlContexts::Slot GlContexts::Enter()
{
    // The creating thread always uses MAIN and any other thread uses WORKER. Example: a loading
    // thread calls Enter while its t_serial is 0, so WORKER is made current and recorded; a second
    // Enter on that thread does nothing until Leave clears the record.
    const Slot slot = std::this_thread::get_id() == owner_ ? MAIN : WORKER;
    if (t_serial != serial_ || t_slot != slot) {
        MakeCurrent(slot);
        t_serial = serial_;
        t_slot = slot;
    }
    return slot;
}

void GlContexts::Leave(Slot slot)
{
    // MAIN stays current on its thread for good, so only the worker is ever released.
    if (slot != WORKER)
        return;
    // Submits the commands issued on the worker before the context is released from this thread.
    glFlush();
    MakeNothingCurrent();
    t_serial = 0;
    t_slot = -1;
}

std::unique_ptr<GlContexts> GlContexts::Create(void* window, std::string* error)
{
    // A given window always gets SDL contexts, with no fallback. Without one, surfaceless EGL is
    // tried first and a hidden SDL window second, and the second attempt's message replaces the
    // first in error.
    if (window) {
        auto sdl = std::make_unique<SdlContexts>();
        if (sdl->Init(static_cast<SDL_Window*>(window), error))
            return sdl;
        return nullptr;
    }
    auto egl = std::make_unique<EglContexts>();
    if (egl->Init(error))
        return egl;
    // Releases the failed EGL attempt before SDL is tried.
    egl.reset();
    auto hidden = std::make_unique<SdlContexts>();
    if (hidden->Init(nullptr, error))
        return hidden;
    return nullptr;
}

}  // namespace plat
