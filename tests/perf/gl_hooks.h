// Time spent inside GL calls, measured by hooking libepoxy's dispatch pointers; the draws
// can be left out, so that llvmpipe's threads do not compete with the engine for the
// processor while its own time is measured. With g_counting the hooks also count the
// calls by name, the bytes uploaded and read back, and the pixels cleared.
#pragma once
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace glhooks {

inline double g_glSeconds = 0;
inline bool g_skipDraws = false;
// With g_skipDraws: the clears, copies, read-backs and flushes are left out too, so that a
// profiler sees the engine's own work (the frames then take a few milliseconds).
inline bool g_skipAllWork = false;
inline std::vector<void (*)()> g_unhook;

struct CallCount {
    const char* name;
    long* calls;
    double* seconds;  // inside the call, while counting
};
inline std::vector<CallCount> g_callCounts;
inline bool g_counting = false;
inline bool g_trace = false;  // each counted call to stderr
inline long g_uploadBytes = 0, g_readBytes = 0, g_clearPixels = 0, g_blockBytes = 0;
// What a clear covers: the scissor box while the test is on, else the viewport (both set
// by the engine's layer before each clear).
inline GLint g_scissorBox[4] = {}, g_viewportBox[4] = {};
inline bool g_scissorOn = false;

inline void ResetCounts()
{
    for (CallCount& c : g_callCounts)
        *c.calls = 0, *c.seconds = 0;
    g_uploadBytes = g_readBytes = g_clearPixels = g_blockBytes = 0;
}

// The calls counted over frames, per frame, the most frequent first.
inline void PrintCounts(int frames, const char* indent = "  ")
{
    std::vector<CallCount> rows;
    long total = 0;
    for (const CallCount& c : g_callCounts)
        if (*c.calls) {
            rows.push_back(c);
            total += *c.calls;
        }
    std::sort(rows.begin(), rows.end(), [](const CallCount& a, const CallCount& b) { return *a.calls > *b.calls; });
    std::printf("%sGL calls per frame %8.1f   (ms inside the calls)\n", indent, static_cast<double>(total) / frames);
    for (const CallCount& c : rows)
        std::printf("%s  %-28s %8.1f %8.3f\n", indent, c.name, static_cast<double>(*c.calls) / frames,
                    *c.seconds * 1e3 / frames);
    std::printf("%s  uploaded KB %.1f (uniform blocks %.1f), read back KB %.1f, cleared Mpixels %.2f\n", indent,
                g_uploadBytes / 1024.0 / frames, g_blockBytes / 1024.0 / frames, g_readBytes / 1024.0 / frames,
                g_clearPixels / 1e6 / frames);
}

constexpr bool Same(const void* a, const void* b) { return a == b; }

template <auto* Slot, class F>
struct Hook;

template <auto* Slot, class R, class... A>
struct Hook<Slot, R (*)(A...)> {
    static inline R (*real)(A...) = nullptr;
    // libepoxy's resolver, taken before any GL call: a pointer still holding it was never
    // called, and hooking it would make the resolver call the hook again.
    static inline R (*const unresolved)(A...) = *Slot;
    static inline long calls = 0;
    static inline double seconds = 0;
    static inline const char* name = "";
    static void Note(A... a)
    {
        ++calls;
        if (g_trace) {
            std::fprintf(stderr, "%s(", name);
            ((std::fprintf(stderr, " %ld", static_cast<long>(reinterpret_cast<intptr_t>((void*)(uintptr_t)a)))), ...);
            std::fprintf(stderr, ")\n");
        }
        if constexpr (Same(Slot, &epoxy_glBufferData) || Same(Slot, &epoxy_glBufferSubData)) {
            g_uploadBytes +=
                static_cast<long>(std::get < Same(Slot, &epoxy_glBufferData) ? 1 : 2 > (std::tuple<A...>(a...)));
        } else if constexpr (Same(Slot, &epoxy_glTexSubImage2D)) {
            const auto t = std::tuple<A...>(a...);
            g_uploadBytes += static_cast<long>(std::get<4>(t)) * std::get<5>(t) * 4;
        } else if constexpr (Same(Slot, &epoxy_glReadPixels)) {
            const auto t = std::tuple<A...>(a...);
            g_readBytes += static_cast<long>(std::get<2>(t)) * std::get<3>(t) * 4;
        } else if constexpr (Same(Slot, &epoxy_glScissor) || Same(Slot, &epoxy_glViewport)) {
            const GLint box[4] = {static_cast<GLint>(a)...};
            std::copy(box, box + 4, Same(Slot, &epoxy_glScissor) ? g_scissorBox : g_viewportBox);
        } else if constexpr (Same(Slot, &epoxy_glEnable) || Same(Slot, &epoxy_glDisable)) {
            if (std::get<0>(std::tuple<A...>(a...)) == GL_SCISSOR_TEST)
                g_scissorOn = Same(Slot, &epoxy_glEnable);
        } else if constexpr (Same(Slot, &epoxy_glBindBufferRange)) {
            g_blockBytes += static_cast<long>(std::get<4>(std::tuple<A...>(a...)));
        } else if constexpr (Same(Slot, &epoxy_glClear)) {
            const GLint* box = g_scissorOn ? g_scissorBox : g_viewportBox;
            g_clearPixels += static_cast<long>(box[2]) * box[3];
        }
    }
    static R Call(A... a)
    {
        if (g_counting)
            Note(a...);
        const auto start = std::chrono::steady_clock::now();
        const void* slot = Slot;
        const bool isDraw = slot == &epoxy_glDrawElementsBaseVertex || slot == &epoxy_glDrawArrays ||
                            (g_skipAllWork && (slot == &epoxy_glClear || slot == &epoxy_glBlitFramebuffer ||
                                               slot == &epoxy_glReadPixels || slot == &epoxy_glFlush ||
                                               slot == &epoxy_glFinish || slot == &epoxy_glCopyTexSubImage2D));
        auto took = [&start] {
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            g_glSeconds += s;
            if (g_counting)
                seconds += s;
            if (g_trace && s > 1e-3)
                std::fprintf(stderr, "  ^ %.2f ms\n", s * 1e3);
        };
        if constexpr (std::is_void_v<R>) {
            if (!(isDraw && g_skipDraws))
                real(a...);
            took();
        } else {
            R r = real(a...);
            took();
            return r;
        }
    }
    static void Install(const char* name)
    {
        if (*Slot == unresolved)
            return;
        g_callCounts.push_back({name, &calls, &seconds});
        Hook::name = name;
        real = *Slot;
        *Slot = &Call;
        g_unhook.push_back([] { *Slot = real; });
    }
};

#define HOOK(fn) Hook<&epoxy_##fn, decltype(epoxy_##fn)>::Install(#fn)

// The GL calls of a drawn frame; those not called yet are left alone.
inline void InstallHooks()
{
    g_callCounts.clear();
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
    HOOK(glBufferSubData);
    HOOK(glUniform1f);
    HOOK(glUniform4fv);
    HOOK(glUniform1fv);
    HOOK(glCopyTexSubImage2D);
    HOOK(glFinish);
    HOOK(glGetError);
    HOOK(glCheckFramebufferStatus);
    HOOK(glGenFramebuffers);
    HOOK(glFramebufferRenderbuffer);
    HOOK(glBindRenderbuffer);
    HOOK(glStencilFunc);
    HOOK(glStencilOp);
    HOOK(glStencilMask);
    HOOK(glGetIntegerv);
}

inline void RemoveHooks()
{
    for (auto undo : g_unhook)
        undo();
    g_unhook.clear();
}

// The hooked calls counted since ResetCounts.
inline long CountedCalls()
{
    long total = 0;
    for (const CallCount& c : g_callCounts)
        total += *c.calls;
    return total;
}

inline void GLAPIENTRY CalibrationCall(GLenum) {}
inline void(GLAPIENTRY* g_calibrationSlot)(GLenum) = &CalibrationCall;

// What a counted, hooked call costs outside its own timed window (the clock reads and the
// bookkeeping around the call), measured on an empty call: the engine's time, taken as
// the frame's less the time inside the calls, would otherwise carry it for every GL call.
inline double HookOverheadSeconds()
{
    using H = Hook<&g_calibrationSlot, decltype(g_calibrationSlot)>;
    H::real = &CalibrationCall;
    const bool counting = g_counting, skipping = g_skipDraws, tracing = g_trace;
    g_counting = true;
    g_skipDraws = true;
    g_trace = false;
    const double inside = g_glSeconds;
    constexpr int CALLS = 200000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < CALLS; ++i)
        H::Call(0);
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double overhead = (total - (g_glSeconds - inside)) / CALLS;
    g_glSeconds = inside;
    g_counting = counting;
    g_skipDraws = skipping;
    g_trace = tracing;
    return overhead > 0.0 ? overhead : 0.0;
}

}  // namespace glhooks
