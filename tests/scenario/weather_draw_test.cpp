// Snow and confetti: the particle model's mesh drawn by the toon effect once per particle.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gfx/d3d_constants.h"
#include "scenario/scenario_state.h"
#include "scenario/weather.h"
#include "scene/model.h"
#include "tests/shading/draw_fixture.h"

namespace {

struct WeatherDraw : DrawTest {};

TEST_F(WeatherDraw, FlakesDrawTheParticleMeshOncePerParticleAndHideTheModelAgain)
{
    // The particle model: its root, a child, and the particle frame holding the mesh.
    FrameObject* root = Make();
    FrameObject* particle = Make(Make(root));
    MeshObject* mesh = AddMesh(particle, 0);
    auto* model = MemAllocRecord<ModelObject>();
    model->rootFrame = root;
    root->hidden = 1;
    auto state = std::make_unique<ScenarioState>();
    state->particleModels[0] = state->particleModels[1] = model;

    struct Case {
        int kind;
        u32 depthWrites;  // during the draws: snow leaves them off
    };
    for (const Case c : {Case{2, 0}, Case{3, 0}, Case{4, 1}, Case{5, 1}}) {
        recorder->ClearLog();
        g_Device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
        DrawWeather(*state, c.kind);
        size_t flakes = 0;
        for (const plat::RecordedDraw& draw : recorder->draws()) {
            ASSERT_EQ(draw.stream, mesh->vertexBuffer) << c.kind;
            EXPECT_EQ(draw.renderStates[D3DRS_ZWRITEENABLE], c.depthWrites) << c.kind;
            ++flakes;
        }
        EXPECT_EQ(flakes, static_cast<size_t>(WeatherParticleCount(c.kind))) << c.kind;
        EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), 1u) << c.kind;
        EXPECT_EQ(root->hidden, 1u) << c.kind;  // out of the scene passes again
    }
    state->particleModels[0] = state->particleModels[1] = nullptr;
    MemFree(model);
}

}  // namespace
