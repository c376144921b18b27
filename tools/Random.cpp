#include "tools/Random.h"

#include <chrono>

void TimeSeededRandom::SeedFromTimeOfDay()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    engine_.seed(std::uint32_t(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}
