#pragma once
// The analytics SDK layer: design events of a text id and a float value.
//
// The embedded default writes each event as one JSON line {"time", "run", "id", "value"} to
// `analytics.jsonl` in the persistent data folder, from a writer thread, so sending never waits for
// the disk. Other sinks (a service's SDK, a test capture) plug in behind the same calls.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

class AnalyticsSink
{
public:
    virtual ~AnalyticsSink() = default;
    /// Called on the main thread; must not block.
    virtual void DesignEvent(std::string_view id, float value) = 0;
    /// Makes everything sent so far durable (tests, exit).
    virtual void Flush() {}
};

class Analytics
{
public:
    /// Starts the SDK: installs the file sink in `dataFolder` unless a sink is already installed.
    static void Initialize(const std::filesystem::path& dataFolder);
    static bool Initialized();
    /// Sends one design event. Events sent before Initialize go nowhere, as with any SDK.
    static void NewDesignEvent(std::string_view id, float value);
    /// Replaces the sink (null removes it). The previous sink is flushed and dropped.
    static void SetSink(std::unique_ptr<AnalyticsSink> sink);
    static void Flush();
};

/// Writes events as JSON lines to a file from a background thread.
std::unique_ptr<AnalyticsSink> MakeFileAnalyticsSink(const std::filesystem::path& file);

/// Records every design event sent while it lives, for tests.
class AnalyticsCapture
{
public:
    struct Event
    {
        std::string Id;
        float Value;
        bool operator==(const Event&) const = default;
    };

    AnalyticsCapture();
    ~AnalyticsCapture();
    AnalyticsCapture(const AnalyticsCapture&) = delete;
    AnalyticsCapture& operator=(const AnalyticsCapture&) = delete;

    const std::vector<Event>& Events() const { return *_events; }
    void Clear() { _events->clear(); }

private:
    std::shared_ptr<std::vector<Event>> _events;
};

} // namespace platform
