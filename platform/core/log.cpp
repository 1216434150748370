#include "platform/core/log.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace
{
struct Feed
{
    std::mutex Mutex;
    std::vector<std::pair<int, LogListener>> Listeners;
    int NextHandle = 0;
    std::shared_ptr<spdlog::logger> Logger;
    std::shared_ptr<spdlog::sinks::sink> Console;
    std::shared_ptr<spdlog::sinks::sink> File;

    Feed()
    {
        Console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        Logger = std::make_shared<spdlog::logger>("tidewood", spdlog::sinks_init_list{Console});
        Logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        Logger->set_level(spdlog::level::info);
        Logger->flush_on(spdlog::level::warn);
    }
};

Feed& TheFeed()
{
    static Feed feed;
    return feed;
}

std::string Reason(int error)
{
    return std::generic_category().message(error);
}

// Moves "<path>.<n-1>" to "<path>.<n>" down to "<path>" to "<path>.1"; the oldest falls off the
// end. Renames never follow a symbolic link: one in the chain moves as a link, its target untouched.
// Returns why the current log could not be moved (0 when it was, or when there was none): a new
// log in its place would destroy it.
int RotateLogFiles(const std::string& path)
{
    for (int n = Log::KeptLogFiles; n >= 1; --n)
    {
        const std::string from = n == 1 ? path : fmt::format("{}.{}", path, n - 1);
        if (::rename(from.c_str(), fmt::format("{}.{}", path, n).c_str()) != 0 && n == 1 && errno != ENOENT)
            return errno;
    }
    return 0;
}

// Creates a fresh log file at `path`. O_EXCL makes creation refuse whatever is already there,
// a symbolic link included, so nothing but a new file of ours is ever written.
int CreateLogFile(const std::string& path, int& error)
{
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    error = fd < 0 ? errno : 0;
    return fd;
}

// The log file: every message goes straight to the file with one write, so what a crash leaves
// behind is every line logged before it. At `MaxLogFileBytes` the files rotate once more.
class LogFileSink final : public spdlog::sinks::base_sink<std::mutex>
{
public:
    LogFileSink(std::string path, int fd) : _path(std::move(path)), _fd(fd) {}
    ~LogFileSink() override
    {
        if (_fd >= 0)
            ::close(_fd);
    }

    /// Rotates the logs at `path` and opens a new one; `problem` says why not when it returns null.
    static std::shared_ptr<LogFileSink> Open(const std::string& path, std::string& problem)
    {
        struct stat info
        {
        };
        if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        {
            problem = fmt::format("the log file '{}' is a symbolic link, which the game does not follow; "
                                  "this run logs to the terminal only",
                                  path);
            return nullptr;
        }
        if (const int error = RotateLogFiles(path); error != 0)
        {
            problem =
                fmt::format("cannot move the last run's log '{}' aside to keep it: {}; this run logs to the "
                            "terminal only",
                            path, Reason(error));
            return nullptr;
        }
        int error = 0;
        const int fd = CreateLogFile(path, error);
        if (fd < 0)
        {
            problem = fmt::format("cannot write the log file '{}': {}; this run logs to the terminal only",
                                  path, Reason(error));
            return nullptr;
        }
        return std::make_shared<LogFileSink>(path, fd);
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        if (_fd < 0)
            return;
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        if (_written > 0 && _written + line.size() > Log::MaxLogFileBytes)
            Reopen();
        const char* next = line.data();
        std::size_t left = line.size();
        while (_fd >= 0 && left > 0)
        {
            const ssize_t done = ::write(_fd, next, left);
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
                break; // a full disk: the terminal still has the message
            next += done;
            left -= static_cast<std::size_t>(done);
            _written += static_cast<std::uint64_t>(done);
        }
    }
    void flush_() override {}

private:
    void Reopen()
    {
        ::close(_fd);
        _fd = -1;
        _written = 0;
        if (RotateLogFiles(_path) != 0)
            return; // the full file stays; the terminal still has every message
        int error = 0;
        _fd = CreateLogFile(_path, error);
    }

    std::string _path;
    int _fd = -1;
    std::uint64_t _written = 0;
};

spdlog::level::level_enum LevelOf(LogType type)
{
    switch (type)
    {
    case LogType::Error:
    case LogType::Assert:
    case LogType::Exception:
        return spdlog::level::err;
    case LogType::Warning:
        return spdlog::level::warn;
    case LogType::Log:
        break;
    }
    return spdlog::level::info;
}
} // namespace

