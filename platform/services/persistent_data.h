#pragma once
// The folder where the game keeps what must outlive a run (the save file, the analytics log).
//
// By default it is SDL's per-user preference folder for "tidewood"/"Tidewood" (on desktop Linux
// $XDG_DATA_HOME/Tidewood). The app's `--data-dir` replaces it for the whole process; the choice is
// process configuration, like the command line, so scene loads do not reset it.

#include <filesystem>
#include <string>

namespace platform
{

struct [[nodiscard]] PersistentDataFolder
{
    bool Ok = false;
    std::filesystem::path Folder; ///< without a trailing separator: append "/name" to get a file in it
    std::string Message;          ///< when !Ok: the folder tried and why it cannot be used
};

class PersistentData
{
public:
    static constexpr const char* Organization = "tidewood";
    static constexpr const char* Application = "Tidewood";

    /// Uses `folder` instead of the default from now on (the app's `--data-dir`); an empty path goes
    /// back to the default. Call before the scene starts; not meant to change during play.
    static void SetFolderOverride(std::filesystem::path folder);

    /// The folder in use, created with its parents if missing. Fails (with a message) when the folder
    /// cannot be created or is not a folder.
    static PersistentDataFolder GetFolder();
};

} // namespace platform
