/*
 * Routes design events through one process-wide sink, held in a static beside the settings that
 * choose it. Initialize reads those settings to install a local file sink or a network one, so
 * Configure has to come first: a later change does not replace an installed sink. NewDesignEvent
 * forwards to the sink in place and drops the event when there is none. The file sink queues each
 * event as a JSON line under a mutex, and its writer thread takes the whole queue at a time. Two
 * running counts let Flush wait for the lines queued before it.
 */
#include "platform/services/analytics.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/threading.h"
#include "platform/core/time.h"
#include "platform/services/analytics_transport.h"
#include "platform/services/durable_file.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fmt/format.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform
{
namespace
{
// Built at the first call, so the order in which files initialise their statics does not matter.
// Null means no sink is installed, which the Analytics calls test for.
std::unique_ptr<AnalyticsSink>& CurrentSink()
{
    static std::unique_ptr<AnalyticsSink> sink;
    return sink;
}

AnalyticsSettings& Settings()
{
    static AnalyticsSettings settings;
    return settings;
}

double WallClockSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

/// Where the scene clock stood, and the wall clock, when the scene-clocked sink started.
struct SceneClockOrigin
{
    double Wall = 0.0;
    double Scene = 0.0;
};
// Set by Initialize and read by AnalyticsEventTime, which adds the scene time elapsed since then
// to the wall time.
SceneClockOrigin g_sceneClockOrigin;

/// Settings files are a few lines; anything longer is not one.
constexpr std::size_t MaxSettingsBytes = 64u << 10;

// The file sink treats the two failures differently: NotOurs sends this and later batches to the
// log for good, while Failed drops one batch and lets the next try the open again.
enum class OpenOutcome
{
    Opened,
    NotOurs, ///< a link, a device, a folder or another user's file stands at the name
    Failed,
};

/// Opens `path` for appending when it is a regular file of this user, or creates it; never through
/// a link (O_NOFOLLOW, O_EXCL) and never blocking on a FIFO (O_NONBLOCK until it is checked).
OpenOutcome OpenForAppend(const std::filesystem::path& path, int& fd, std::string& reason)
{
    constexpr int Flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    fd = ::open(path.c_str(), Flags);
    if (fd < 0 && errno == ENOENT)
        fd = ::open(path.c_str(), Flags | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
    {
        // Copied at once, because later library calls may overwrite errno before it is compared
        // below.
        const int error = errno;
        reason = std::strerror(error);
        // ELOOP: a symbolic link; ENXIO: a FIFO nobody reads; EEXIST: something appeared between the two.
        return error == ELOOP || error == ENXIO || error == EEXIST || error == EISDIR ? OpenOutcome::NotOurs
                                                                                      : OpenOutcome::Failed;
    }
    struct stat info
    {
    };
    // Checks the open descriptor rather than the path, so the answer holds for the very file that
    // will be written, even if the name is changed meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
    {
        ::close(fd);
        // The caller closes whatever is not negative, so a closed descriptor must not be left
        // here.
        fd = -1;
        reason = "not a regular file of this user";
        return OpenOutcome::NotOurs;
    }
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
    return OpenOutcome::Opened;
}

class FileSink final : public AnalyticsSink
{
public:
    // The thread starts in the body, once every member is constructed, because Run uses the mutex
    // and the queue immediately.
    explicit FileSink(std::filesystem::path file) : _file(std::move(file)), _run(NewAnalyticsId())
    {
        if constexpr (HasThreads)
            _thread = std::thread([this] { Run(); });
    }
    ~FileSink() override
    {
        if (!HasThreads)
        {
            Flush();
            return;
        }
        {
            std::lock_guard lock(_mutex);
            // Set under the mutex so that the writer cannot miss it between testing its wait
            // condition and going to sleep. The lock is released before the join, as the writer
            // needs it to finish.
            _stopping = true;
        }
        _wake.notify_one();
        _thread.join();
    }

    void DesignEvent(std::string_view id, float value) override
    {
        // The time is taken here, when the event is sent, not when the line reaches the disk. The
        // float is widened to double, so 0.1f is written as 0.10000000149011612; NaN and
        // infinities become null.
        nlohmann::json line{
            {"time", AnalyticsEventTime()}, {"run", _run}, {"id", std::string(id)}, {"value", value}};
        {
            std::lock_guard lock(_mutex);
            _pending.push_back(line.dump());
        }
        if (!HasThreads)
            Flush();
        _wake.notify_one();
    }

    void Flush() override
    {
        if (!HasThreads)
        {
            // One thread: the lines go out here, in the file's order (a browser's file is memory).
            WriteBatch(std::exchange(_pending, {}));
            return;
        }
        std::unique_lock lock(_mutex);
        // Counts every line ever queued, including a batch being written now. With 5 lines taken,
        // 3 of them finished and 2 pending, the target is 7; lines added during the wait do not
        // extend it.
        const std::uint64_t target = _queued + _pending.size();
        _wake.notify_one();
        _done.wait(lock, [&] { return _written >= target; });
    }

private:
    void Run()
    {
        std::unique_lock lock(_mutex);
        for (;;)
        {
            _wake.wait(lock, [&] { return _stopping || !_pending.empty(); });
            std::deque<std::string> batch;
            // Empties the queue in one step, so senders hold the mutex only for a push and never
            // for a disk write. Lines that arrive during the write form the next batch.
            batch.swap(_pending);
            _queued += batch.size();
            // Read under the lock, before the write. If stopping is requested during the write,
            // this copy is still false, so the loop goes round once more, takes whatever is left
            // (perhaps nothing) and only then returns.
            const bool stopping = _stopping;
            lock.unlock();
            WriteBatch(batch);
            lock.lock();
            // Dropped and logged lines count too; otherwise Flush would wait forever after a
            // failed write.
            _written += batch.size();
            _done.notify_all();
            if (stopping && _pending.empty())
                return;
        }
    }

    // Runs on the writer thread with the mutex released, or on the caller's thread in builds
    // without threads. Only this method touches _toLog and _reported, so they need no lock. The
    // file is opened anew for each batch, so one deleted between batches is created again.
    void WriteBatch(const std::deque<std::string>& batch)
    {
        if (batch.empty())
            return;
        if (_toLog)
        {
            for (const std::string& line : batch)
                Log::Info("Analytics event: {}", line);
            return;
        }
        int fd = -1;
        std::string reason;
        const OpenOutcome opened = OpenForAppend(_file, fd, reason);
        if (opened == OpenOutcome::NotOurs)
        {
            Log::Warning("Analytics: {} is not a regular file of the game's ({}), which it does not write "
                         "through; design events go to this log instead",
                         _file.string(), reason);
            _toLog = true;
            // Recurses once at most: _toLog is now set, so the call takes the log branch.
            WriteBatch(batch);
            return;
        }
        std::string text;
        for (const std::string& line : batch)
            text += line + "\n";
        int error = 0;
        // After a failed open the first test ends the condition, so WriteAll never sees the
        // descriptor -1.
        if (opened == OpenOutcome::Failed ||
            !WriteAll(fd, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, error))
        {
            if (!_reported)
                Log::Warning("Analytics: cannot write {}; design events are dropped", _file.string());
            _reported = true;
        }
        if (fd >= 0)
            ::close(fd);
    }

    std::filesystem::path _file;
    std::string _run;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _done;
    std::deque<std::string> _pending;
    std::uint64_t _queued = 0;  ///< lines taken by the writer
    std::uint64_t _written = 0; ///< lines the writer finished with
    bool _stopping = false;
    bool _reported = false;
    bool _toLog = false; ///< something not ours stands at the file's name: events go to the log
    std::thread _thread;
};

// Shares its vector with the AnalyticsCapture that made it, and appends without a lock because
// events are sent on the main thread.
class CaptureSink final : public AnalyticsSink
{
public:
    explicit CaptureSink(std::shared_ptr<std::vector<AnalyticsCapture::Event>> events)
        : _events(std::move(events))
    {
    }
    void DesignEvent(std::string_view id, float value) override
    {
        _events->push_back({std::string(id), value});
    }

private:
    std::shared_ptr<std::vector<AnalyticsCapture::Event>> _events;
};
} // namespace

std::unique_ptr<AnalyticsSink> MakeFileAnalyticsSink(const std::filesystem::path& file)
{
    return std::make_unique<FileSink>(file);
}

AnalyticsSettingsStatus LoadAnalyticsSettings(const std::filesystem::path& file, std::string_view shownName,
                                              AnalyticsSettings& out)
{
    const ReadFileResult read = ReadWholeFile(file, MaxSettingsBytes);
    // A missing file is a success: the empty status reads as Ok and `out` keeps what it held.
    if (read.Outcome == ReadFileOutcome::NotFound)
        return {};
    if (read.Outcome == ReadFileOutcome::Failed)
        return {fmt::format("{}: {}", shownName, read.Message)};
    if (read.FileSize > MaxSettingsBytes)
        return {fmt::format("{}: {} bytes, more than the {} a settings file may have", shownName,
                            read.FileSize, MaxSettingsBytes)};
    // With exceptions off, malformed text gives a discarded value, which the next check turns into
    // an error message.
    const nlohmann::json settings =
        nlohmann::json::parse(read.Bytes.begin(), read.Bytes.end(), nullptr,
                              /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (settings.is_discarded() || !settings.is_object())
        return {fmt::format("{}: not a JSON object", shownName)};
    // Unknown keys are refused rather than ignored, so a slip such as "endpoint" in lower case is
    // reported by name.
    for (const auto& [key, value] : settings.items())
        if (key != "Endpoint")
            return {fmt::format("{}: {}: not a field of the analytics settings (known: Endpoint)", shownName,
                                key)};
    if (!settings.contains("Endpoint"))
        return {fmt::format("{}: Endpoint: missing (\"\" keeps the events in the data folder)", shownName)};
    if (!settings["Endpoint"].is_string())
        return {fmt::format("{}: Endpoint: needs a text, got {}", shownName, settings["Endpoint"].dump())};
    const std::string endpoint = settings["Endpoint"].get<std::string>();
    if (std::string problem = CheckAnalyticsEndpoint(endpoint); !problem.empty())
        return {fmt::format("{}: Endpoint: {}", shownName, problem)};
    // Assigned only after every check has passed, so an error leaves `out` untouched.
    out.Endpoint = endpoint;
    return {};
}

// The texts returned here are fragments that LoadAnalyticsSettings puts after the file and field
// name, so they state what is needed and are not full sentences.
std::string CheckAnalyticsEndpoint(std::string_view endpoint)
{
    if (endpoint.empty())
        return {};
    constexpr std::size_t MaxEndpointLength = 2048;
    if (endpoint.size() > MaxEndpointLength)
        return fmt::format("an address of at most {} characters, got {}", MaxEndpointLength, endpoint.size());
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, and the
    // comparison would take them for control characters.
    for (const char c : endpoint)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return "an address without spaces or control characters";
    std::string_view rest;
    if (endpoint.starts_with("http://"))
        rest = endpoint.substr(7);
    else if (endpoint.starts_with("https://"))
        rest = endpoint.substr(8);
    else
        return fmt::format("an http:// or https:// address, got '{}'", endpoint);
    // The host part ends at the first slash, question mark or hash, or at the end of the text. An
    // @ later in the path or query is therefore accepted.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty())
        return fmt::format("an address with a host, got '{}'", endpoint);
    if (authority.find('@') != std::string_view::npos)
        return "an address without a user or password in it (the game holds no login; see docs/analytics.md)";
    return {};
}

std::string_view AnalyticsPlatform()
{
#if defined(__EMSCRIPTEN__)
    return "web";
#elif defined(__ANDROID__)
    return "android";
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
    // Tested before the plain __APPLE__ case, which is also true on iOS and would report "macos".
    return "ios";
#elif defined(__APPLE__)
    return "macos";
#elif defined(_WIN32)
    return "windows";
#else
    return "linux";
#endif
}

double AnalyticsEventTime()
{
    if (!Settings().SceneClock || !Scene::HasCurrent())
        return WallClockSeconds();
    // With an origin of wall 1000 and scene 5, an event at scene time 8 is stamped 1003.
    return g_sceneClockOrigin.Wall + (static_cast<double>(Time::UnscaledTime()) - g_sceneClockOrigin.Scene);
}

void Analytics::Configure(AnalyticsSettings settings)
{
    Settings() = std::move(settings);
}

void Analytics::Initialize(const std::filesystem::path& dataFolder)
{
    // An installed sink wins, so a test capture set up earlier stays in place and a second call
    // does not move the clock origin.
    if (CurrentSink())
        return;
    const AnalyticsSettings& settings = Settings();
    if (settings.SceneClock && Scene::HasCurrent())
        g_sceneClockOrigin = {WallClockSeconds(), static_cast<double>(Time::UnscaledTime())};
    if (settings.Endpoint.empty())
    {
        CurrentSink() = MakeFileAnalyticsSink(dataFolder / "analytics.jsonl");
        return;
    }
    AnalyticsTransportOptions options;
    options.DataFolder = dataFolder;
    options.Version = settings.Version;
    options.Platform = std::string(AnalyticsPlatform());
    // Only the host: a deployment may put a key in the path or the query, and logs travel.
    const std::size_t hostStart = settings.Endpoint.find("//") + 2;
    // Searching from behind the scheme's two slashes keeps them from ending the host. With no path
    // or query the result is npos, and the whole endpoint is logged.
    const std::size_t hostEnd = settings.Endpoint.find_first_of("/?#", hostStart);
    Log::Info("Analytics: design events go to the collector at {}", settings.Endpoint.substr(0, hostEnd));
#if defined(__EMSCRIPTEN__)
    CurrentSink() = MakeWebAnalyticsSink(std::move(options), settings.Endpoint);
#else
    CurrentSink() =
        MakeAnalyticsTransportSink(std::move(options), MakeHttpAnalyticsPoster(settings.Endpoint));
#endif
}

bool Analytics::Initialized()
{
    return CurrentSink() != nullptr;
}

void Analytics::NewDesignEvent(std::string_view id, float value)
{
    if (CurrentSink())
        CurrentSink()->DesignEvent(id, value);
}

void Analytics::SetSink(std::unique_ptr<AnalyticsSink> sink)
{
    // The old sink is flushed while still installed; the assignment then destroys it, which for
    // the file sink also joins its writer thread.
    if (CurrentSink())
        CurrentSink()->Flush();
    CurrentSink() = std::move(sink);
}

void Analytics::Flush()
{
    if (CurrentSink())
        CurrentSink()->Flush();
}

AnalyticsCapture::AnalyticsCapture() : _events(std::make_shared<std::vector<Event>>())
{
    Analytics::SetSink(std::make_unique<CaptureSink>(_events));
}

AnalyticsCapture::~AnalyticsCapture()
{
    // Leaves no sink at all: the one that the capture replaced is not put back, and events go
    // nowhere until Initialize or SetSink installs another.
    Analytics::SetSink(nullptr);
}

} // namespace platform
