#pragma once
// How the game asks the app to start the scene again from its files (a player's "start over"): the
// loop ends its current frame, the scene goes down as on a quit (pending saves made durable) and
// the same scene loads afresh. Main thread.

namespace platform
{

class RestartRequest
{
public:
    /// Asks for a restart after the current frame.
    static void Ask();
    /// A restart has been asked for and not yet taken.
    static bool Asked();
    /// Clears the request; true when there was one.
    static bool Take();
};

} // namespace platform
