/*
 * Loads and saves one JSON object without making the caller handle file errors. Reading yields the
 * file's object, or an empty one with an outcome and, for damage, a message. Saving hands the text
 * to a background writer and collects its failures for the log, so a value is known to have
 * reached the disk, or failed, only after Flush.
 */
#include "platform/services/settings_file.h"

#include "platform/core/log.h"

#include <fmt/format.h>

namespace platform
{

// Leftovers are cleared here because this object has submitted no write yet; later, the cleanup
// could delete the temporary file of a write in progress.
SettingsFile::SettingsFile(std::filesystem::path folder) : _path(std::move(folder) / FileName)
{
    (void)RemoveStaleTemporaryFiles(_path);
}

SettingsFile::ReadResult SettingsFile::Read()
{
    ReadResult result;
    // The shared bounded read: no link followed, nothing but a regular file, at most this much.
    const ReadFileResult file = ReadWholeFile(_path, MaxBytes + 1);
    std::string fault;
    // A missing file is no fault: the result keeps NotFound and an empty object, and nothing is
    // renamed.
    if (file.Outcome == ReadFileOutcome::NotFound)
        return result;
    if (file.Outcome == ReadFileOutcome::Failed)
        fault = file.Message;
    else if (file.FileSize > MaxBytes)
        fault = fmt::format("'{}' holds {} bytes, more than a settings file ever does ({})", _path.string(),
                            file.FileSize, MaxBytes);
    else
    {
        // Files of up to 16384 bytes get here. The last argument turns exceptions off, so
        // malformed text comes back as a discarded value.
        nlohmann::json parsed = nlohmann::json::parse(file.Bytes.begin(), file.Bytes.end(), nullptr, false);
        if (parsed.is_discarded())
            fault = fmt::format("'{}' is not JSON", _path.string());
        else if (!parsed.is_object())
            fault = fmt::format("'{}' is not a JSON object", _path.string());
        else
        {
            result.What = Outcome::Read;
            result.Values = std::move(parsed);
            return result;
        }
    }
    // Every fault ends here. Renaming frees the name, so the next Write cannot replace the damaged
    // content.
    result.What = Outcome::Damaged;
    std::filesystem::path keptAs;
    const FileStatus kept = KeepFileAside(_path, DamagedTag, &keptAs);
    result.Message = kept.Ok ? fmt::format("The settings were damaged ({}); kept as {}, using the defaults",
                                           fault, keptAs.string())
                             : fmt::format("The settings were damaged ({}) and could not be kept aside ({}); "
                                           "using the defaults",
                                           fault, kept.Message);
    return result;
}

void SettingsFile::Write(const nlohmann::json& values)
{
    const std::string text = values.dump(2) + "\n";
    _writer.Submit(_path, std::vector<std::uint8_t>(text.begin(), text.end()));
    ReportWrites();
}

void SettingsFile::Flush()
{
    _writer.Flush();
    ReportWrites();
}

void SettingsFile::ReportWrites()
{
    // Reports are collected only during Write and Flush, so a background failure may be logged one
    // call later.
    for (const BackgroundWriter::Report& report : _writer.TakeReports())
        if (!report.Ok)
            Log::Warning("The settings could not be saved: " + report.Message);
}

} // namespace platform
