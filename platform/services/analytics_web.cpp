// The browser's analytics sink: the same queue and rules as the desktop (analytics_queue.h), driven
// from the page's own thread, since a page has no thread of ours to block in a request.
//
//   - an event is queued and the queue file written at once (the data folder lives in the page's
//     file system, so this is a memory copy, not a disk wait),
//   - a timer (emscripten_set_timeout) posts the oldest batch with fetch({keepalive: true}), which
//     the browser finishes even when the page is closing, and looks for its answer on later ticks,
//   - when the page is hidden (the tab goes to the background, the phone locks, the page closes),
//     the oldest batch also goes by navigator.sendBeacon. A beacon has no answer, so its events stay
//     queued and go again by fetch; the service keeps one copy of each event id.
// Both requests are "simple" ones (text/plain, no credentials), so a collector on another origin
// needs no preflight, only Access-Control-Allow-Origin (the reference collector sends it).
// Desktop builds compile none of this.

#if defined(__EMSCRIPTEN__)

#include "platform/core/log.h"
#include "platform/services/analytics_transport.h"

#include <algorithm>
#include <chrono>
#include <emscripten.h>
#include <emscripten/eventloop.h>

namespace
{
// Results are kept on the JavaScript side by request number until the game asks: no call from
// JavaScript into the game is needed, so nothing here depends on the page's exported functions.
// clang-format off
EM_JS(void, tidewood_analytics_fetch, (int token, const char* url, const char* body, int length), {
    var slot = Module.tidewoodAnalytics || (Module.tidewoodAnalytics = {results: {}});
    fetch(UTF8ToString(url), {
        method: "POST",
        body: UTF8ToString(body, length),
        keepalive: true,
        credentials: "omit",
        headers: {"Content-Type": "text/plain;charset=UTF-8"}
    }).then(function(response) { slot.results[token] = response.status; },
            function() { slot.results[token] = 0; });
});

/// The HTTP status of request `token`; 0 when it failed without one, -1 while it is under way.
EM_JS(int, tidewood_analytics_result, (int token), {
    var slot = Module.tidewoodAnalytics;
    if (!slot || !(token in slot.results))
        return -1;
    var status = slot.results[token];
    delete slot.results[token];
    return status;
});

/// What goes by beacon if the page is hidden now: the oldest batch (empty: nothing).
EM_JS(void, tidewood_analytics_set_beacon, (const char* url, const char* body, int length), {
    var slot = Module.tidewoodAnalytics || (Module.tidewoodAnalytics = {results: {}});
    slot.url = UTF8ToString(url);
    slot.beacon = length > 0 ? UTF8ToString(body, length) : "";
    if (slot.listening || typeof document === "undefined")
        return;
    slot.listening = true;
    document.addEventListener("visibilitychange", function() {
        if (document.visibilityState === "hidden" && slot.beacon && navigator.sendBeacon)
            navigator.sendBeacon(slot.url, new Blob([slot.beacon], {type: "text/plain;charset=UTF-8"}));
    });
});
// clang-format on
} // namespace

namespace platform
{
namespace
{
/// keepalive requests and beacons may carry 64 KB; a batch stays well under it.
constexpr std::size_t WebBatchSize = 100;
constexpr double AnswerPollMs = 100.0;

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class WebSink final : public AnalyticsSink
{
public:
    WebSink(AnalyticsTransportOptions options, std::string endpoint)
        : _options(std::move(options)), _endpoint(std::move(endpoint))
    {
        _options.BatchSize = std::min(_options.BatchSize, WebBatchSize);
        _queue = OpenAnalyticsQueue(_options);
        UpdateBeacon();
        Schedule(0.0);
    }

    ~WebSink() override
    {
        if (_timer)
            emscripten_clear_timeout(_timer);
    }

    void DesignEvent(std::string_view id, float value) override
    {
        _queue->Add(id, value, AnalyticsEventTime());
        Persist();
        Schedule(static_cast<double>(_options.Linger.count()));
    }

    /// Every event is on the page's disk when DesignEvent returns.
    void Flush() override {}

private:
    void Persist()
    {
        WriteAnalyticsQueue(_options, _queue->Serialize(), _persistReported);
        UpdateBeacon();
    }

    void UpdateBeacon()
    {
        const std::string body = _queue->Peek();
        tidewood_analytics_set_beacon(_endpoint.c_str(), body.data(), static_cast<int>(body.size()));
    }

    void Schedule(double delayMs)
    {
        if (_timer)
            return;
        _timer = emscripten_set_timeout(&WebSink::OnTimer, std::max(0.0, delayMs), this);
    }

    static void OnTimer(void* self)
    {
        auto* sink = static_cast<WebSink*>(self);
        sink->_timer = 0;
        sink->Pump();
    }

    void Pump()
    {
        const double now = SteadySeconds();
        if (_inFlight)
        {
            const int status = tidewood_analytics_result(_token);
            if (status < 0)
            {
                Schedule(AnswerPollMs);
                return;
            }
            _inFlight = false;
            AnalyticsPostResult result;
            result.Result = status == 0 ? AnalyticsPostResult::Outcome::Failed : OutcomeOfStatus(status);
            result.Message = status == 0 ? "the request failed (offline?)" : "HTTP " + std::to_string(status);
            if (EndAnalyticsBatch(*_queue, _batch, result, now, _failing, false))
                Persist();
        }
        if (std::optional<AnalyticsQueue::Batch> batch = _queue->NextBatch(now))
        {
            _batch = std::move(*batch);
            _inFlight = true;
            _token = ++_lastToken;
            tidewood_analytics_fetch(_token, _endpoint.c_str(), _batch.Body.data(),
                                     static_cast<int>(_batch.Body.size()));
            Schedule(AnswerPollMs);
            return;
        }
        if (_queue->Size() > 0)
            Schedule(std::max(AnswerPollMs, (_queue->RetryAt() - now) * 1000.0));
    }

    AnalyticsTransportOptions _options;
    std::string _endpoint;
    std::unique_ptr<AnalyticsQueue> _queue;
    AnalyticsQueue::Batch _batch; ///< the one in flight
    bool _inFlight = false;
    int _token = 0;
    int _lastToken = 0;
    long _timer = 0;
    bool _failing = false;
    bool _persistReported = false;
};
} // namespace

std::unique_ptr<AnalyticsSink> MakeWebAnalyticsSink(AnalyticsTransportOptions options, std::string endpoint)
{
    return std::make_unique<WebSink>(std::move(options), std::move(endpoint));
}

} // namespace platform

#endif // __EMSCRIPTEN__
