#pragma once
// Sends design events to an analytics service, exactly once, without ever holding up a frame.
//
// The frame only hands an event over (a lock and a push). One thread of the sink's own then, in a
// loop:
//   1. on its first turn, reads the install id ("analytics-install.json") and the queue the last run
//      left ("analytics-queue.jsonl") from the data folder, making the id on the first start,
//   2. adds the events handed over to the queue (analytics_queue.h) and writes the queue file the
//      durable way saves are written (durable_file.h),
//   3. posts the oldest batch through the `AnalyticsPoster`; what the service stored leaves the
//      queue and the file is written again; a failed post waits for the back-off.
// `Flush` waits for step 2 only (the events are safe on disk), never for the network. Closing the
// sink gives the service `DrainSeconds` to take what is left, then stops; anything unsent stays in
// the file for the next start.

#include "platform/services/analytics.h"
#include "platform/services/analytics_queue.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform
{

struct AnalyticsPostResult
{
    enum class Outcome
    {
        Stored,  ///< the service has the events (2xx)
        Refused, ///< the service calls the batch malformed (400, 413, 422): never sent again
        Failed,  ///< no answer, or a fault that may pass (5xx, 401, 404, ...): tried again later
    };
    Outcome Result = Outcome::Failed;
    std::string Message; ///< for the log: the status or the network error, and the service's words
};

/// One HTTP request at a time from the sink's thread. `Post` may block for as long as its own
/// time-outs allow, and returns soon (Failed) once `cancel` is set.
class AnalyticsPoster
{
public:
    virtual ~AnalyticsPoster() = default;
    virtual AnalyticsPostResult Post(std::string_view body, const std::atomic<bool>& cancel) = 0;
};

/// POSTs JSON lines to `endpoint` with libcurl (desktop builds). Connecting is given 5 s and the
/// whole request 15 s.
std::unique_ptr<AnalyticsPoster> MakeHttpAnalyticsPoster(std::string endpoint);

/// Maps an HTTP status to what the queue does with the batch.
AnalyticsPostResult::Outcome OutcomeOfStatus(long status);

struct AnalyticsTransportOptions
{
    std::filesystem::path DataFolder;
    std::string Version;
    std::string Platform;
    std::size_t Capacity = AnalyticsQueue::DefaultCapacity;
    std::size_t BatchSize = AnalyticsQueue::DefaultBatchSize;
    /// The first event of a batch waits this long for more to join it, so that a burst of purchases
    /// goes out as one request; later ones wait less [>= 0].
    std::chrono::milliseconds Linger{500};
    std::chrono::milliseconds DrainSeconds{2000}; ///< what closing gives the service at most
};

std::unique_ptr<AnalyticsSink> MakeAnalyticsTransportSink(AnalyticsTransportOptions options,
                                                          std::unique_ptr<AnalyticsPoster> poster);

// The steps both sinks share (the desktop's threads, the browser's callbacks).

/// Reads the install id and the queue the last run left (a damaged file is kept aside and a new
/// queue starts). Blocking file reads: off the frame on the desktop.
std::unique_ptr<AnalyticsQueue> OpenAnalyticsQueue(const AnalyticsTransportOptions& options);
/// Writes the queue file durably; a failure is logged once until a write succeeds again.
void WriteAnalyticsQueue(const AnalyticsTransportOptions& options, const std::string& bytes, bool& reported);
/// Ends the queue's batch in flight as the post went; logs a refusal, and the first failure of an
/// outage (`failing` remembers it). True when events left the queue (the file needs writing).
bool EndAnalyticsBatch(AnalyticsQueue& queue, const AnalyticsQueue::Batch& batch,
                       const AnalyticsPostResult& result, double now, bool& failing, bool cancelled);

#if defined(__EMSCRIPTEN__)
/// The browser's sink: fetch with keepalive from the main thread, sendBeacon when the page is
/// hidden (analytics_web.cpp).
std::unique_ptr<AnalyticsSink> MakeWebAnalyticsSink(AnalyticsTransportOptions options, std::string endpoint);
#endif

/// Reads this data folder's install id and time (`InstallId`, `InstalledAt`), making and storing
/// them durably on the first start. The file is one JSON object {"install_id", "installed"}.
AnalyticsOrigin LoadOrMakeAnalyticsInstall(const std::filesystem::path& file);

inline constexpr const char* AnalyticsInstallFile = "analytics-install.json";
inline constexpr const char* AnalyticsQueueFile = "analytics-queue.jsonl";

} // namespace platform
