/*
 * Ties an SDL event watch to an object's lifetime and flushes pending writes when an event
 * suggests the process may end. EndingReason both decides and supplies the wording for the log: a
 * null result leaves the event alone, and any other makes OnEvent wait for
 * BackgroundWriter::FlushAll on the calling thread.
 */
#include "platform/app/app_lifecycle.h"

#include "platform/core/log.h"
#include "platform/services/background_writer.h"

#include <chrono>

namespace platform
{

AppLifecycleWatch::AppLifecycleWatch()
{
    SDL_AddEventWatch(&AppLifecycleWatch::OnEvent, this);
}

AppLifecycleWatch::~AppLifecycleWatch()
{
    // SDL matches a watch by callback and user data together, so both must equal what the
    // constructor passed.
    SDL_DelEventWatch(&AppLifecycleWatch::OnEvent, this);
}

const char* AppLifecycleWatch::EndingReason(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_APP_WILLENTERBACKGROUND:
        return "going to the background";
    case SDL_APP_DIDENTERBACKGROUND:
        return "in the background";
    case SDL_APP_TERMINATING:
        return "terminating";
    case SDL_QUIT:
        return "quitting";
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            return "losing the window's focus";
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            return "closing the window";
        return nullptr;
    default:
        return nullptr;
    }
}

int AppLifecycleWatch::OnEvent(void* /*userData*/, SDL_Event* event)
{
    const char* reason = event ? EndingReason(*event) : nullptr;
    if (!reason)
        return 1;
    const auto start = std::chrono::steady_clock::now();
    const std::size_t flushed = BackgroundWriter::FlushAll();
    // Stays quiet when no writer had anything waiting, as one departure can raise several of these
    // events.
    if (flushed > 0)
    {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        Log::Info("The app is {}: what was waiting to be written is on disk ({} file writer{}, {:.1f} ms)",
                  reason, flushed, flushed == 1 ? "" : "s", ms);
    }
    // SDL ignores a watch's return value, so the event still reaches the queue.
    return 1;
}

} // namespace platform
