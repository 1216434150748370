#pragma once
// Every haptic of the game goes through here: nothing plays while the player has switched them off.

#include "platform/services/haptics.h"

namespace game
{

/// Plays `kind` when the save record's HapticEnabled is true.
void PlayHaptic(platform::HapticKind kind);

} // namespace game
