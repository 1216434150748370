#pragma once
// What the runs that watch the game for hours read of their own process.

namespace game::autoplay
{

/// Resident memory of this process in KiB, 0 where the system does not say (read for the log only:
/// the soak and the night compare the readings).
long ResidentKiB();

} // namespace game::autoplay
