/*
 * Checks the save record on every request, so a toggle acts immediately.
 */
#include "game/presentation/haptic_feedback.h"

#include "game/world/save_load.h"

namespace game
{

void PlayHaptic(platform::HapticKind kind)
{
    if (SaveLoad::Data().HapticEnabled)
        platform::Haptics::Play(kind);
}

} // namespace game
