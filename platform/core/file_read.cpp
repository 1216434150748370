#include "platform/core/file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{

std::string_view KindOfMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe (FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return S_ISREG(mode) ? "" : "not a file";
}

/// Closes the descriptor on every way out.
struct Descriptor
{
    int Fd = -1;
    ~Descriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

FileRead Refusal(FileReadOutcome outcome, std::string message)
{
    FileRead read;
    read.Outcome = outcome;
    read.Message = std::move(message);
    return read;
}

/// Opens `path` as a file of `kind`: Read (with FileSize set and nothing read yet) once `file`
/// holds a regular file, else the refusal.
FileRead OpenChecked(const std::filesystem::path& path, const FileKind& kind, Descriptor& file)
{
    const std::string shown = path.string();
    // Looked at first only for the message: what decides is the open descriptor below, so a file
    // swapped in between cannot slip through.
    struct stat linkInfo
    {
    };
    const bool isLink = ::lstat(path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);
    const std::string notThrough =
        fmt::format("'{}' is a symbolic link, which a {} may not be", shown, kind.Name);
    if (isLink && !kind.FollowLinks)
        return Refusal(FileReadOutcome::Refused, notThrough);

    // Non-blocking, so that a pipe opens at once instead of waiting for a writer that never comes;
    // a regular file reads the same either way.
    file.Fd = ::open(path.c_str(),
                     O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (kind.FollowLinks ? 0 : O_NOFOLLOW));
    if (file.Fd < 0)
    {
        const int error = errno;
        if (error == ENOENT)
            return Refusal(FileReadOutcome::NotFound,
                           isLink ? fmt::format("'{}' is a symbolic link to nothing", shown)
                                  : fmt::format("'{}' does not exist", shown));
        if (error == ELOOP)
            return Refusal(FileReadOutcome::Refused, notThrough);
        return Refusal(FileReadOutcome::Failed,
                       fmt::format("'{}' cannot be opened: {}", shown, std::strerror(error)));
    }
    struct stat info
    {
    };
    if (::fstat(file.Fd, &info) != 0)
        return Refusal(FileReadOutcome::Failed,
                       fmt::format("'{}' cannot be read: {}", shown, std::strerror(errno)));
    if (!S_ISREG(info.st_mode))
        return Refusal(FileReadOutcome::Refused,
                       fmt::format("'{}' is {}{}, not a regular file; a {} must be one", shown,
                                   isLink ? "a symbolic link to " : "", KindOfMode(info.st_mode), kind.Name));
    FileRead opened;
    opened.Outcome = FileReadOutcome::Read;
    opened.FileSize = static_cast<std::uint64_t>(info.st_size);
    return opened;
}

/// Reads up to `room` bytes into `out` from its current size on; false (and `error`) on a failure.
bool ReadUpTo(int fd, std::string& out, std::size_t room, int& error)
{
    const std::size_t start = out.size();
    out.resize(start + room);
    std::size_t filled = 0;
    while (filled < room)
    {
        const ssize_t got = ::read(fd, out.data() + start + filled, room - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            error = errno;
            out.resize(start + filled);
            return false;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    out.resize(start + filled);
    return true;
}

} // namespace

std::string NonRegularFileKind(const std::filesystem::path& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return std::string(KindOfMode(info.st_mode));
}

FileRead ReadBoundedFile(const std::filesystem::path& path, const FileKind& kind)
{
    Descriptor file;
    FileRead read = OpenChecked(path, kind, file);
    if (!read.Ok())
        return read;
    if (read.FileSize > kind.MaxBytes && !kind.KeepStartOfLarger)
        return Refusal(FileReadOutcome::Refused,
                       fmt::format("'{}' is {} bytes; a {} may hold at most {}", path.string(), read.FileSize,
                                   kind.Name, kind.MaxBytes));
    // One byte past the limit tells a file that grew since it was opened from one that fits.
    int error = 0;
    const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(read.FileSize, kind.MaxBytes) + 1);
    if (!ReadUpTo(file.Fd, read.Bytes, room, error))
        return Refusal(FileReadOutcome::Failed,
                       fmt::format("'{}' cannot be read: {}", path.string(), std::strerror(error)));
    if (read.Bytes.size() > kind.MaxBytes)
    {
        if (!kind.KeepStartOfLarger)
            return Refusal(
                FileReadOutcome::Refused,
                fmt::format("'{}' grew past {} bytes while it was read; a {} may hold at most that",
                            path.string(), kind.MaxBytes, kind.Name));
        read.Bytes.resize(static_cast<std::size_t>(kind.MaxBytes));
        read.FileSize = std::max<std::uint64_t>(read.FileSize, kind.MaxBytes + 1);
    }
    return read;
}

FileRead ReadBoundedFileInPieces(const std::filesystem::path& path, const FileKind& kind,
                                 std::size_t pieceBytes,
                                 const std::function<bool(std::string_view piece)>& take)
{
    Descriptor file;
    FileRead read = OpenChecked(path, kind, file);
    if (!read.Ok())
        return read;
    // The reader is shown up to one byte past the limit, so that it can say where it was crossed.
    std::uint64_t left = kind.MaxBytes + 1;
    int error = 0;
    while (left > 0)
    {
        std::string piece;
        if (!ReadUpTo(file.Fd, piece, static_cast<std::size_t>(std::min<std::uint64_t>(left, pieceBytes)),
                      error))
            return Refusal(FileReadOutcome::Failed,
                           fmt::format("'{}' cannot be read: {}", path.string(), std::strerror(error)));
        if (piece.empty() || !take(piece))
            break;
        left -= piece.size();
    }
    return read;
}

} // namespace platform
