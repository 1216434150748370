#pragma once
// A player small scenes can stand in: the component with every part it moves, turns and animates
// through (mover, animator, graphics, board, IK targets, pile pivot), so a test about a place the
// player walks into needs no more than a name and a position.

#include "support/temp_content.h"

#include <string>

namespace tidewood::test
{

/// A root object `name` at `position` (a JSON array) carrying a complete player. `fields` (JSON
/// members, each followed by a comma) go first into the Player component; its pile grows from the
/// child "Pivot", one unit up. Running puffs come from the pool `smokePool` names (a scene path;
/// empty leaves the field unset).
std::string PlayerObject(const std::string& name, const std::string& position, const std::string& smokePool,
                         const std::string& fields = "");

/// Writes the running puff's prefab into `content` and returns a root pool object `name` of it.
std::string SmokePool(TempContent& content, const std::string& name);

} // namespace tidewood::test
