#include "platform/services/analytics_transport.h"

#include "platform/core/log.h"
#include "platform/services/durable_file.h"

#include <algorithm>
#include <condition_variable>
#include <fmt/format.h>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace platform
{
namespace
{
using SteadyClock = std::chrono::steady_clock;

/// Bytes of a queue file read at most: far above a full queue (about 250 bytes an event).
constexpr std::size_t MaxQueueFileBytes = 64u << 20;

double Seconds(SteadyClock::time_point t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

SteadyClock::time_point TimePoint(double seconds)
{
    return SteadyClock::time_point(
        std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds)));
}

bool IsInstallId(const std::string& text)
{
    return text.size() == 32 &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::span<const std::uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

AnalyticsOrigin LoadOrMakeAnalyticsInstall(const std::filesystem::path& file)
{
    ReadFileResult read = ReadWholeFile(file, 256);
    if (read.Outcome == ReadFileOutcome::Read)
    {
        const nlohmann::json install =
            nlohmann::json::parse(read.Bytes.begin(), read.Bytes.end(), nullptr, false);
        if (install.is_object() && install.contains("install_id") && install["install_id"].is_string() &&
            IsInstallId(install["install_id"].get<std::string>()) && install.contains("installed") &&
            install["installed"].is_number())
        {
            AnalyticsOrigin origin;
            origin.InstallId = install["install_id"].get<std::string>();
            origin.InstalledAt = install["installed"].get<double>();
            return origin;
        }
        Log::Warning("Analytics: {} holds no install id; this install starts a new one", file.string());
    }
    else if (read.Outcome == ReadFileOutcome::Failed)
        Log::Warning("Analytics: {}; this install starts a new id", read.Message);
    AnalyticsOrigin origin;
    origin.InstallId = NewAnalyticsId();
    origin.InstalledAt =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const nlohmann::json install{{"install_id", origin.InstallId}, {"installed", origin.InstalledAt}};
    const std::string text = install.dump() + "\n";
    if (FileStatus written = WriteFileDurably(file, Bytes(text)); !written)
        Log::Warning("Analytics: {}; the install id lasts for this run only", written.Message);
    return origin;
}

std::unique_ptr<AnalyticsQueue> OpenAnalyticsQueue(const AnalyticsTransportOptions& options)
{
    AnalyticsOrigin origin = LoadOrMakeAnalyticsInstall(options.DataFolder / AnalyticsInstallFile);
    origin.Version = options.Version;
    origin.Platform = options.Platform;
    auto queue = std::make_unique<AnalyticsQueue>(std::move(origin), options.Capacity, options.BatchSize);
    const std::filesystem::path file = options.DataFolder / AnalyticsQueueFile;
    (void)RemoveStaleTemporaryFiles(file);
    ReadFileResult read = ReadWholeFile(file, MaxQueueFileBytes);
    std::string problem;
    if (read.Outcome == ReadFileOutcome::NotFound)
        return queue;
    if (read.Outcome == ReadFileOutcome::Failed)
        problem = read.Message;
    else if (read.FileSize > MaxQueueFileBytes)
        problem = fmt::format("it is {} bytes, more than a queue ever holds", read.FileSize);
    else if (queue->Restore(
                 std::string_view(reinterpret_cast<const char*>(read.Bytes.data()), read.Bytes.size()),
                 problem))
    {
        if (queue->Size() > 0)
            Log::Info("Analytics: {} design events from an earlier run wait to be sent", queue->Size());
        return queue;
    }
    std::filesystem::path kept;
    if (KeepFileAside(file, "damaged", &kept))
        Log::Warning("Analytics: the queue file {} cannot be used ({}); kept as {}, a new queue starts",
                     file.string(), problem, kept.string());
    else
        Log::Warning("Analytics: the queue file {} cannot be used ({}); a new queue starts", file.string(),
                     problem);
    return queue;
}

void WriteAnalyticsQueue(const AnalyticsTransportOptions& options, const std::string& bytes, bool& reported)
{
    const FileStatus written = WriteFileDurably(options.DataFolder / AnalyticsQueueFile, Bytes(bytes));
    if (!written && !reported)
        Log::Warning("Analytics: {}; events not yet sent may be lost if the game stops", written.Message);
    reported = !written;
}

bool EndAnalyticsBatch(AnalyticsQueue& queue, const AnalyticsQueue::Batch& batch,
                       const AnalyticsPostResult& result, double now, bool& failing, bool cancelled)
{
    switch (result.Result)
    {
    case AnalyticsPostResult::Outcome::Stored:
        queue.Acknowledge();
        if (failing)
            Log::Info("Analytics: the service takes events again");
        failing = false;
        return true;
    case AnalyticsPostResult::Outcome::Refused:
        Log::Error("Analytics: the service refused {} design events as malformed ({}); they are dropped",
                   batch.Count, result.Message);
        queue.Refuse();
        return true;
    case AnalyticsPostResult::Outcome::Failed:
        queue.Fail(now);
        if (!failing && !cancelled)
            Log::Warning("Analytics: {} design events not sent ({}); they wait on disk and are tried again",
                         queue.Size(), result.Message);
        failing = true;
        break;
    }
    return false;
}

namespace
{
class TransportSink final : public AnalyticsSink
{
public:
    TransportSink(AnalyticsTransportOptions options, std::unique_ptr<AnalyticsPoster> poster)
        : _options(std::move(options)), _poster(std::move(poster))
    {
        _keeper = std::thread([this] { Keep(); });
        _sender = std::thread([this] { Send(); });
    }

    ~TransportSink() override
    {
        {
            std::unique_lock lock(_mutex);
            _closing = true;
            _senderWake.notify_one();
            // The service gets a moment to take what is left; then a post under way is cut short.
            _done.wait_for(lock, _options.DrainSeconds, [&] { return _senderFinished; });
        }
        _cancel = true;
        _senderWake.notify_one();
        _sender.join();
        {
            std::lock_guard lock(_mutex);
            _keeperStop = true;
        }
        _keeperWake.notify_one();
        _keeper.join();
    }

    void DesignEvent(std::string_view id, float value) override
    {
        const double time = AnalyticsEventTime();
        {
            std::lock_guard lock(_mutex);
            _incoming.push_back({std::string(id), value, time});
            ++_handedOver;
        }
        _keeperWake.notify_one();
    }

    void Flush() override
    {
        std::unique_lock lock(_mutex);
        const std::uint64_t target = _handedOver;
        _done.wait(lock, [&] { return _persisted >= target; });
    }

private:
    struct Incoming
    {
        std::string Id;
        float Value;
        double Time;
    };

    /// The one writer of the queue file: adds what the frame handed over and writes the queue
    /// whenever it changed. Never waits for the network, so `Flush` never does.
    void Keep()
    {
        _queue = OpenAnalyticsQueue(_options);
        std::unique_lock lock(_mutex);
        _sendableSeq = _queue->NextSeq();
        _opened = true;
        _senderWake.notify_one();
        for (;;)
        {
            _keeperWake.wait(lock, [&] { return !_incoming.empty() || _dirty || _keeperStop; });
            if (_incoming.empty() && !_dirty)
                break;
            std::vector<Incoming> incoming;
            incoming.swap(_incoming);
            const std::uint64_t handedOver = _handedOver;
            _dirty = false;
            lock.unlock();

            std::string bytes;
            std::uint64_t nextSeq = 0;
            {
                std::lock_guard queueLock(_queueMutex);
                for (const Incoming& event : incoming)
                    _queue->Add(event.Id, event.Value, event.Time);
                bytes = _queue->Serialize();
                nextSeq = _queue->NextSeq();
            }
            WriteAnalyticsQueue(_options, bytes, _persistReported);

            lock.lock();
            _persisted = handedOver;
            _sendableSeq = nextSeq;
            if (!incoming.empty() && !_lingering)
            {
                _lingerStart = SteadyClock::now();
                _lingering = true;
            }
            _done.notify_all();
            _senderWake.notify_one();
        }
    }

    /// Posts the oldest events that are on disk, one batch at a time, and hands the outcome back
    /// to the keeper.
    void Send()
    {
        std::unique_lock lock(_mutex);
        _senderWake.wait(lock, [&] { return _opened || _cancel; });
        for (;;)
        {
            // Never `_mutex` and then the queue: the keeper holds the queue while it writes it out,
            // and the frame must not wait behind that for `_mutex`. What the keeper adds meanwhile
            // moves `_sendableSeq`, which the wait below sees.
            const std::uint64_t seenBeforeLook = _sendableSeq;
            lock.unlock();
            std::size_t waiting = 0;
            double retryAt = 0.0;
            {
                std::lock_guard queueLock(_queueMutex);
                waiting = _queue->Size();
                retryAt = _queue->RetryAt();
            }
            lock.lock();
            if (_sendableSeq != seenBeforeLook)
                continue;
            // Closing waits for the keeper to queue what was handed over last.
            const bool allQueued = _persisted == _handedOver;
            if (_cancel || (_closing && allQueued && (waiting == 0 || retryAt > 0.0)))
                break; // sent, or the service is away: the rest waits on disk for the next start
            // A batch goes once it has lingered for company (at once when full or closing) and the
            // back-off after a failure is over.
            SteadyClock::time_point due = SteadyClock::now() + std::chrono::hours(1);
            if (waiting > 0)
            {
                due = TimePoint(retryAt);
                if (!_closing && waiting < _options.BatchSize)
                    due = std::max(due, _lingerStart + _options.Linger);
            }
            const bool woken = _senderWake.wait_until(
                lock, due, [&] { return _cancel || (_closing && !_closeSeen) || _sendableSeq != _seenSeq; });
            _closeSeen = _closing;
            _seenSeq = _sendableSeq;
            if (woken)
                continue; // something changed: weigh it again
            const std::uint64_t sendableSeq = _sendableSeq;
            _lingering = false; // what comes from now on waits for the next batch
            lock.unlock();

            std::optional<AnalyticsQueue::Batch> batch;
            {
                std::lock_guard queueLock(_queueMutex);
                batch = _queue->NextBatch(Seconds(SteadyClock::now()), sendableSeq);
            }
            const bool removed = batch && Post(*batch);
            lock.lock();
            if (removed)
            {
                _dirty = true;
                _keeperWake.notify_one();
            }
            else if (!batch)
            {
                // The oldest events are not on disk yet: the keeper says when they are.
                _senderWake.wait_for(lock, std::chrono::milliseconds(50),
                                     [&] { return _cancel || _sendableSeq != _seenSeq; });
                _seenSeq = _sendableSeq;
            }
        }
        _senderFinished = true;
        _done.notify_all();
    }

    /// On the sender's thread, with no lock held. True when events left the queue.
    bool Post(const AnalyticsQueue::Batch& batch)
    {
        const AnalyticsPostResult result = _poster->Post(batch.Body, _cancel);
        std::lock_guard queueLock(_queueMutex);
        return EndAnalyticsBatch(*_queue, batch, result, Seconds(SteadyClock::now()), _failing, _cancel);
    }

    const AnalyticsTransportOptions _options;
    const std::unique_ptr<AnalyticsPoster> _poster;

    std::mutex _queueMutex; ///< never taken while `_mutex` is held
    std::unique_ptr<AnalyticsQueue> _queue;

    std::mutex _mutex; ///< everything below, between the frame, the keeper and the sender
    std::condition_variable _keeperWake;
    std::condition_variable _senderWake;
    std::condition_variable _done; ///< Flush and the drain wait here
    std::vector<Incoming> _incoming;
    std::uint64_t _handedOver = 0;  ///< events given by DesignEvent so far
    std::uint64_t _persisted = 0;   ///< of those, how many the keeper has written (or failed to)
    std::uint64_t _sendableSeq = 0; ///< events below this place in the order are on disk
    std::uint64_t _seenSeq = 0;     ///< the sender's last look at `_sendableSeq`
    /// When the oldest event not yet in a post was queued: a batch waits for company at most
    /// `Linger` after it, however steadily events keep coming.
    SteadyClock::time_point _lingerStart = SteadyClock::now();
    bool _lingering = false;
    bool _opened = false;
    bool _dirty = false; ///< events left the queue: the keeper writes it again
    bool _closing = false;
    bool _closeSeen = false;
    bool _senderFinished = false;
    bool _keeperStop = false;
    std::atomic<bool> _cancel = false;
    bool _failing = false;         ///< sender only: the last post failed; said once per outage
    bool _persistReported = false; ///< keeper only: a failed write of the queue file was said
    std::thread _keeper;           ///< last: the threads start after every other member is ready
    std::thread _sender;
};
} // namespace

AnalyticsPostResult::Outcome OutcomeOfStatus(long status)
{
    if (status >= 200 && status < 300)
        return AnalyticsPostResult::Outcome::Stored;
    if (status == 400 || status == 413 || status == 422)
        return AnalyticsPostResult::Outcome::Refused;
    return AnalyticsPostResult::Outcome::Failed;
}

std::unique_ptr<AnalyticsSink> MakeAnalyticsTransportSink(AnalyticsTransportOptions options,
                                                          std::unique_ptr<AnalyticsPoster> poster)
{
    return std::make_unique<TransportSink>(std::move(options), std::move(poster));
}

} // namespace platform
