#pragma once
// The player's settings in their own small file beside the save ("settings.json" in the persistent
// data folder), so that switching the music off never rewrites the save and a damaged settings
// file never costs progress.
//
// The file is one JSON object; what its keys mean is the caller's. A file that cannot be used (not
// JSON, not an object, larger than MaxBytes, not a regular file) is kept aside as
// "settings.json.damaged-<UTC yyyymmdd-hhmmss>" and the caller starts from its defaults; a missing
// file is simply the defaults. Writes are durable (durable_file.h) and made off the frame by a
// background writer, at most one per MinimumInterval while changes keep coming; the destructor
// writes what is still pending. Main thread, apart from the writer's own.

#include "platform/services/background_writer.h"
#include "platform/services/durable_file.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace platform
{

class SettingsFile
{
public:
    static constexpr std::string_view FileName = "settings.json";
    static constexpr std::string_view DamagedTag = "damaged";
    static constexpr std::size_t MaxBytes = 16 * 1024; ///< a settings file is a few hundred bytes
    static constexpr std::chrono::milliseconds MinimumInterval{250};

    enum class Outcome
    {
        Read,     ///< `Values` holds the file's object
        NotFound, ///< no file yet: defaults
        Damaged,  ///< kept aside (or not, `Message` says): defaults
    };
    struct ReadResult
    {
        Outcome What = Outcome::NotFound;
        nlohmann::json Values = nlohmann::json::object();
        std::string Message; ///< Damaged: what was wrong and where the file went; ready to log
    };

    /// `folder` is the persistent data folder.
    explicit SettingsFile(std::filesystem::path folder);

    const std::filesystem::path& Path() const { return _path; }

    ReadResult Read();
    /// Hands `values` to the writer; the file is replaced durably soon after.
    void Write(const nlohmann::json& values);
    /// Blocks until every write handed over is on disk or has failed; logs a failure.
    void Flush();

private:
    void ReportWrites();

    std::filesystem::path _path;
    BackgroundWriter _writer{MinimumInterval};
};

} // namespace platform
