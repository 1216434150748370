#pragma once
// How the game asks the app to start again from its files (a player's "start over"): the loop ends
// after the current frame, the scene goes down as on a quit (pending saves made durable), the
// request's step runs with no scene alive (the one moment no save can be written behind its back),
// and the same scene loads afresh. Main thread.

#include <functional>

namespace platform
{

class RestartRequest
{
public:
    /// Asks for a restart after the current frame; `betweenScenes` (may be empty) runs after the
    /// old scene is gone and before the new one loads. A second ask replaces the first.
    static void Ask(std::function<void()> betweenScenes = {});
    /// A restart has been asked for and not yet taken.
    static bool Asked();
    /// Clears the request and hands over its step; false when there was none.
    static bool Take(std::function<void()>* betweenScenes = nullptr);
};

} // namespace platform
