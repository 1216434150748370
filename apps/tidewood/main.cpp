// The game executable: the engine's app runs the game's content with the game's components.

#include "platform/app/app.h"

int main(int argc, char** argv)
{
    platform::AppConfig config;
    config.AppName = "Tidewood";
    config.Organisation = "tidewood";
    config.Version = TIDEWOOD_VERSION;
    config.DefaultScene = "scenes/main.scene.json";
    config.BuiltInAssetsDir = TIDEWOOD_ASSETS_DIR;
    return platform::Run(argc, argv, config);
}