void Log::Write(LogType type, std::string_view message)
{
    Feed& feed = TheFeed();
    std::lock_guard lock(feed.Mutex);
    feed.Logger->log(LevelOf(type), "{}", message);
    for (auto& [handle, listener] : feed.Listeners)
        listener(type, message);
}

int Log::AddListener(LogListener listener)
{
    Feed& feed = TheFeed();
    std::lock_guard lock(feed.Mutex);
    feed.Listeners.emplace_back(++feed.NextHandle, std::move(listener));
    return feed.NextHandle;
}

void Log::RemoveListener(int handle)
{
    Feed& feed = TheFeed();
    std::lock_guard lock(feed.Mutex);
    std::erase_if(feed.Listeners, [handle](auto& l) { return l.first == handle; });
}

namespace
{
// Lets the feed's listeners be held by an ordinary Connection. Never destroyed: a connection may be
// dropped by a static's destructor after this translation unit's statics are gone.
struct FeedConnections final : detail::EventCore
{
    void Disconnect(std::uint64_t id) override { Log::RemoveListener(static_cast<int>(id)); }
};

const std::shared_ptr<FeedConnections>& TheFeedConnections()
{
    static const auto* connections =
        new std::shared_ptr<FeedConnections>(std::make_shared<FeedConnections>());
    return *connections;
}
} // namespace

Connection Log::Listen(LogListener listener)
{
    return Connection(TheFeedConnections(), static_cast<std::uint64_t>(AddListener(std::move(listener))));
}

namespace
{
void RebuildSinks(Feed& feed, bool console)
{
    auto& sinks = feed.Logger->sinks();
    sinks.clear();
    if (console)
        sinks.push_back(feed.Console);
    if (feed.File)
        sinks.push_back(feed.File);
}
bool g_console = true;
} // namespace

bool Log::SetFile(const std::string& path)
{
    Feed& feed = TheFeed();
    std::string problem;
    {
        std::lock_guard lock(feed.Mutex);
        // The old file is closed before the rotation, which may move it.
        feed.File.reset();
        RebuildSinks(feed, g_console);
        if (!path.empty())
        {
            if (std::shared_ptr<LogFileSink> file = LogFileSink::Open(path, problem))
            {
                file->set_formatter(
                    std::make_unique<spdlog::pattern_formatter>("[%Y-%m-%d %H:%M:%S.%e] [%l] %v"));
                feed.File = std::move(file);
            }
        }
        RebuildSinks(feed, g_console);
    }
    // Said once, through the log itself, so that the feed and the terminal both have the reason.
    if (!problem.empty())
        Warning("Log: {}", problem);
    return problem.empty();
}

void Log::SetConsole(bool enabled)
{
    Feed& feed = TheFeed();
    std::lock_guard lock(feed.Mutex);
    g_console = enabled;
    RebuildSinks(feed, g_console);
}

struct LogCapture::Impl
{
    mutable std::mutex Mutex;
    std::vector<Entry> Entries;
};

LogCapture::LogCapture() : _impl(new Impl)
{
    _handle = Log::AddListener(
        [impl = _impl](LogType type, std::string_view message)
        {
            std::lock_guard lock(impl->Mutex);
            impl->Entries.push_back({type, std::string(message)});
        });
}

LogCapture::~LogCapture()
{
    Log::RemoveListener(_handle);
    delete _impl;
}

std::vector<LogCapture::Entry> LogCapture::Entries() const
{
    std::lock_guard lock(_impl->Mutex);
    return _impl->Entries;
}

int LogCapture::Count(LogType type, std::string_view message) const
{
    std::lock_guard lock(_impl->Mutex);
    return static_cast<int>(std::count_if(_impl->Entries.begin(), _impl->Entries.end(),
                                          [&](const Entry& e)
                                          { return e.Type == type && e.Message == message; }));
}

bool LogCapture::Contains(std::string_view fragment) const
{
    std::lock_guard lock(_impl->Mutex);
    return std::any_of(_impl->Entries.begin(), _impl->Entries.end(),
                       [&](const Entry& e) { return e.Message.find(fragment) != std::string::npos; });
}

void LogCapture::Clear()
{
    std::lock_guard lock(_impl->Mutex);
    _impl->Entries.clear();
}

} // namespace platform
