// The OpenGL 3.3 backend of the device. Images are stored top row first (row 0 is the
// top of the picture, as in Direct3D); colour lives in 8 bits a channel whatever the
// Direct3D format, and formats without alpha have none stored and read it as 1. Each GL context keeps a cache of the GL state it
// set, so a draw sends only what changed and never reads GL state back.
#pragma once
#include <epoxy/gl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/gfx/backend.h"
#include "platform/gfx/gl/gl_context.h"
#include "platform/gfx/gl/gl_ring.h"
#include "platform/gfx/gl/gl_shaders.h"

namespace plat {

struct GlImage final : GpuImage {
    GLuint texture = 0;            // colour that is not multisampled
    GLuint renderbuffer = 0;       // depth, and multisampled colour
    GLuint resolved = 0;           // single-sample copy of multisampled colour, made when read
    bool resolvedCurrent = false;  // nothing written to the samples since the copy was made
    bool current = false;          // a memory image's texture holds its pixels
};

struct GlBuffer final : GpuBuffer {
    GLuint name = 0;
};

// GL state that blending, depth, culling and masks derive from the render states.
struct GlRaster {
    bool blend = false;
    GLenum src = GL_ONE, dst = GL_ZERO, srcAlpha = GL_ONE, dstAlpha = GL_ZERO;
    GLenum op = GL_FUNC_ADD, opAlpha = GL_FUNC_ADD;
    u32 colourMask = 0xF;
    bool depthTest = false;
    GLenum depthFunc = GL_LESS;
    bool depthMask = true;
    bool cull = false;
    GLenum cullFace = GL_BACK;
    GLenum polygonMode = GL_FILL;
    bool scissorTest = false;
    bool multisample = true;
};

// One GL context: the GL state it holds, and the objects that cannot be shared.
struct GlContextState {
    bool ready = false;     // changed and read under the backend's dead-object lock
    u32 dirty = DIRTY_ALL;  // device state changed since this context applied it
    bool disturbed = true;  // a clear or copy changed GL state behind the draw state
    GLuint vao = 0;
    GlRing ring;    // vertices drawn from memory
    GlRing blocks;  // parameter blocks, and nothing else: see ApplyUniforms
    // Blocks with a spare middle go in runs: see ApplyUniforms.
    struct BlockRun {
        u32 spareFrom = 0, spareTo = 0, size = 0;
        u32 base = 0, stride = 0, next = 0, count = 0;
    } blockRun;
    std::unordered_map<u64, GLuint> framebuffers;  // by colour and depth image ids
    std::vector<std::pair<GLenum, GLuint>> purge;  // dead names still in this cache
    std::vector<u64> deadImages;                   // their framebuffers still here
    bool forgetAll = false;                        // too many piled up: drop the whole cache

    // What the GL holds now.
    GlRaster raster;
    GLuint drawFbo = 0, readFbo = 0;
    GLint viewport[4] = {-1, -1, -1, -1};
    GLfloat depthRange[2] = {0.0f, 1.0f};
    GLint scissor[4] = {-1, -1, -1, -1};
    GLuint program = 0;
    u32 activeUnit = 0;
    GLuint textures[32] = {};
    GLuint samplers[32] = {};
    GLuint arrayBuffer = 0;
    GLuint elementBuffer = 0;
    GLuint attribBuffer = ~0u;
    u32 attribFvf = ~0u, attribStride = 0, attribOffset = 0;
    u64 blockSource = 0;  // id of the parameter block in the uniform binding
    u64 blockGeneration = 0;
    u32 attribMask = 0;
    u32 samplerKeys[32] = {};

    // What the draw state asks for, worked out when it changed.
    GLuint targetFbo = 0;
    GlRaster wanted;
    GLint wantedViewport[4] = {};
    GLint wantedScissor[4] = {};
    GlProgram* fixedFunction = nullptr;
};

class GlBackend final : public Backend {
public:
    GlBackend(std::unique_ptr<GlContexts> contexts);
    ~GlBackend() override;

    HRESULT CreateImage(Image& image) override;
    void ReleaseImage(Image& image) noexcept override;
    void ReleaseBuffer(BufferStore& buffer) noexcept override;
    HRESULT CreateProgram(Program& program, std::string* log) override;
    void ReleaseProgram(Program& program) noexcept override;
    HRESULT Draw(DeviceState& state, const DrawCall& call) override;
    HRESULT Clear(DeviceState& state, const std::vector<RECT>& rects, u32 flags, D3DCOLOR color, f32 z,
                  u32 stencil) override;
    HRESULT StretchRect(Image& source, const RECT& sourceRect, Image& dest, const RECT& destRect, u32 filter) override;
    HRESULT ReadRenderTarget(Image& source, Image& dest) override;
    HRESULT UpdateImage(Image& source, const RECT& sourceRect, Image& dest, POINT destPoint) override;
    HRESULT ColorFill(Image& dest, const RECT& rect, D3DCOLOR color) override;
    HRESULT Present(DeviceState& state, Image& backBuffer) override;
    void BeginScene() override;
    void EndScene() override;

private:
    // Makes the calling thread's context current; with a state, takes its changes.
    GlContextState& Enter(DeviceState* state = nullptr);
    // The main context submits its work outside scenes while the other thread's context may
    // use what it drew (outside a frame of its own, or while the other thread draws), so
    // that context never sees a target with work still queued behind it. Inside a frame of
    // the main thread the work goes as the GL sees fit, and at the present.
    void Leave(GlContextState& cx);
    void InitContext(GlContextState& cx);
    void Purge(GlContextState& cx, int slot);
    void ForgetCache(GlContextState& cx);
    void Bury(std::initializer_list<std::pair<GLenum, GLuint>> names, u64 imageId);

