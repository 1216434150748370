#include "support/window_game.h"

#include "game/register.h"
#include "platform/app/app.h"

#include <SDL.h>
#include <cstdlib>

namespace tidewood::test
{
namespace
{

/// Keeps the X server's own input and focus changes out of the queue: the suite's parallel tests
/// share one display, so another test's window opening takes the focus from this one (which lets go
/// of a held finger). The events a test queues name no window and pass.
int OnlyQueuedInput(void*, SDL_Event* event)
{
    switch (event->type)
    {
    case SDL_WINDOWEVENT:
        return event->window.windowID == 0;
    case SDL_MOUSEMOTION:
        return event->motion.windowID == 0;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event->button.windowID == 0;
    case SDL_MOUSEWHEEL:
        return 0;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return event->tfinger.windowID == 0;
    default:
        return 1;
    }
}

} // namespace

int RunGameInWindow(const std::vector<std::string>& switches,
                    const std::function<void(platform::Scene&, std::int64_t frame)>& beforeFrame)
{
    std::vector<std::string> args = {"tidewood"};
    args.insert(args.end(), switches.begin(), switches.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    platform::AppConfig config;
    config.BuiltInAssetsDir = TIDEWOOD_ASSETS_DIR;
    config.RegisterComponents = [] { game::RegisterGameComponents(); };
    config.BeforeWindowFrame = [&](platform::Scene& scene, std::int64_t frame)
    {
        if (frame == 1) // SDL is up now
            SDL_SetEventFilter(OnlyQueuedInput, nullptr);
        beforeFrame(scene, frame);
    };
    return platform::Run(int(argv.size()), argv.data(), config);
}

bool HaveDisplay()
{
    return std::getenv("DISPLAY") != nullptr;
}

} // namespace tidewood::test
