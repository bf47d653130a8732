/*
 * Checks the weather particle code against fixed inputs: particle counts per kind, the ranges
 * newly made particles fall in, how rain and flakes move and respawn, where a flake sits in the
 * scene, the confetti colours, and the depth states around rain drawing. Random values come from
 * functions passed in, so each respawn position can be checked exactly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/frame_clock.h"
#include "core/graphics.h"
#include "platform/gfx/d3d_constants.h"
#include "render/frame_ops.h"
#include "render/sprite.h"
#include "scenario/scenario_state.h"
#include "scenario/weather.h"
#include "tests/bench/bench_fixture.h"

namespace {

// Each call to Fixed returns whatever g_Value holds, so a test sets it before a respawn and can
// predict the position and spin.
i32 g_Value = 0;
i32 Fixed() { return g_Value; }
// Masked to 15 bits, giving 0 to 32767.
i32 Seeded() { return std::rand() & 0x7FFF; }

}  // namespace

TEST(Weather, CountsByKind)
{
    // Kinds 0 to 5 only; anything outside, negative included, has no particles.
    const i32 want[] = {49, 99, 49, 99, 99, 99};
    for (i32 kind = 0; kind < 6; ++kind)
        EXPECT_EQ(WeatherParticleCount(kind), want[kind]) << kind;
    EXPECT_EQ(WeatherParticleCount(6), 0);
    EXPECT_EQ(WeatherParticleCount(-1), 0);
}

TEST(Weather, ParticlesAreMadeWithinTheirRanges)
{
    // A fixed seed makes the checked ranges repeatable from run to run.
    std::srand(99);
    MakeWeatherParticles(Seeded);
    EXPECT_EQ(g_WeatherParticlesMade, 1);
    for (const WeatherParticle& p : g_WeatherParticles) {
        EXPECT_TRUE(p.x >= -10 && p.x <= 809) << p.x;
        EXPECT_TRUE(p.y >= -128 && p.y <= 727) << p.y;
        EXPECT_TRUE(p.depth > 0.09f && p.depth <= 1.0f) << p.depth;
        EXPECT_TRUE(p.spin >= -0.5f && p.spin <= 0.49f) << p.spin;
    }
}

TEST(Weather, RainFallsByDepthAndRespawnsAboveTheTop)
{
    // At depth 0 a drop falls 100 pixels in 0.1 s, and at depth 1 it falls 200.
    WeatherParticle near{100, 0, 1.0f, 0}, far{100, 0, 0.0f, 0};
    UpdateRainDrop(near, 0.1f, Fixed);
    UpdateRainDrop(far, 0.1f, Fixed);
    EXPECT_FLOAT_EQ(near.y, 200.0f);
    EXPECT_FLOAT_EQ(far.y, 100.0f);

    g_Value = 1234;
    WeatherParticle drop{100, 727.0f, 0.5f, 0};
    UpdateRainDrop(drop, 0.001f, Fixed);
    // Past the bottom a drop respawns above the top: 1234 % 600 = 34 gives y = -162, and 1234 %
    // 820 = 414 gives x = 404.
    EXPECT_FLOAT_EQ(drop.y, -128.0f - 1234 % 600);
    EXPECT_FLOAT_EQ(drop.x, 1234 % 820 - 10.0f);
}

TEST(Weather, FlakesDriftSpinAndRespawnWithANewSpin)
{
    WeatherParticle even{0, 0, 0.5f, 0.0f}, odd{0, 0, 0.5f, 0.0f};
    UpdateFlake(even, 2, 0.1f, Fixed);
    UpdateFlake(odd, 3, 0.1f, Fixed);
    EXPECT_FLOAT_EQ(even.y, 10.0f);
    EXPECT_FLOAT_EQ(even.spin, 0.5f);
    EXPECT_FLOAT_EQ(odd.spin, -0.5f);

    g_Value = 77;
    WeatherParticle flake{0, 599.5f, 0.5f, 3.0f};
    UpdateFlake(flake, 0, 0.01f, Fixed);
    EXPECT_FLOAT_EQ(flake.y, -128.0f - 77);
    // 77 gives y = -205 and spin 0.27 + 0.05 = 0.32.
    EXPECT_FLOAT_EQ(flake.spin, (77 - 50) / 100.0f + 0.05f);

    f32 pos[3];
    FlakeScenePosition({400, 600, 0.4f, 0}, pos);
    EXPECT_FLOAT_EQ(pos[0], 0.0f);
    EXPECT_FLOAT_EQ(pos[1], 0.0f);
    EXPECT_FLOAT_EQ(pos[2], 0.0f);
    FlakeScenePosition({0, 0, 1.0f, 0}, pos);
    EXPECT_FLOAT_EQ(pos[0], -100.0f);
    EXPECT_FLOAT_EQ(pos[1], 75.0f);
    EXPECT_FLOAT_EQ(pos[2], -90.0f);

    EXPECT_EQ(ConfettiColor(0), 0x00FF0000u);
    EXPECT_EQ(ConfettiColor(5), 0x00FFFFFFu);
    EXPECT_EQ(ConfettiColor(6), 0x00FFFF00u);
    EXPECT_EQ(ConfettiColor(7), 0x000000FFu);
}

TEST(Weather, RainDrawsItsDropsAndRestoresTheDepthTest)
{
    RecordingScreen screen;
    // Turned on first so the test can see it come back after the drops.
    g_Device->SetRenderState(D3DRS_ZENABLE, 1);
    auto state = std::make_unique<ScenarioState>();
    ASSERT_EQ(CreateBlankSprite(&state->rainSprite, 8, 32, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0), 1);
    BeginSceneOnce();
    for (i32 kind : {0, 1}) {
        screen.recorder->ClearLog();
        DrawWeather(*state, kind);
        const auto& draws = screen.recorder->draws();
        ASSERT_EQ(draws.size(), static_cast<size_t>(WeatherParticleCount(kind)));
        // The drops ignore depth; what follows them gets its depth test and writes back.
        EXPECT_EQ(draws[0].renderStates[D3DRS_ZENABLE], 0u);
        u32 depthTest = 0, depthWrite = 0;
        g_Device->GetRenderState(D3DRS_ZENABLE, &depthTest);
        g_Device->GetRenderState(D3DRS_ZWRITEENABLE, &depthWrite);
        EXPECT_EQ(depthTest, 1u);
        EXPECT_EQ(depthWrite, 1u);
    }
    // Snow without its model draws nothing.
    screen.recorder->ClearLog();
    // Kind 2 is snow, and state has no particle model, so there is nothing to draw.
    DrawWeather(*state, 2);
    EXPECT_TRUE(screen.recorder->draws().empty());
    ReleaseSlot(state->rainSprite);
}
