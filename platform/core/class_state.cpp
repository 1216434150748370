#include "platform/core/class_state.h"

#include <vector>

namespace platform
{
namespace
{
// Function-local so that statics of any translation unit may register during their own start-up.
std::vector<std::function<void()>>& Resets()
{
    static std::vector<std::function<void()>> resets;
    return resets;
}
} // namespace

void RegisterClassStateReset(std::function<void()> reset)
{
    Resets().push_back(std::move(reset));
}

void ResetClassState()
{
    for (auto& reset : Resets())
        reset();
}

} // namespace platform
