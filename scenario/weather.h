// Weather over the 3D scene: rain as 2D streak sprites, snow and confetti as small models
// tumbling through a box of the scene. One particle table serves every kind; it is made at
// the first draw and kept for the whole run.
#pragma once
#include "platform/types.h"

struct ScenarioState;

constexpr i32 WEATHER_PARTICLES = 105;

struct WeatherParticle {
    f32 x, y;   // layout units
    f32 depth;  // 0.09 to 1, 1 nearest
    f32 spin;   // radians
};

extern WeatherParticle g_WeatherParticles[WEATHER_PARTICLES];
extern i32 g_WeatherParticlesMade;

// A generator of values 0 to 32767 (rand()'s range).
using WeatherRandom = i32 (*)();

// Particles of a kind: 49 or 99 rain drops (0, 1) or snowflakes (2, 3), 99 confetti (4, 5),
// none for other kinds.
i32 WeatherParticleCount(i32 kind);
void MakeWeatherParticles(WeatherRandom random);
// A drop falls 1000 to 2000 layout units a second by its depth and respawns above the top
// at a new x once it passes 728.
void UpdateRainDrop(WeatherParticle& p, f32 dt, WeatherRandom random);
// A flake falls 100 units a second, respawns above the top with a new x and spin once it
// passes 600, and spins 5 radians a second, even-numbered ones one way, odd the other.
void UpdateFlake(WeatherParticle& p, i32 index, f32 dt, WeatherRandom random);
// The flake's place in the scene (x -102..102, y about -16..166, z -90..46).
void FlakeScenePosition(const WeatherParticle& p, f32 out[3]);
// Confetti colour of particle i: red, white, yellow, blue (0x00BBGGRR).
u32 ConfettiColor(i32 index);

// Draws kind `kind` (0 to 5; others nothing) inside the caller's open scene.
void DrawWeather(ScenarioState& state, int kind);
