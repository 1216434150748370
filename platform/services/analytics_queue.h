#pragma once
// The design events waiting for the analytics service, and the rules for sending them.
//
// No threads and no I/O, so that the desktop's sending thread and the browser's callbacks follow
// the same rules. The owner, in this order:
//   1. `Restore`s the queue file of the last run (or starts empty),
//   2. `Add`s each event: it gets the next place in this install's order (`seq`) and a random
//      `event_id` by which the service drops a copy it already holds,
//   3. writes `Serialize()` durably before sending anything: only events on disk go out, so an id
//      that a kill took before the write was never sent and is safely made again,
//   4. takes `NextBatch` (the oldest events as JSON lines; one batch at a time, and not before the
//      back-off allows) and ends it with `Acknowledge` (stored: they leave), `Refuse` (the service
//      calls them malformed: they leave too, for a retry would be refused again) or `Fail` (no
//      answer or a passing fault: they stay, and the next try waits twice as long),
//   5. writes `Serialize()` again after each batch that ended with events leaving.
// A batch stored but acknowledged too late (a kill, a lost answer) goes out once more on the next
// try under the same ids; the service keeps one copy.
//
// Bounded: past `Capacity` the oldest event not being sent is dropped, and the next event kept
// carries how many went before it in "dropped", so the number reaches the service with it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

/// What every event says about where it comes from; nothing that names the player or the device.
struct AnalyticsOrigin
{
    std::string InstallId;    ///< 32 hex digits drawn at the first start (see `NewAnalyticsId`)
    double InstalledAt = 0.0; ///< when that was, seconds since 1970 (UTC): where the funnel's clock starts
    std::string Version;      ///< the build's version
    std::string Platform;     ///< "linux", "web", "android", ...
};

/// 32 random hex digits (128 bits).
std::string NewAnalyticsId();

class AnalyticsQueue
{
public:
    static constexpr std::size_t DefaultCapacity = 10000; ///< events kept while offline, about 2 MB
    static constexpr std::size_t DefaultBatchSize = 200;  ///< events per request at most
    static constexpr double FirstRetryDelay = 1.0;        ///< seconds after the first failed try
    static constexpr double MaxRetryDelay = 300.0;        ///< seconds: the back-off stops doubling here

    struct Batch
    {
        std::size_t Count = 0;
        std::string Body; ///< one JSON object per line, each line ending in '\n'
    };

    /// `capacity` [> batchSize], `batchSize` [>= 1].
    explicit AnalyticsQueue(AnalyticsOrigin origin, std::size_t capacity = DefaultCapacity,
                            std::size_t batchSize = DefaultBatchSize);

    /// Takes the events of an earlier run's `Serialize()`. Events of another install id are kept
    /// as they are (they were made under it). False, with `problem` set and the queue unchanged,
    /// when the bytes are not a queue file.
    bool Restore(std::string_view bytes, std::string& problem);
    std::string Serialize() const;

    /// `time`: the event's moment, seconds since 1970 (UTC).
    void Add(std::string_view id, float value, double time);

    /// The oldest events (only those whose `seq` is below `belowSeq`: the ones on disk), when none
    /// are being sent and `now` (any steady clock, seconds) is past the back-off.
    std::optional<Batch> NextBatch(double now, std::uint64_t belowSeq = UINT64_MAX);
    /// The body the next batch would carry, without starting it (for a beacon, which gets no answer).
    std::string Peek() const;
    void Acknowledge();
    void Refuse();
    void Fail(double now);

    std::size_t Size() const { return _events.size(); }
    bool Sending() const { return _sending > 0; }
    /// The steady-clock second of the next try after a failure; 0 when there is none to wait for.
    double RetryAt() const { return _retryAt; }
    std::uint64_t NextSeq() const { return _nextSeq; }
    std::uint64_t DroppedTotal() const { return _droppedTotal; } ///< by this object, for the log
    const AnalyticsOrigin& Origin() const { return _origin; }

private:
    void RemoveSent();

    AnalyticsOrigin _origin;
    std::size_t _capacity;
    std::size_t _batchSize;
    /// An event and its line as sent and stored, made once: a queue file of thousands of events is
    /// written again after every change.
    struct Entry
    {
        nlohmann::json Event;
        std::string Line; ///< `Event.dump()`
    };
    std::deque<Entry> _events; ///< oldest first
    std::uint64_t _nextSeq = 0;
    std::size_t _sending = 0; ///< events at the front that the batch in flight holds
    double _retryAt = 0.0;
    double _retryDelay = 0.0; ///< the last wait; 0 after a success
    std::uint64_t _droppedTotal = 0;
    std::minstd_rand _jitter;
};

} // namespace platform
