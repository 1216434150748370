#pragma once
// What the dump says a component's play state is, for tests that check state the way a script
// outside the game would.

#include "platform/core/scene.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace tidewood::test
{

/// The "state" member of the first component of `type` on the object at `path`, as the scene's
/// dump writes it now; null when there is no such component or it declares no play state.
nlohmann::json DumpedState(const platform::Scene& scene, std::string_view path, std::string_view type);

} // namespace tidewood::test
