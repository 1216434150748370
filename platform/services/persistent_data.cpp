/*
 * Chooses the data folder, the override first and SDL's preference path second, then tidies its
 * name and makes sure it exists as a directory. Only the override is stored, so each GetFolder
 * call repeats the work and sees the latest choice.
 */
#include "platform/services/persistent_data.h"

#include <SDL.h>
#include <fmt/format.h>
#include <mutex>
#include <system_error>

namespace platform
{
namespace fs = std::filesystem;

namespace
{
std::mutex g_mutex;
fs::path g_override; // empty: SDL's preference folder
} // namespace

void PersistentData::SetFolderOverride(fs::path folder)
{
    std::lock_guard lock(g_mutex);
    g_override = std::move(folder);
}

PersistentDataFolder PersistentData::GetFolder()
{
    PersistentDataFolder result;
    {
        // The override is copied under the lock, so the slower SDL and file system calls below run
        // without holding it.
        std::lock_guard lock(g_mutex);
        result.Folder = g_override;
    }
    if (result.Folder.empty())
    {
        char* pref = SDL_GetPrefPath(Organization, Application);
        if (pref == nullptr)
        {
            result.Message = fmt::format("could not find the persistent data folder: {}", SDL_GetError());
            return result;
        }
        result.Folder = pref;
        // SDL allocated the string, so SDL must free it, after the path has copied it.
        SDL_free(pref);
    }

    // "dir/" and "dir" name the same folder; keep the form that "/save.vorn" can be appended to.
    std::string text = result.Folder.string();
    // "/data//" becomes "/data", while the root "/" stays whole because of the size check.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    result.Folder = text;

    std::error_code error;
    fs::create_directories(result.Folder, error);
    if (!error && !fs::is_directory(result.Folder, error))
        error = std::make_error_code(std::errc::not_a_directory);
    if (error)
    {
        result.Message = fmt::format("could not use '{}' as the persistent data folder: {}",
                                     result.Folder.string(), error.message());
        return result;
    }
    result.Ok = true;
    return result;
}

} // namespace platform
