/*
 * Keeps the newest side record in memory and stamps a copy with the current time whenever one is
 * handed to the background writer. That happens on an ordinary write, on a flush of all writers
 * and on closing, and the first of these has to come before the other two do anything. The mutex
 * covers the record and the flag that remembers this first write. Reading is separate: it touches
 * neither, and sets aside a file it cannot use.
 */
#include "game/data/side_record_file.h"

#include "game/data/wall_clock.h"

#include <fmt/format.h>

namespace game
{

SideRecordFile::SideRecordFile(const std::filesystem::path& folder,
                               std::chrono::milliseconds minimumWriteInterval)
    : _path(folder / FileName), _writer(minimumWriteInterval)
{
    // Going to the background writes the moment it went, not that of the last save.
    _writer.SetBeforeFlushAll(
        [this]
        {
            std::lock_guard lock(_mutex);
            // Without this test, a flush before the first Write would replace the file on disk
            // with a record this run has not filled in yet.
            if (!_written)
                return;
            SideRecord stamped = _latest;
            stamped.LastPlayedUnixSeconds = WallClock::NowUnixSeconds();
            _writer.Submit(_path, SerializeSideRecord(stamped));
        });
}

SideRecordFile::~SideRecordFile()
{
    // The callback captures `this` and uses the mutex and the record, so it is removed before the
    // members are destroyed. After Close this merely clears it again.
    _writer.SetBeforeFlushAll(nullptr);
}

SideReadResult SideRecordFile::Read()
{
    platform::RemoveStaleTemporaryFiles(_path);
    // One byte more than the longest valid record tells a file that is too long from one that fits.
    platform::ReadFileResult file = platform::ReadWholeFile(_path, SideRecord::MaxFileBytes + 1);
    SideReadResult result;
    switch (file.Outcome)
    {
    case platform::ReadFileOutcome::NotFound:
        return result;
    case platform::ReadFileOutcome::Failed:
        result.Status = SideReadStatus::Damaged;
        result.Message = fmt::format("The side record is damaged: {}; the game starts as if there were none",
                                     file.Message);
        break;
    case platform::ReadFileOutcome::Read:
        if (file.FileSize > SideRecord::MaxFileBytes)
        {
            result.Status = SideReadStatus::Damaged;
            result.Message = fmt::format("The side record '{}' is damaged ({} bytes, more than the {} of the "
                                         "longest record); the game starts as if there were none",
                                         _path.string(), file.FileSize, SideRecord::MaxFileBytes);
            break;
        }
        result = ParseSideRecord(file.Bytes, fmt::format("The side record '{}'", _path.string()));
        break;
    }
    if (result.Status == SideReadStatus::Read)
        return result;

    std::filesystem::path keptAs;
    // A newer build's file is intact, so it is copied and stays in place until the next write; a
    // damaged or unreadable one is moved away.
    const platform::FileStatus kept = result.Status == SideReadStatus::Newer
                                          ? platform::KeepCopyAside(_path, NewerTag, &keptAs)
                                          : platform::KeepFileAside(_path, DamagedTag, &keptAs);
    result.Message += kept.Ok ? fmt::format("; it was kept as {}", keptAs.string())
                              : fmt::format("; it could not be kept aside: {}", kept.Message);
    result.Record = {};
    return result;
}

void SideRecordFile::SetLatest(const SideRecord& record)
{
    std::lock_guard lock(_mutex);
    _latest = record;
}

void SideRecordFile::Write()
{
    std::vector<std::uint8_t> bytes;
    {
        std::lock_guard lock(_mutex);
        _written = true;
        SideRecord stamped = _latest;
        stamped.LastPlayedUnixSeconds = WallClock::NowUnixSeconds();
        bytes = SerializeSideRecord(stamped);
    }
    _writer.Submit(_path, std::move(bytes));
}

void SideRecordFile::Close()
{
    // From here on the final record comes from the Write below and not from the flush callback.
    _writer.SetBeforeFlushAll(nullptr);
    bool written = false;
    {
        // The lock is confined to this block because Write takes the same non-recursive mutex;
        // calling it with the lock held would deadlock.
        std::lock_guard lock(_mutex);
        written = _written;
    }
    if (written)
        Write();
    _writer.Close();
}

} // namespace game
