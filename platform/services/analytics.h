#pragma once
// The analytics SDK layer: design events of a text id and a float value.
//
// Where the events go is process configuration, set once before the scene starts (`Configure`,
// from the content's data/analytics.json and the `--analytics-endpoint` switch):
//   - no endpoint (the default): each event is one JSON line {"time", "run", "id", "value"} in
//     `analytics.jsonl` in the persistent data folder, written from a writer thread,
//   - an endpoint: the events are queued durably in the data folder and POSTed in batches to the
//     service, exactly once (analytics_transport.h; the browser build uses fetch, analytics_web.cpp).
// Either way sending never waits for the disk or the network. Other sinks (a test capture) plug in
// behind the same calls. docs/analytics.md lists every field an event carries.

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

/// Where design events go; see the file's opening comment.
struct AnalyticsSettings
{
    std::string Endpoint; ///< http:// or https:// address the events are POSTed to; empty: the local file
    std::string Version;  ///< the build's version, sent with every event
    /// Stamp events with the scene's clock, counted from the wall-clock moment `Initialize` ran:
    /// headless runs step faster than real time, and an autoplayed funnel should read in play time.
    bool SceneClock = false;
};

/// The time stamped on an event sent now (main thread): seconds since 1970, UTC; see `SceneClock`.
double AnalyticsEventTime();

struct [[nodiscard]] AnalyticsSettingsStatus
{
    std::string Error; ///< names the file and the field; empty on success
    bool Ok() const { return Error.empty(); }
};

/// Reads the deployment's settings: `file` is the content's analytics settings (named `shownName`
/// in messages); a missing file means no endpoint. Fills `out.Endpoint` only.
AnalyticsSettingsStatus LoadAnalyticsSettings(const std::filesystem::path& file, std::string_view shownName,
                                              AnalyticsSettings& out);

/// Empty when `endpoint` is empty or an http(s) address without credentials in it, else what is
/// wrong with it.
std::string CheckAnalyticsEndpoint(std::string_view endpoint);

/// The platform every event names: "linux", "web", "android", "ios", "macos", "windows".
std::string_view AnalyticsPlatform();

class Analytics
{
public:
    /// Sets where the next `Initialize` sends events. Process configuration, like the data folder:
    /// call before the scene starts; `Configure({})` goes back to the local file.
    static void Configure(AnalyticsSettings settings);
    /// Starts the SDK: installs the sink `Configure` chose, in `dataFolder`, unless a sink is already
    /// installed.
    static void Initialize(const std::filesystem::path& dataFolder);
    static bool Initialized();
    /// Sends one design event. Events sent before Initialize go nowhere, as with any SDK.
    static void NewDesignEvent(std::string_view id, float value);
    /// Replaces the sink (null removes it). The previous sink is flushed and dropped.
    static void SetSink(std::unique_ptr<AnalyticsSink> sink);
    static void Flush();
};

/// Writes events as JSON lines to a file from a background thread. The file is appended to only
/// when it is a regular file of this user, and otherwise created afresh; never through a link. When
/// something else stands at its name, the events go to the log instead, after one warning.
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
