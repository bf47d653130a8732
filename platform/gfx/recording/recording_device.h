// The recording graphics backend for unit tests: the device keeps its whole state and its
// Direct3D rules, GPU images live in memory (clears, fills and copies work on them), draws
// are recorded but not rasterised, and any call can be made to fail.
#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx/backend.h"

namespace plat {

struct RecordedCall {
    std::string name;
    std::vector<u64> args;
};

// What the device looked like at one draw.
struct RecordedDraw {
    u32 type = 0, primitiveCount = 0, vertexCount = 0;
    bool indexed = false;
    i32 baseVertex = 0;
    u32 startIndex = 0;
    u32 fvf = 0;
    u32 stride = 0;
    std::vector<u8> vertices;  // a draw from memory: its vertices
    const VertexBuffer* stream = nullptr;
    const IndexBuffer* indices = nullptr;
    u32 renderStates[RENDER_STATE_SLOTS];
    u32 samplerStates[MAX_SAMPLERS][SAMPLER_STATE_SLOTS];
    u32 stageStates[MAX_TEXTURE_STAGES][STAGE_STATE_SLOTS];
    const Texture* textures[MAX_SAMPLERS];
    const Image* renderTarget = nullptr;
    const Image* depthStencil = nullptr;
    D3DVIEWPORT9 viewport{};
    RECT scissor{};
    const Program* program = nullptr;
    std::vector<u8> constants;  // the parameter block as the draw saw it
};

struct RecordingOptions {
    D3DDISPLAYMODE desktop{1280, 1024, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes;  // empty: the common sizes up to the desktop's
    u32 maxSamples = 4;
    u32 maxTextureSize = 8192;
    u32 shaderVersion = 0x0300;  // major in bits 8-15
    std::string description = "Recording device";
    u32 refusedBehaviors = 0;  // CreateDevice fails when its flags hold any of these
    // When set, receives the device type and behaviour flags of every CreateDevice.
    std::vector<std::pair<u32, u32>>* deviceRequests = nullptr;
};

class Recorder final : public CallTracer {
public:
    HRESULT Trace(const char* call, std::initializer_list<u64> args) override;

    // The next `times` calls of that name, after `skip` more, fail with `result`.
    void FailCall(std::string_view name, HRESULT result, u32 times = 1, u32 skip = 0);
    // Forgets every failure still to come.
    void ClearFailures();
    std::vector<RecordedCall> calls() const;
    size_t CountCalls(std::string_view name) const;
    const std::vector<RecordedDraw>& draws() const { return draws_; }
    u32 presents() const { return presents_; }
    void ClearLog();

    // Backend side.
    void AddDraw(RecordedDraw draw) { draws_.push_back(std::move(draw)); }
    void CountPresent() { ++presents_; }

private:
    struct Failure {
        std::string name;
        HRESULT result;
        u32 times, skip;
    };
    mutable std::mutex mutex_;
    std::vector<RecordedCall> calls_;
    std::vector<Failure> failures_;
    std::vector<RecordedDraw> draws_;
    u32 presents_ = 0;
};

Direct3D* CreateRecordingDirect3D(const RecordingOptions& options = {});
// The recorder of a recording device; null for other devices.
Recorder* GetRecorder(Device* device);
// The pixels of a DEFAULT-pool colour image of a recording device, B G R A, top row first.
const std::vector<u8>* RecordedPixels(const Image& image);

}  // namespace plat
