#pragma once
// Bounded, typed reads: the one way the game reads a file it did not write itself this run
// (content, replays, the earlier report of --compare, the save, the settings).
//
// A read takes the file's kind, which says how large such a file may be and whether a symbolic
// link is followed. The file must be a regular file: a folder, a pipe (FIFO), a device or a
// socket is refused at once, also behind a link, so nothing can block the start (a FIFO opens
// without waiting for a writer) or be read until memory runs out (/dev/zero). A file over its
// kind's size is refused before a byte is read, unless the kind keeps the start of a larger file
// (the save, whose reader says what was cut). Every refusal names the file and what it is.
//
//   static constexpr platform::FileKind Replay{"replay file", 64 << 20};
//   platform::FileRead read = platform::ReadBoundedFile(path, Replay);
//   if (!read.Ok()) { Log::Error("{}", read.Message); return ExitBadInput; }
//   Parse(read.Bytes);
//
// Blocking only on the disk itself; any thread; never throws.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace platform
{

/// What a kind of file may be; declared once by its reader, beside the parser.
struct FileKind
{
    std::string_view Name;          ///< for messages: "content file", "replay file", "save file"
    std::uint64_t MaxBytes = 0;     ///< the largest such file; larger ones are refused
    bool FollowLinks = true;        ///< false: a symbolic link at the path is refused, never read through
    bool KeepStartOfLarger = false; ///< true: a larger file gives its first MaxBytes (FileSize tells)
};

enum class FileReadOutcome
{
    Read,     ///< `Bytes` holds the file (or its first MaxBytes, with KeepStartOfLarger)
    NotFound, ///< nothing at the path
    Refused,  ///< not a regular file, a link where links are not followed, or over the size limit
    Failed,   ///< a regular file the system would not open or read
};

struct [[nodiscard]] FileRead
{
    FileReadOutcome Outcome = FileReadOutcome::NotFound;
    std::string Bytes;
    std::uint64_t FileSize = 0; ///< the whole file's size, even when only its start was kept
    std::string Message;        ///< unless Read: "'assets/x.json' is a pipe (FIFO), not a regular file"

    bool Ok() const { return Outcome == FileReadOutcome::Read; }
};

/// Reads the file at `path` as a file of `kind` (see the top).
FileRead ReadBoundedFile(const std::filesystem::path& path, const FileKind& kind);

/// The same checks for a reader that parses as it reads: `take` is handed the file in pieces of at
/// most `pieceBytes`, in order, and returns false to stop early. It is shown at most MaxBytes + 1
/// bytes, so a parser that counts can say where the limit was crossed. Bytes stays empty.
FileRead ReadBoundedFileInPieces(const std::filesystem::path& path, const FileKind& kind,
                                 std::size_t pieceBytes,
                                 const std::function<bool(std::string_view piece)>& take);

/// What is at `path` when it is not a regular file ("a folder", "a pipe (FIFO)", "a device"),
/// or "" for a regular file or nothing at all; links are followed. For messages of callers that
/// check a path before they hand it on.
std::string NonRegularFileKind(const std::filesystem::path& path);

} // namespace platform
