#pragma once
// Presentation's answer to gameplay: the haptics, the design events and the money label, each a
// handler of one of GameplayEvents (game/core/gameplay_events.h). Gameplay raises those events and
// never calls presentation; a new reaction (a sound, a flying number) is one more handler here or
// in a file beside it, connected in ListenToGameplay.

namespace game
{

/// Connects presentation's handlers to the gameplay events, for the rest of the process. Call once
/// before the first scene plays; later calls do nothing (the registration and the test fixtures
/// both call it).
void ListenToGameplay();

} // namespace game
