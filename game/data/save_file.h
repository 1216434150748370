#pragma once
// The save file on disk: reading it at start, keeping a damaged one aside, and saving without
// stalling the frame.
//
// Typical use by the save/load controller:
//   SaveFile file(folder);                                  // folder from PersistentData::GetFolder()
//   SaveReadResult read = file.Read(producers, requiredWood); // once, at start
//   if (read.Status == SaveReadStatus::Damaged) file.KeepAside();  // keep it for a bug report
//   if (read.Status == SaveReadStatus::ReadTrimmed) file.KeepNewerAside(); // before it is replaced
//   ...
//   file.Write(saveData);                                   // every save: serialise + hand over
//   for (auto& report : file.TakeWriteReports()) ...        // once a frame: log what reached the disk
//
// Writes go through a BackgroundWriter: a burst of saves (money collection asks for up to 40 a
// second) becomes one durable write of the newest record, at most one a second; the destructor
// writes what is still pending.

#include "game/data/save_data.h"
#include "platform/services/background_writer.h"
#include "platform/services/durable_file.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace game
{

class SaveFile
{
public:
    /// The file's name in the persistent data folder.
    static constexpr std::string_view FileName = "save.vorn";
    /// Suffix tag of a damaged file kept aside: "save.vorn.damaged-<UTC yyyymmdd-hhmmss>".
    static constexpr std::string_view DamagedTag = "damaged";
    /// Suffix tag of the copy kept of a file that holds more than this build reads (a newer build's):
    /// "save.vorn.newer-<UTC yyyymmdd-hhmmss>".
    static constexpr std::string_view NewerTag = "newer";

    /// `folder` is the persistent data folder; the file is `folder` + "/save.vorn".
    explicit SaveFile(
        const std::filesystem::path& folder,
        std::chrono::milliseconds minimumWriteInterval = platform::BackgroundWriter::DefaultMinimumInterval);

    const std::filesystem::path& Path() const { return _path; }

    /// Reads the file into a record shaped for the scene (see ParseSaveData); NotFound and Damaged
    /// give the default record. Also deletes temporary files that a run killed mid-save left behind.
    /// Blocking: call once at start, before the first Write.
    SaveReadResult Read(std::size_t producerCount, std::span<const std::uint16_t> requiredWood);

    /// Moves the file out of the way under a new name in the same folder (never replacing an earlier
    /// kept file), so that the next save does not overwrite a damaged file. `keptAs` gets the name.
    platform::FileStatus KeepAside(std::filesystem::path* keptAs = nullptr);

    /// Keeps a copy of the file as it is (see platform::KeepCopyAside), for a file that holds entries
    /// or bytes this build drops: the next save replaces it, and going back to the build that wrote
    /// it must not lose them. Once per content: `alreadyKept` tells that an earlier run kept it.
    platform::FileStatus KeepNewerAside(std::filesystem::path* keptAs = nullptr, bool* alreadyKept = nullptr);

    /// Serialises `data` and hands the bytes to the writer thread; returns without touching the disk.
    void Write(const SaveData& data);

    /// Blocks until every record handed to Write is on disk (or failed). Not for the frame.
    void Flush() { _writer.Flush(); }

    /// Writes what is pending (a record whose last write failed once more) and stops the writer;
    /// TakeWriteReports then tells how that last write went. For quitting.
    void Close() { _writer.Close(); }

    /// How the durable writes finished since the last call went, oldest first. After a failure the
    /// record is kept: the next Write replaces it, and Close (or the destructor) tries it again.
    std::vector<platform::BackgroundWriter::Report> TakeWriteReports() { return _writer.TakeReports(); }

    /// Durable writes attempted so far; for tests and benchmarks.
    std::uint64_t WriteCount() const { return _writer.WriteCount(); }

private:
    std::filesystem::path _path;
    platform::BackgroundWriter _writer;
};

} // namespace game