    // GL state through the cache.
    void BindDrawFbo(GlContextState& cx, GLuint fbo);
    void BindReadFbo(GlContextState& cx, GLuint fbo);
    void ApplyRaster(GlContextState& cx, const GlRaster& r);
    void SetScissor(GlContextState& cx, bool enable, const GLint* box);
    void SetViewport(GlContextState& cx, const GLint* box, f32 minZ, f32 maxZ);
    void UseProgram(GlContextState& cx, GLuint program);
    void BindTexture(GlContextState& cx, u32 unit, GLuint texture);
    void BindArrayBuffer(GlContextState& cx, GLuint buffer);

    // Objects.
    GLuint NewTexture(GlContextState& cx, const Image& image);
    HRESULT MakeStorage(GlContextState& cx, Image& image);
    GLuint TextureForSampling(GlContextState& cx, Image& image);
    GLuint Framebuffer(GlContextState& cx, Image* colour, Image* depth, bool resolved = false);
    // A multisampled image's single-sample copy, as a framebuffer (made on first use).
    GLuint ResolvedFramebuffer(GlContextState& cx, Image& image);
    // A colour image to read: a multisampled one is resolved into its single-sample copy,
    // unless that copy is still current.
    GLuint ReadableFramebuffer(GlContextState& cx, Image& image);
    // Whatever writes to a multisampled image makes its single-sample copy stale.
    static void Written(Image& image)
    {
        if (image.multiSample && image.gpu)
            static_cast<GlImage*>(image.gpu)->resolvedCurrent = false;
    }
    void Blit(GlContextState& cx, GLuint source, const RECT& a, GLuint dest, const RECT& b, GLenum filter);
    GLuint BufferName(GlContextState& cx, BufferStore& buffer, GLenum target);
    GLuint Sampler(const u32* states);
    GlProgram* FixedFunction(const FixedFunctionKey& key);

    // Draw steps.
    void ApplyTargetsAndRaster(GlContextState& cx, DeviceState& s, u32 dirty);
    void ApplyTextures(GlContextState& cx, DeviceState& s, const GlProgram& program);
    void ApplyUniforms(GlContextState& cx, DeviceState& s, GlProgram& program);
    u8* RunSlot(GlContextState& cx, u32 spareFrom, u32 spareTo, u32 size, u32* offset);
    bool ApplyVertexInput(GlContextState& cx, DeviceState& s, const DrawCall& call, GLint* first);
    void FillRect(GlContextState& cx, GLuint fbo, const RECT& r, u32 mask, D3DCOLOR colour);
    void UploadManaged(GlContextState& cx, Image& image);
    void WriteTexture(GlContextState& cx, GLuint texture, const Image& source, const RECT& rect, POINT at);

    // The last clear while nothing has been written since: a clear it already covers, of
    // the same buffers to the same values, changes nothing and is not sent.
    struct ClearRecord {
        bool valid = false;
        u64 colour = 0, depth = 0;  // image ids of the target and its depth surface
        u32 flags = 0;
        D3DCOLOR value = 0;
        f32 z = 0;
        u32 stencil = 0;
        RECT rect{};
    };
    ClearRecord lastClear_;
    bool RepeatsLastClear(const DeviceState& s, const std::vector<RECT>& rects, u32 flags, D3DCOLOR color, f32 z,
                          u32 stencil) const;

    std::unique_ptr<GlContexts> contexts_;
    GlContextState states_[2];
    GlContextState* active_ = nullptr;
    bool clipControl_ = false;
    GLuint white_ = 0;  // what a fixed-function stage reads of a texture it cannot sample
    std::unordered_map<u32, GLuint> samplers_;
    std::unordered_map<FixedFunctionKey, std::unique_ptr<GlProgram>, FixedFunctionKeyHash> fixedFunction_;
    u64 viewportGeneration_ = 1, transformGeneration_ = 1;
    D3DXMATRIX worldViewProj_{};
    bool inScene_ = false;
    bool mainFrameOpen_ = false;           // a scene of the main thread began since its last present
    std::atomic<bool> workerDrew_{false};  // the other thread called since the main thread's present
    GLint uniformAlign_ = 256;

    // Objects released on any thread, deleted by the next call that holds a context.
    std::mutex deadMutex_;
    std::vector<std::pair<GLenum, GLuint>> dead_;
    std::atomic<bool> deadPending_[2] = {false, false};  // by context
};

}  // namespace plat
