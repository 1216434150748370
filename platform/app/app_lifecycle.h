#pragma once
// What the app does when the platform says the process may end without a normal quit.
//
// A phone ends an app by sending it to the background and killing it later; the kill gives no
// chance to run anything. So whenever SDL says the app is going to the background or is being
// terminated (and, on the desktop, when the window loses focus or is closed, which is where a
// player walks away), every save still waiting in a writer is made durable before the event's
// handler returns (BackgroundWriter::FlushAll).
//
// The handler is an SDL event watch, not the frame loop's event poll: phones deliver these events
// while the app is being suspended, possibly on a thread of their own, and the loop may never see
// another frame. A watch runs synchronously inside whatever sends the event (SDL_PushEvent, the
// platform's pump), on that thread. The flush is thread-safe and touches no scene state; the save
// controller's frame step reports the writes' outcomes as for any other write.
//
// Lifetime: make one after SDL's events are up (AppWindow does, right after SDL_Init) and keep it
// until before SDL_Quit.

#include <SDL.h>

namespace platform
{

class AppLifecycleWatch
{
public:
    AppLifecycleWatch();  ///< adds the watch; SDL's event subsystem must be initialised
    ~AppLifecycleWatch(); ///< removes it
    AppLifecycleWatch(const AppLifecycleWatch&) = delete;
    AppLifecycleWatch& operator=(const AppLifecycleWatch&) = delete;

    /// Why `event` means the process may end soon ("going to the background", ...), or null when
    /// it does not.
    static const char* EndingReason(const SDL_Event& event);

    /// The watch: makes pending writes durable on the events EndingReason names. Always returns 1.
    static int OnEvent(void* userData, SDL_Event* event);
};

} // namespace platform
