#include "platform/render/resolution_scale.h"

#include "platform/core/class_state.h"

#include <algorithm>
#include <atomic>

namespace platform
{
namespace
{

std::atomic<float> g_factor{ResolutionScale::Max};

// Content sets it: every loaded scene starts at full resolution.
[[maybe_unused]] const bool g_resetsWithScenes = []
{
    RegisterClassStateReset([] { g_factor.store(ResolutionScale::Max); });
    return true;
}();

} // namespace

float ResolutionScale::Factor()
{
    return g_factor.load();
}

void ResolutionScale::SetFactor(float factor)
{
    // NaN fails both comparisons of clamp's bounds; treat it as "no scaling".
    g_factor.store(factor == factor ? std::clamp(factor, Min, Max) : Max);
}

} // namespace platform
