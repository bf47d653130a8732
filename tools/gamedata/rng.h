// The one random source of the builder: a seeded xorshift, so every build makes the same bytes.
#pragma once
#include "platform/types.h"

namespace gamedata {

// Deterministic generator for noise, sparkles and particles (xorshift).
class Rng {
public:
    explicit Rng(u32 seed) : state_(seed ? seed : 0x9E3779B9u) {}
    u32 Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // 0..1
    float Unit() { return float(Next() >> 8) / 16777216.0f; }
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

private:
    u32 state_;
};

}  // namespace gamedata
