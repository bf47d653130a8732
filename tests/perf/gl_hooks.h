// Time spent inside GL calls, measured by hooking libepoxy's dispatch pointers; the draws
// can be left out, so that llvmpipe's threads do not compete with the engine for the
// processor while its own time is measured.
#pragma once
#include <epoxy/gl.h>

#include <chrono>
#include <type_traits>
#include <vector>

namespace glhooks {

inline double g_glSeconds = 0;
inline bool g_skipDraws = false;
inline std::vector<void (*)()> g_unhook;

template <auto* Slot, class F>
struct Hook;

template <auto* Slot, class R, class... A>
struct Hook<Slot, R (*)(A...)> {
    static inline R (*real)(A...) = nullptr;
    // libepoxy's resolver, taken before any GL call: a pointer still holding it was never
    // called, and hooking it would make the resolver call the hook again.
    static inline R (*const unresolved)(A...) = *Slot;
    static R Call(A... a)
    {
        const auto start = std::chrono::steady_clock::now();
        const void* slot = Slot;
        const bool isDraw = slot == &epoxy_glDrawElementsBaseVertex || slot == &epoxy_glDrawArrays;
        if constexpr (std::is_void_v<R>) {
            if (!(isDraw && g_skipDraws))
                real(a...);
            g_glSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } else {
            R r = real(a...);
            g_glSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            return r;
        }
    }
    static void Install()
    {
        if (*Slot == unresolved)
            return;
        real = *Slot;
        *Slot = &Call;
        g_unhook.push_back([] { *Slot = real; });
    }
};

#define HOOK(fn) Hook<&epoxy_##fn, decltype(epoxy_##fn)>::Install()

// The GL calls of a drawn frame; those not called yet are left alone.
inline void InstallHooks()
{
    HOOK(glBindFramebuffer);
    HOOK(glViewport);
    HOOK(glDepthRange);
    HOOK(glScissor);
    HOOK(glEnable);
    HOOK(glDisable);
    HOOK(glBlendFuncSeparate);
    HOOK(glBlendEquationSeparate);
    HOOK(glColorMask);
    HOOK(glDepthFunc);
    HOOK(glDepthMask);
    HOOK(glCullFace);
    HOOK(glPolygonMode);
    HOOK(glUseProgram);
    HOOK(glBindTexture);
    HOOK(glBindSampler);
    HOOK(glBindBuffer);
    HOOK(glBindBufferRange);
    HOOK(glVertexAttribPointer);
    HOOK(glEnableVertexAttribArray);
    HOOK(glDisableVertexAttribArray);
    HOOK(glUniform4f);
    HOOK(glUniformMatrix4fv);
    HOOK(glBufferData);
    HOOK(glTexSubImage2D);
    HOOK(glDrawArrays);
    HOOK(glDrawElementsBaseVertex);
    HOOK(glClear);
    HOOK(glFlush);
    HOOK(glActiveTexture);
    // The screen copies and the post effects' targets.
    HOOK(glBlitFramebuffer);
    HOOK(glReadPixels);
    HOOK(glTexImage2D);
    HOOK(glFramebufferTexture2D);
    HOOK(glClearColor);
    HOOK(glClearDepth);
    HOOK(glClearStencil);
    HOOK(glSamplerParameteri);
    HOOK(glTexParameteri);
    HOOK(glMapBufferRange);
    HOOK(glUnmapBuffer);
    HOOK(glFenceSync);
    HOOK(glClientWaitSync);
    HOOK(glDeleteSync);
    HOOK(glBindVertexArray);
    HOOK(glVertexAttrib4f);
    HOOK(glUniform1i);
}

inline void RemoveHooks()
{
    for (auto undo : g_unhook)
        undo();
    g_unhook.clear();
}

}  // namespace glhooks
