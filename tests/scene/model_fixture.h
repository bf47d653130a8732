// A recording device, a registry and the fixed frames around each test, the light table
// empty and the shading values at their start, and models made from descriptions through
// the writer and ParseModelImage. Every model is released at the end, and then the scene
// root, so the sanitizer build sees any leak; no light slot may stay taken.
#pragma once
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/graphics.h"
#include "core/object.h"
#include "core/random.h"
#include "render/transforms.h"
#include "scene/frame.h"
#include "scene/light.h"
#include "scene/model.h"
#include "scene/model_load.h"
#include "tests/platform/gfx/recording_fixture.h"
#include "tests/scene/mdt_fixtures.h"

struct ModelTest : ::testing::Test {
    void SetUp() override
    {
        d3d = plat::CreateRecordingDirect3D();
        D3DPRESENT_PARAMETERS p = plat::TestPresentParameters(64, 48);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &g_Device),
                  S_OK);
        ClearLightTable();
        CreateObjectRegistry();
        CreateFixedFrames();
        ResetShadingValues();
    }
    static void ResetShadingValues() { g_FieldOfView = 0.25f; }
    void TearDown() override
    {
        for (ModelObject* model : models)
            ReleaseModel(model);
        EXPECT_EQ(g_SceneRoot->childCount, 4) << "a model left frames under the scene root";
        ReleaseFixedFrames();
        DestroyObjectRegistry();
        SetRandomSource(nullptr);
        EXPECT_EQ(g_LightSlotMask, 0u) << "a light outlived its model";
        plat::SafeRelease(g_Device);
        plat::SafeRelease(d3d);
    }

    // The model of the file, kept for release at the end; null when it did not parse.
    ModelObject* Load(const MdtFile& file, ModelShading* shading = nullptr)
    {
        std::vector<u8> bytes = WriteOrDie(file);
        ModelObject* model = ParseModelImage(bytes.data(), static_cast<u32>(bytes.size()), "", shading);
        if (model)
            models.push_back(model);
        return model;
    }

    std::vector<ModelObject*> models;
    plat::Direct3D* d3d = nullptr;
};

// A model of two frames whose "Body" frame stands at y = time on the motion axis (0 to
// 100), with the given motion table.
inline MdtFile TimelineModel(const std::vector<MotionEntry>& motions)
{
    MdtFile file;
    file.root.id = 1;
    file.root.name = "Root";
    MdtFrame body;
    body.id = 2;
    body.name = "Body";
    file.root.children = {body};
    file.motion.name = "Timeline";
    file.motion.length = 100.0f;
    file.motion.tracks = {{"Body", 2, {MakeKey(0, {0, 0, 0}), MakeKey(100, {0, 100, 0})}}};
    file.trailer.motions = motions;
    return file;
}

// The model's frame of that name (FindFrameByName below its root), or null.
inline FrameObject* Named(ModelObject* model, const char* name)
{
    FrameObject* frame = nullptr;
    FindFrameByName(model->rootFrame, name, &frame);
    return frame;
}

inline f32 BodyHeight(const ModelObject* model) { return model->rootFrame->children[0]->local._42; }
