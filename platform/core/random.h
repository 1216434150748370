#pragma once
// The one seedable random source of a scene. Deterministic on every platform for a given seed:
// the generator and the mappings to ranges are our own, not the standard library's distributions.

#include <cstdint>

namespace platform
{

class RandomSource
{
public:
    explicit RandomSource(std::uint64_t seed = 0x7469646577ull) { Seed(seed); }
    void Seed(std::uint64_t seed);
    std::uint32_t NextU32();
    /// Uniform in [0, 1], both ends included.
    float Value();
    /// Uniform float in [min, max], both ends included.
    float Range(float min, float max);
    /// Uniform integer in [min, max), upper end excluded; min when max <= min.
    int Range(int min, int max);

private:
    std::uint64_t _state = 0;
    std::uint64_t _inc = 0;
};

/// Static access to the current scene's random source, for component code.
class Random
{
public:
    static void InitState(std::uint64_t seed);
    static float Value();
    static float Range(float min, float max);
    static int Range(int min, int max);
};

} // namespace platform
