#include "platform/core/log.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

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

void Log::SetFile(const std::string& path)
{
    Feed& feed = TheFeed();
    std::lock_guard lock(feed.Mutex);
    feed.File.reset();
    if (!path.empty())
        feed.File = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
    RebuildSinks(feed, g_console);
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
    _handle = Log::AddListener([impl = _impl](LogType type, std::string_view message) {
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
                                          [&](const Entry& e) { return e.Type == type && e.Message == message; }));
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
