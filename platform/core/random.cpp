#include "platform/core/random.h"

#include "platform/core/scene.h"

#include <algorithm>

namespace platform
{

// PCG32 (XSH RR): small, fast, and the same sequence everywhere.
void RandomSource::Seed(std::uint64_t seed)
{
    _state = 0;
    _inc = (seed << 1u) | 1u;
    NextU32();
    _state += seed;
    NextU32();
}

std::uint32_t RandomSource::NextU32()
{
    const std::uint64_t old = _state;
    _state = old * 6364136223846793005ull + _inc;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float RandomSource::Value()
{
    // 24 bits over 2^24 - 1 reaches both 0 and 1 exactly.
    return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float RandomSource::Range(float min, float max)
{
    // At Value() == 1, min + (max - min) can round one ulp past max: hold the draw to the ends
    // (either way round, a reversed range is allowed).
    const float v = min + (max - min) * Value();
    return min <= max ? std::clamp(v, min, max) : std::clamp(v, max, min);
}

int RandomSource::Range(int min, int max)
{
    if (max <= min)
        return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min +
                            static_cast<std::int64_t>((static_cast<std::uint64_t>(NextU32()) * span) >> 32));
}

void Random::InitState(std::uint64_t seed)
{
    Scene::Current().GetRandom().Seed(seed);
}
float Random::Value()
{
    return Scene::Current().GetRandom().Value();
}
float Random::Range(float min, float max)
{
    return Scene::Current().GetRandom().Range(min, max);
}
int Random::Range(int min, int max)
{
    return Scene::Current().GetRandom().Range(min, max);
}

} // namespace platform
