/*
 * Holds events in a deque, oldest first, each with its JSON text ready, so that storing and
 * sending only join strings. `_sending` counts the events at the front that a batch has taken:
 * `NextBatch` sets it, `Add` drops only behind it, and `RemoveSent` or `Fail` sets it back to
 * zero. `Restore` reads what `Serialize` writes, a header line and then one event per line.
 * Nothing here locks, so calls from several threads need a lock of the caller's.
 */
#include "platform/services/analytics_queue.h"

#include <algorithm>
#include <cassert>
#include <fmt/format.h>

namespace platform
{
namespace
{
constexpr std::string_view QueueFormat = "tidewood-analytics-queue";
constexpr int QueueFormatVersion = 1;
} // namespace

std::string NewAnalyticsId()
{
    std::random_device device;
    std::uniform_int_distribution<unsigned> byte(0, 255);
    std::string id;
    // 16 bytes of two digits each give 32; the zero padding keeps the length fixed (10 becomes
    // "0a").
    for (int i = 0; i < 16; ++i)
        id += fmt::format("{:02x}", byte(device));
    return id;
}

AnalyticsQueue::AnalyticsQueue(AnalyticsOrigin origin, std::size_t capacity, std::size_t batchSize)
    : _origin(std::move(origin)), _capacity(capacity), _batchSize(batchSize), _jitter(std::random_device{}())
{
    assert(batchSize >= 1 && capacity > batchSize && "the queue must hold more than one batch");
}

bool AnalyticsQueue::Restore(std::string_view bytes, std::string& problem)
{
    std::deque<Entry> events;
    std::uint64_t nextSeq = 0;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < bytes.size())
    {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // With exceptions off, a line that does not parse gives a discarded value, which fails the
        // `is_object` checks below. An empty line fails the same way.
        nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
        if (lineNumber == 1)
        {
            // On a mutable object `[]` adds a missing key as null, so an absent field fails its
            // check here.
            if (!value.is_object() || value["format"] != QueueFormat ||
                value["version"] != QueueFormatVersion || !value["next_seq"].is_number_unsigned())
            {
                problem = "not an analytics queue file (the first line is not its header)";
                return false;
            }
            nextSeq = value["next_seq"].get<std::uint64_t>();
            continue;
        }
        if (!value.is_object() || !value["event_id"].is_string() || !value["seq"].is_number_unsigned() ||
            !value["dropped"].is_number_unsigned())
        {
            problem = fmt::format("line {} is not a queued event", lineNumber);
            return false;
        }
        // Keeps new numbers above every restored event, even if the header's `next_seq` is lower.
        nextSeq = std::max(nextSeq, value["seq"].get<std::uint64_t>() + 1);
        std::string text = value.dump();
        events.push_back({std::move(value), std::move(text)});
    }
    if (lineNumber == 0)
    {
        problem = "the file is empty";
        return false;
    }
    _events = std::move(events);
    // The header's number matters when no events are left: without it the order would start again
    // at 0.
    _nextSeq = std::max(_nextSeq, nextSeq);
    _sending = 0;
    return true;
}

std::string AnalyticsQueue::Serialize() const
{
    const nlohmann::json header{
        {"format", QueueFormat}, {"version", QueueFormatVersion}, {"next_seq", _nextSeq}};
    std::string out = header.dump() + "\n";
    std::size_t size = out.size();
    for (const Entry& entry : _events)
        size += entry.Line.size() + 1;
    out.reserve(size);
    for (const Entry& entry : _events)
    {
        out += entry.Line;
        out += '\n';
    }
    return out;
}

void AnalyticsQueue::Add(std::string_view id, float value, double time)
{
    nlohmann::json event{{"event_id", NewAnalyticsId()},
                         {"install_id", _origin.InstallId},
                         {"installed", _origin.InstalledAt},
                         {"seq", _nextSeq++},
                         {"time", time},
                         {"id", std::string(id)},
                         {"value", value},
                         {"version", _origin.Version},
                         {"platform", _origin.Platform},
                         {"dropped", 0}};
    std::string line = event.dump();
    _events.push_back({std::move(event), std::move(line)});
    if (_events.size() <= _capacity)
        return;
    // The batch in flight may already be stored; the oldest after it goes instead.
    const auto victim = _events.begin() + static_cast<std::ptrdiff_t>(_sending);
    // The victim's own count moves on with it. With capacity 3 and events 0 and 1 in flight,
    // adding 3 drops 2 and event 3 carries 1; adding 4 then drops 3 and event 4 carries 2.
    const std::uint64_t gone = victim->Event["dropped"].get<std::uint64_t>() + 1;
    const auto heir = _events.erase(victim);
    heir->Event["dropped"] = heir->Event["dropped"].get<std::uint64_t>() + gone;
    heir->Line = heir->Event.dump();
    ++_droppedTotal;
}

std::optional<AnalyticsQueue::Batch> AnalyticsQueue::NextBatch(double now, std::uint64_t belowSeq)
{
    if (_sending > 0 || now < _retryAt)
        return std::nullopt;
    Batch batch;
    // Stops at the first event not below `belowSeq`: with 5, 6, 7 queued and a limit of 7, the
    // batch holds 5 and 6.
    while (batch.Count < std::min(_events.size(), _batchSize) &&
           _events[batch.Count].Event["seq"].get<std::uint64_t>() < belowSeq)
        batch.Body += _events[batch.Count++].Line + "\n";
    if (batch.Count == 0)
        return std::nullopt;
    _sending = batch.Count;
    return batch;
}

std::string AnalyticsQueue::Peek() const
{
    std::string body;
    for (std::size_t i = 0; i < std::min(_events.size(), _batchSize); ++i)
        body += _events[i].Line + "\n";
    return body;
}

void AnalyticsQueue::RemoveSent()
{
    // The batch is still the first `_sending` entries, because `Add` appends at the back and drops
    // only behind them.
    _events.erase(_events.begin(), _events.begin() + static_cast<std::ptrdiff_t>(_sending));
    _sending = 0;
    _retryAt = 0.0;
    _retryDelay = 0.0;
}

void AnalyticsQueue::Acknowledge()
{
    RemoveSent();
}

void AnalyticsQueue::Refuse()
{
    RemoveSent();
}

void AnalyticsQueue::Fail(double now)
{
    _sending = 0;
    // Doubles the full delay, not the shortened wait: 1, 2, 4 and so on to 256, then 300. A fourth
    // failure in a row has a delay of 8 and waits 6 to 8 seconds.
    _retryDelay = _retryDelay == 0.0 ? FirstRetryDelay : std::min(_retryDelay * 2.0, MaxRetryDelay);
    // Between three quarters and all of the delay, so that many devices back from one outage do
    // not all knock again in the same second.
    std::uniform_real_distribution<double> spread(0.75, 1.0);
    _retryAt = now + _retryDelay * spread(_jitter);
}

} // namespace platform
