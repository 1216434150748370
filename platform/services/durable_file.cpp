#include "platform/services/durable_file.h"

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
    // The pid tells a crashed run's leftovers from this run's; the counter keeps two writers of one
    // process apart.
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
} // namespace

FileStatus WriteFileDurably(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    const fs::path temporary = NewTemporaryPath(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
    ReadFileResult result;
    // Non-blocking so that a pipe or device left at the path cannot stall the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        if (errno == ENOENT)
            return result;
        result.Outcome = ReadFileOutcome::Failed;
        result.Message = fmt::format("could not open '{}': {}", path.string(), Reason(errno));
        return result;
    }

    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        result.Outcome = ReadFileOutcome::Failed;
        result.Message = fmt::format("could not read '{}': it is not a regular file", path.string());
        ::close(fd);
        return result;
    }
    result.FileSize = static_cast<std::uint64_t>(info.st_size);
    result.Bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(result.FileSize, maxBytes)));

    std::size_t filled = 0;
    while (filled < result.Bytes.size())
    {
        const ssize_t got = ::read(fd, result.Bytes.data() + filled, result.Bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            result.Outcome = ReadFileOutcome::Failed;
            result.Message = fmt::format("could not read '{}': {}", path.string(), Reason(errno));
            result.Bytes.clear();
            ::close(fd);
            return result;
        }
        if (got == 0)
            break; // shrank since fstat: what was read is the file
        filled += static_cast<std::size_t>(got);
    }
    result.Bytes.resize(filled);
    result.Outcome = ReadFileOutcome::Read;
    ::close(fd);
    return result;
}

FileStatus KeepFileAside(const fs::path& path, std::string_view tag, fs::path* keptAs)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = fmt::format("{}.{}-{}", path.filename().string(), tag, stamp);

    for (int attempt = 1; attempt <= 1000; ++attempt)
    {
        const fs::path candidate =
            FolderOf(path) / (attempt == 1 ? base : fmt::format("{}-{}", base, attempt));
        // A hard link fails when the name is taken, so an earlier kept file can never be replaced.
        // File systems without hard links fall back to a look-then-rename.
        bool moved = false;
        if (::link(path.c_str(), candidate.c_str()) == 0)
            moved = ::unlink(path.c_str()) == 0 || errno == ENOENT;
        else if (errno == EEXIST)
            continue;
        else if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EMLINK)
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

int RemoveStaleTemporaryFiles(const fs::path& path)
{
    const std::string prefix = TemporaryPrefix(path);
    const std::string ownPid = std::to_string(::getpid());
    std::error_code error;
    int removed = 0;
    // Iterated by hand: the range-for's increment throws on a folder that vanishes mid-walk.
    for (fs::directory_iterator it(FolderOf(path), error), end; !error && it != end; it.increment(error))
    {
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        if (rest.substr(0, rest.find('-')) == ownPid)
            continue;
        std::error_code removeError;
        if (fs::remove(entry.path(), removeError))
            ++removed;
    }
    return removed;
}

} // namespace platform
