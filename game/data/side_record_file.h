#pragma once
// The side record on disk (game/data/side_record.h): read once at start, written beside the save
// the durable way (platform/services/durable_file.h, through a BackgroundWriter of its own).
//
// Typical use:
//   SideRecordFile file(folder);          // folder from PersistentData::GetFolder()
//   SideReadResult read = file.Read();    // once, at start; Damaged and Newer are kept aside
//   file.SetLatest(record);               // on the main thread, whenever it changed (every frame)
//   file.Write();                         // with every save: the latest record, stamped now
//   ... the app goes to the background: BackgroundWriter::FlushAll stamps and writes the latest
//   file.Close();                         // at quit: stamped and written once more
//
// The record is stamped with the wall clock (WallClock) when it is handed to the writer, so the time
// last played is that of the last save, of going to the background, or of the quit.

#include "game/data/side_record.h"
#include "platform/services/background_writer.h"
#include "platform/services/durable_file.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace game
{

class SideRecordFile
{
public:
    static constexpr std::string_view FileName = "side_record.vorn";
    static constexpr std::string_view DamagedTag = "damaged"; ///< "side_record.vorn.damaged-<time>"
    static constexpr std::string_view NewerTag = "newer";     ///< "side_record.vorn.newer-<time>"

    explicit SideRecordFile(
        const std::filesystem::path& folder,
        std::chrono::milliseconds minimumWriteInterval = platform::BackgroundWriter::DefaultMinimumInterval);
    ~SideRecordFile();
    SideRecordFile(const SideRecordFile&) = delete;
    SideRecordFile& operator=(const SideRecordFile&) = delete;

    const std::filesystem::path& Path() const { return _path; }

    /// Reads the file: it must be a regular file (no link, pipe or device) of at most
    /// SideRecord::MaxFileBytes. A damaged file is moved aside, a newer build's copied aside (a later
    /// write replaces it), and either reads as NotFound's default record. Removes temporary files
    /// of killed writes first. Blocking: call once at start.
    SideReadResult Read();

    /// The record the next write carries (its LastPlayedUnixSeconds is replaced by the stamp).
    void SetLatest(const SideRecord& record);
    /// Stamps the latest record with the wall clock and hands it to the writer; never blocks.
    void Write();
    /// Blocks until what Write handed over is on disk (tests).
    void Flush() { _writer.Flush(); }
    /// Writes the latest record once more and stops the writer (quitting).
    void Close();
    std::vector<platform::BackgroundWriter::Report> TakeWriteReports() { return _writer.TakeReports(); }

private:
    std::filesystem::path _path;
    std::mutex _mutex; ///< guards _latest: the background flush stamps it on its own thread
    SideRecord _latest;
    bool _written = false;              ///< Write ran once: before that there is nothing of this run to keep
    platform::BackgroundWriter _writer; ///< last: stops (and leaves FlushAll's list) first
};

} // namespace game
