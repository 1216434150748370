#include "platform/services/durable_file.h"

#include "platform/core/file_read.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform
{
namespace fs = std::filesystem;

namespace
{
std::string Reason(int error)
{
    return std::generic_category().message(error);
}

fs::path FolderOf(const fs::path& path)
{
    fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

std::string TemporaryPrefix(const fs::path& path)
{
    return path.filename().string() + ".tmp-";
}

fs::path NewTemporaryPath(const fs::path& path)
{
    // The pid and the counter keep two live writers apart; a leftover of an earlier run that had the
    // same pid (containers give the game the same one every time) is stepped over by the caller,
    // which creates the file exclusively and takes the next name when one is taken.
    static std::atomic<unsigned> counter{0};
    return FolderOf(path) / fmt::format("{}{}-{}", TemporaryPrefix(path), ::getpid(), ++counter);
}

FileStatus Failure(std::string message)
{
    return {false, std::move(message)};
}

// Makes a rename in `folder` durable. File systems that cannot sync a folder say EINVAL; their
// renames are as durable as they get, so that is not a failure.
FileStatus SyncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Failure(
            fmt::format("could not open folder '{}' to sync it: {}", folder.string(), Reason(errno)));
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0 && error != EINVAL)
        return Failure(fmt::format("could not sync folder '{}': {}", folder.string(), Reason(error)));
    return {};
}

} // namespace

