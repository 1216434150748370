#pragma once
// Logging over spdlog, and the log-message feed that the debug overlay and tests listen to.
//
// `Log::Info/Warning/Error` may be called from any thread. Feed listeners are called on the thread
// that logged, under the feed's lock: a listener must be quick and must not log itself.

#include "platform/core/event.h"

#include <cstdint>
#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

enum class LogType
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

using LogListener = std::function<void(LogType type, std::string_view message)>;

class Log
{
public:
    static void Info(std::string_view message) { Write(LogType::Log, message); }
    static void Warning(std::string_view message) { Write(LogType::Warning, message); }
    static void Error(std::string_view message) { Write(LogType::Error, message); }

    template <class... A> static void Info(fmt::format_string<A...> f, A&&... a)
    {
        Write(LogType::Log, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A> static void Warning(fmt::format_string<A...> f, A&&... a)
    {
        Write(LogType::Warning, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A> static void Error(fmt::format_string<A...> f, A&&... a)
    {
        Write(LogType::Error, fmt::format(f, std::forward<A>(a)...));
    }

    static void Write(LogType type, std::string_view message);

    /// Adds a feed listener; returns a handle for `RemoveListener`. Thread-safe.
    static int AddListener(LogListener listener);
    /// Once it returns, the listener is not running on any thread and is never called again.
    static void RemoveListener(int handle);
    /// AddListener, with the listener kept while the returned connection lives (a component hands it
    /// to KeepWhileEnabled). Dropping the connection is RemoveListener, with its promise.
    static Connection Listen(LogListener listener);

    /// Previous runs' logs kept beside the current one: "<name>.1" (the last run) to "<name>.3".
    static constexpr int KeptLogFiles = 3;
    /// A log file that reaches this size is rotated like at start, so a long run cannot fill the disk.
    static constexpr std::uint64_t MaxLogFileBytes = 4 * 1024 * 1024;

    /// Also writes every message to `path` (the app's log file), after moving the logs already there
    /// one step down the rotation ("<name>" to "<name>.1" and so on). A symbolic link at `path` is
    /// never followed or replaced. When the file cannot be used, messages still reach the console and
    /// the feed, one warning says why, and the result is false. Empty path stops file logging.
    static bool SetFile(const std::string& path);
    /// Console output on or off (tests turn it off to keep their output readable).
    static void SetConsole(bool enabled);
};

/// Collects every message logged while it lives; for tests and tools.
class LogCapture
{
public:
    struct Entry
    {
        LogType Type;
        std::string Message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> Entries() const;
    /// How many messages of `type` equal `message` exactly.
    int Count(LogType type, std::string_view message) const;
    bool Contains(std::string_view fragment) const;
    void Clear();

private:
    struct Impl;
    Impl* _impl;
    int _handle;
};

} // namespace platform
