#pragma once
// Whole-file writes that survive a crash or power cut, and the reads and renames around them.
//
// `WriteFileDurably` never touches the file it replaces until the new bytes are on disk:
//   1. write the bytes to "<name>.tmp-<pid>-<n>" beside the target (created exclusively, so a name
//      that is taken, or a symbolic link, is never written through: the next n is tried),
//   2. fsync it and close it,
//   3. rename it over the target (atomic on one file system),
//   4. fsync the folder so the rename itself is on disk.
// A crash at any moment leaves the old file or the new one, never a mix; at worst a temporary file
// stays behind, which `RemoveStaleTemporaryFiles` clears on the next start.
//
// All functions are blocking file-system calls: keep them off the frame (see BackgroundWriter).
// They may be called from any thread and never throw.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

struct [[nodiscard]] FileStatus
{
    bool Ok = true;
    std::string Message; ///< when !Ok: names the file, the step that failed and the system's reason

    explicit operator bool() const { return Ok; }
};

/// Replaces `path` with `bytes` through a temporary file, a rename and fsyncs (see above). On any
/// failure the old file is left as it was and no temporary file remains.
FileStatus WriteFileDurably(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

enum class ReadFileOutcome
{
    Read,     ///< `Bytes` holds the file (at most `maxBytes` of it)
    NotFound, ///< no file at that path
    Failed,   ///< it exists but could not be read; `Message` says why
};

struct [[nodiscard]] ReadFileResult
{
    ReadFileOutcome Outcome = ReadFileOutcome::NotFound;
    std::vector<std::uint8_t> Bytes;
    std::uint64_t FileSize = 0; ///< the whole file's size in bytes, even when only `maxBytes` were read
    std::string Message;
};

/// Writes every byte to the open file `fd`, going on after short writes and interruptions. On
/// failure `error` is the errno (ENOSPC when the system wrote nothing and said nothing).
bool WriteAll(int fd, std::span<const std::uint8_t> bytes, int& error);

/// Reads up to `maxBytes` from the start of `path`. A symbolic link at `path` is not followed: Failed.
ReadFileResult ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

/// Renames `path` to "<name>.<tag>-<UTC yyyymmdd-hhmmss>" in the same folder, adding "-2", "-3"…
/// when that name is taken: an earlier kept file is never replaced. `keptAs` (optional) gets the
/// new path. The file is never deleted or copied.
FileStatus KeepFileAside(const std::filesystem::path& path, std::string_view tag,
                         std::filesystem::path* keptAs = nullptr);

/// Keeps a copy of `path` under "<name>.<tag>-<UTC yyyymmdd-hhmmss>" (numbered like KeepFileAside)
/// and leaves `path` where it is, so that a later replacement of `path` cannot lose its content.
/// The copy is a hard link where the file system has them (a durable replacement puts a new file at
/// `path` and leaves the linked one alone), else a copy of the bytes. At most once per content:
/// when a file named "<name>.<tag>-*" already holds the same bytes, nothing is made and
/// `alreadyKept` (optional) is set. `keptAs` (optional) gets the kept file's path either way.
FileStatus KeepCopyAside(const std::filesystem::path& path, std::string_view tag,
                         std::filesystem::path* keptAs = nullptr, bool* alreadyKept = nullptr);

/// Deletes every temporary file of `path` ("<name>.tmp-*") that earlier runs left behind when they
/// were killed mid-write, whatever process id their names carry (a container may give every run the
/// same one). Call once at start, before the first write of `path` by this process: a write in
/// progress would lose its temporary file (and fail, leaving the old file). Returns how many were
/// removed.
int RemoveStaleTemporaryFiles(const std::filesystem::path& path);

} // namespace platform
