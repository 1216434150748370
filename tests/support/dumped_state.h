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

/// The object at `path` in a dump the executable wrote (`--dump`); null when there is none.
const nlohmann::json* ObjectAt(const nlohmann::json& dump, std::string_view path);
/// The first component of `type` on an object of such a dump; null when it has none.
const nlohmann::json* ComponentOf(const nlohmann::json& object, std::string_view type);

} // namespace tidewood::test
