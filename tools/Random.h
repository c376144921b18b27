#pragma once

#include <cstdint>
#include <random>

// Uniform numbers 0 <= r < 1 for the air brush.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual float Next() = 0;
};

// The program's generator, seeded from the time of day at start-up.
class TimeSeededRandom final : public RandomSource {
public:
    void SeedFromTimeOfDay();
    // 24 random bits over 2^24: strictly below 1, which a float built from more bits is not.
    float Next() override { return float(engine_() >> 8) / 16777216.0f; }

private:
    std::mt19937 engine_;
};
