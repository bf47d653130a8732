// The floor the benchmark frame is measured against: the frame's GPU work written in plain
// GL 3.3, with no engine and no device layer. The same meshes (60-byte vertices skinned by
// the effect files' own GLSL), the same targets and sizes (the 4096 x 4096 shadow map, the
// glow's 1/20 down-scales and six star targets), the same passes: toon body and outline,
// back highlight, self shadow, glow with star streaks, soft filter, depth of field and the
// six screen filters. Where our layer copies a surface to read it, the floor draws into a
// texture or shares the depth buffer instead, as a GL programmer would.
//
// The floor makes its own GL context (a hidden SDL window); run it while no device is
// alive.
#pragma once
#include <time.h>

#include <string>
#include <vector>

#include "platform/math/matrix.h"
#include "scene/mdt_model.h"

namespace glfloor {

struct Mesh {
    std::vector<MdtVertex> vertices;
    std::vector<u16> indices;
    std::vector<D3DXMATRIX> palette;  // entry 0 the mesh's world matrix, then its bones
    u32 flags = 0;                    // MESH_FLAG_*
    f32 lineWidth = 1.0f;
    D3DCOLORVALUE diffuse{1, 1, 1, 1};
};

struct Scene {
    std::vector<Mesh> meshes;
    D3DXMATRIX view{}, projection{};
    D3DXVECTOR3 eye{0, 0, 0};
    D3DXVECTOR3 lightDirection{1, -1, 1};  // towards which the key light shines
    D3DXMATRIX lightViewProjection{};      // of the shadow light
};

struct Effects {
    bool highlight = false, selfShadow = false, glow = false, softFilter = false, depthOfField = false,
         screenFilters = false;
};

// The modes the perf programs measure, each effect alone and all together; an effect's
// cost is its mode's frame time over toon shading alone's.
struct Mode {
    const char* name;
    Effects effects;
};
inline constexpr Mode MODES[] = {
    {"toon shading alone", {}},
    {"back highlight", {true, false, false, false, false, false}},
    {"self shadow", {false, true, false, false, false, false}},
    {"glow", {false, false, true, false, false, false}},
    {"soft filter", {false, false, false, true, false, false}},
    {"depth of field", {false, false, false, false, true, false}},
    {"screen filters (all six)", {false, false, false, false, false, true}},
    {"benchmark chain (no filters)", {true, true, true, true, true, false}},
    {"all together", {true, true, true, true, true, true}},
};
inline constexpr int MODE_COUNT = sizeof(MODES) / sizeof(MODES[0]);

// Processor seconds (all threads) of each part of a frame, measured with glFinish between
// the parts.
struct Parts {
    double clear = 0, shadowMap = 0, scene = 0, highlight = 0, glow = 0, screenFilters = 0, softFilter = 0,
           depthOfField = 0, readBack = 0;
    double total() const
    {
        return clear + shadowMap + scene + highlight + glow + screenFilters + softFilter + depthOfField + readBack;
    }
};

class Floor;

// Processor time of every thread of the program (llvmpipe's included), in seconds: on a
// shared machine it grows with the work done, where wall time grows with the load too.
inline double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Null when there is no GL 3.3 context or an effect file does not compile (why on stderr).
// samples above 1: the frame, the glow's bright image and the focus mask are drawn
// multisampled with that many samples, and resolved where a pass reads them.
Floor* CreateFloor(u32 width, u32 height, const std::string& effectFolder, const Scene& scene, u32 samples = 0);
void DestroyFloor(Floor* floor);

// One frame as the benchmark draws it, ended by a read-back of the frame (as the perf
// programs end theirs). With parts, each part is finished and timed on its own.
void DrawFrame(Floor* floor, const Effects& effects, Parts* parts = nullptr);

// The best mean frame time in milliseconds over rounds of frames; with cpu, the least
// processor time (ms, all threads) per frame of a round too.
double TimeFrames(Floor* floor, const Effects& effects, int rounds, int framesPerRound, double* cpu = nullptr);

// Every mode's best frame time (ms), the modes taking turns in rounds so that a shared
// machine's load does not fall on one mode alone; with bestCpu, the least processor time.
void TimeModes(Floor* floor, int rounds, int framesPerRound, double* best, double* bestCpu = nullptr);

// Our frame times beside the floor's: each mode's time and cost, and their ratios; then
// the same for processor time when both are given.
void PrintRatios(const double* ours, const double* floor, const double* oursCpu = nullptr,
                 const double* floorCpu = nullptr);

// The dancer and the stage from the model files (through the project's MDT reader) in
// their rest pose, with a camera framing the dancer as the benchmark's does. False when a
// file is missing or damaged.
bool LoadBenchmarkScene(const std::string& gameFolder, u32 width, u32 height, Scene* scene);

// The frame of the last DrawFrame, BGRA rows top first.
std::vector<u8> ReadFrame(Floor* floor);

}  // namespace glfloor