bool WriteAll(int fd, std::span<const std::uint8_t> bytes, int& error)
{
    const std::uint8_t* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0)
    {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            error = written < 0 ? errno : ENOSPC;
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

FileStatus WriteFileDurably(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    // O_EXCL also refuses a symbolic link at the name, so the bytes only ever go into a new file.
    constexpr int Attempts = 100;
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < Attempts && fd < 0; ++attempt)
    {
        temporary = NewTemporaryPath(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return Failure(fmt::format("could not save '{}': creating '{}' failed: {}", path.string(),
                                   temporary.filename().string(), Reason(errno)));

    int error = 0;
    const char* step = nullptr;
    if (!WriteAll(fd, bytes, error))
        step = "writing";
    else if (::fsync(fd) != 0)
        step = "syncing", error = errno;
    if (::close(fd) != 0 && step == nullptr)
        step = "closing", error = errno;
    if (step == nullptr && ::rename(temporary.c_str(), path.c_str()) != 0)
        step = "renaming", error = errno;
    if (step != nullptr)
    {
        ::unlink(temporary.c_str());
        return Failure(fmt::format("could not save '{}': {} '{}' failed: {}; the previous file is unchanged",
                                   path.string(), step, temporary.filename().string(), Reason(error)));
    }

    FileStatus synced = SyncFolder(FolderOf(path));
    if (!synced)
        synced.Message = fmt::format("saved '{}' but {}", path.string(), synced.Message);
    return synced;
}

ReadFileResult ReadWholeFile(const fs::path& path, std::size_t maxBytes)
{
    // The shared bounded read (platform/core/file_read.h): a pipe or device left at the path cannot
    // stall it, and a symbolic link is not followed (the file could be anything anywhere).
    const FileRead read = ReadBoundedFile(path, {"file of ours", maxBytes, false, true});
    ReadFileResult result;
    result.FileSize = read.FileSize;
    result.Message = read.Message;
    switch (read.Outcome)
    {
    case FileReadOutcome::Read:
        result.Outcome = ReadFileOutcome::Read;
        result.Bytes.assign(read.Bytes.begin(), read.Bytes.end());
        break;
    case FileReadOutcome::NotFound:
        result.Outcome = ReadFileOutcome::NotFound;
        result.Message.clear();
        break;
    case FileReadOutcome::Refused:
    case FileReadOutcome::Failed:
        result.Outcome = ReadFileOutcome::Failed;
        break;
    }
    return result;
}

namespace
{
std::string StampedName(const fs::path& path, std::string_view tag)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    return fmt::format("{}.{}-{}", path.filename().string(), tag, stamp);
}

fs::path Candidate(const fs::path& path, const std::string& base, int attempt)
{
    return FolderOf(path) / (attempt == 1 ? base : fmt::format("{}-{}", base, attempt));
}

bool LinksUnsupported(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK;
}

// Writes `bytes` to a new file `path` (never an existing one) and syncs it.
bool WriteNewFile(const fs::path& path, std::span<const std::uint8_t> bytes, int& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        error = errno;
        return false;
    }
    bool ok = WriteAll(fd, bytes, error);
    if (ok && ::fsync(fd) != 0)
        ok = false, error = errno;
    if (::close(fd) != 0 && ok)
        ok = false, error = errno;
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

constexpr std::size_t KeptCopyLimit = 16 * 1024 * 1024;
} // namespace

FileStatus KeepFileAside(const fs::path& path, std::string_view tag, fs::path* keptAs)
{
    const std::string base = StampedName(path, tag);
    for (int attempt = 1; attempt <= 1000; ++attempt)
    {
        const fs::path candidate = Candidate(path, base, attempt);
        // A hard link fails when the name is taken, so an earlier kept file can never be replaced.
        // File systems without hard links fall back to a look-then-rename.
        bool moved = false;
        if (::link(path.c_str(), candidate.c_str()) == 0)
            moved = ::unlink(path.c_str()) == 0 || errno == ENOENT;
        else if (errno == EEXIST)
            continue;
        else if (LinksUnsupported(errno))
        {
            struct stat info
            {
            };
            if (::lstat(candidate.c_str(), &info) == 0)
                continue;
            moved = ::rename(path.c_str(), candidate.c_str()) == 0;
        }
        if (!moved)
            return Failure(fmt::format("could not keep '{}' aside as '{}': {}", path.string(),
                                       candidate.filename().string(), Reason(errno)));
        if (keptAs != nullptr)
            *keptAs = candidate;
        return SyncFolder(FolderOf(path));
    }
    return Failure(
        fmt::format("could not keep '{}' aside: every name like '{}' is taken", path.string(), base));
}

FileStatus KeepCopyAside(const fs::path& path, std::string_view tag, fs::path* keptAs, bool* alreadyKept)
{
    if (alreadyKept != nullptr)
        *alreadyKept = false;
    const ReadFileResult original = ReadWholeFile(path, KeptCopyLimit);
    if (original.Outcome != ReadFileOutcome::Read)
        return Failure(fmt::format("could not keep a copy of '{}': {}", path.string(),
                                   original.Outcome == ReadFileOutcome::NotFound ? "there is no such file"
                                                                                 : original.Message));

    // An earlier run may have kept this very content already (it quit before its first save).
    const std::string prefix = fmt::format("{}.{}-", path.filename().string(), tag);
    std::error_code error;
    for (fs::directory_iterator it(FolderOf(path), error), end; !error && it != end; it.increment(error))
    {
        if (!it->path().filename().string().starts_with(prefix))
            continue;
        const ReadFileResult kept = ReadWholeFile(it->path(), KeptCopyLimit);
        if (kept.Outcome == ReadFileOutcome::Read && kept.FileSize == original.FileSize &&
            kept.Bytes == original.Bytes)
        {
            if (keptAs != nullptr)
                *keptAs = it->path();
            if (alreadyKept != nullptr)
                *alreadyKept = true;
            return {};
        }
    }

    const std::string base = StampedName(path, tag);
    for (int attempt = 1; attempt <= 1000; ++attempt)
    {
        const fs::path candidate = Candidate(path, base, attempt);
        int failure = 0;
        bool made = ::link(path.c_str(), candidate.c_str()) == 0;
        if (!made)
        {
            failure = errno;
            if (LinksUnsupported(failure) || failure == EXDEV)
                made = WriteNewFile(candidate, original.Bytes, failure);
        }
        if (!made && failure == EEXIST)
            continue;
        if (!made)
            return Failure(fmt::format("could not keep a copy of '{}' as '{}': {}", path.string(),
                                       candidate.filename().string(), Reason(failure)));
        if (keptAs != nullptr)
            *keptAs = candidate;
        return SyncFolder(FolderOf(path));
    }
    return Failure(
        fmt::format("could not keep a copy of '{}': every name like '{}' is taken", path.string(), base));
}

int RemoveStaleTemporaryFiles(const fs::path& path)
{
    const std::string prefix = TemporaryPrefix(path);
    std::error_code error;
    int removed = 0;
    // Iterated by hand: the range-for's increment throws on a folder that vanishes mid-walk.
    for (fs::directory_iterator it(FolderOf(path), error), end; !error && it != end; it.increment(error))
    {
        const fs::path& entry = it->path();
        if (!entry.filename().string().starts_with(prefix))
            continue;
        // unlink removes files and symbolic links (never what a link points to), and leaves folders.
        if (::unlink(entry.c_str()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace platform
