// libFuzzer target of the whole model load: the input is parsed as a model, or (when it is a
// motion file) applied to a loaded sample model. A damaged input must give no model and
// leave nothing in the scene; a model must release without a trace.
#include <cstdlib>
#include <vector>

#include "core/graphics.h"
#include "core/object.h"
#include "platform/gfx/recording/recording_device.h"
#include "render/transforms.h"
#include "scene/frame.h"
#include "scene/light.h"
#include "scene/model.h"
#include "scene/model_load.h"
#include "tools/mdt/mdt_writer.h"

namespace {

std::vector<u8> g_sample;
plat::Direct3D* g_d3d = nullptr;

// A small model with a frame tree and a motion set, for the motion files to land on.
std::vector<u8> SampleBytes()
{
    MdtFile file;
    file.root.id = 1;
    file.root.name = "Root";
    for (u32 i = 0; i < 4; ++i) {
        MdtFrame child;
        child.id = 2 + i;
        child.name = "Bone" + std::to_string(i);
        file.root.children.push_back(child);
    }
    AnimKey key = ANIM_KEY_UNUSED;
    key.time = 0.0f;
    file.motion.tracks = {{"Bone0", 2, {key}}, {"Bone1", 3, {key}}};
    file.trailer.motions = {MotionEntry{}};
    std::vector<u8> bytes;
    WriteMdtFile(file, &bytes);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Meshes need a device: the recording one, kept for the whole run.
    g_d3d = plat::CreateRecordingDirect3D();
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 48;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.Windowed = 1;
    g_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &g_Device);
    ClearLightTable();
    CreateObjectRegistry();
    CreateFixedFrames();
    g_sample = SampleBytes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    i32 frames = g_SceneRoot->childCount;
    if (ModelObject* model = ParseModelImage(data, static_cast<u32>(size), "")) {
        UpdateModel(model, 0.5f);
        ReleaseModel(model);
    } else {
        ModelObject* target = ParseModelImage(g_sample.data(), static_cast<u32>(g_sample.size()), "");
        if (!target)
            std::abort();
        ParseMotionImage(data, static_cast<u32>(size), target);
        SetModelMotion(target, 0);
        UpdateModel(target, 0.5f);
        ReleaseModel(target);
    }
    if (g_SceneRoot->childCount != frames || g_LightSlotMask != 0)
        std::abort();
    return 0;
}
