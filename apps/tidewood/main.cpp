// The game executable: the engine's app plays the game's content with the game's types.

#include "game/autoplay/autoplay.h"
#include "game/register.h"
#include "platform/app/app.h"

// On Android and iOS this renames main to SDL_main, which SDL's own start-up calls; on the
// desktop it changes nothing.
#include <SDL_main.h>

int main(int argc, char** argv)
{
    platform::AppConfig config;
    config.AppName = "Tidewood";
    config.Version = TIDEWOOD_VERSION;
    config.DefaultScene = "scenes/main.scene.json";
    config.BuiltInAssetsDir = TIDEWOOD_ASSETS_DIR;
    config.RegisterComponents = [] { game::RegisterGameComponents(); };
    config.MakeAutoplay = game::autoplay::MakeAutoplay;
    return platform::Run(argc, argv, config);
}
