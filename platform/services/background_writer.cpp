#include "platform/services/background_writer.h"

#include "platform/services/durable_file.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace platform
{
namespace
{
// Every writer not yet closed, for FlushAll. The lock is held for the whole of a FlushAll, so a writer
// cannot go away while it is being flushed; it is never taken under a writer's own lock.
struct OpenWriters
{
    std::mutex Mutex;
    std::vector<BackgroundWriter*> Writers;
};

OpenWriters& TheOpenWriters()
{
    static OpenWriters writers;
    return writers;
}
} // namespace

BackgroundWriter::BackgroundWriter(std::chrono::milliseconds minimumInterval)
    : _minimumInterval(minimumInterval), _thread([this] { Run(); })
{
    assert(minimumInterval.count() >= 0 && "the minimum interval between writes cannot be negative");
    OpenWriters& open = TheOpenWriters();
    std::lock_guard lock(open.Mutex);
    open.Writers.push_back(this);
}

std::size_t BackgroundWriter::FlushAll()
{
    OpenWriters& open = TheOpenWriters();
    std::lock_guard lock(open.Mutex);
    std::size_t busy = 0;
    for (BackgroundWriter* writer : open.Writers)
    {
        std::function<void()> hook;
        {
            std::lock_guard writerLock(writer->_mutex);
            hook = writer->_beforeFlushAll;
        }
        if (hook)
            hook(); // outside the writer's lock: the hook submits
        {
            std::lock_guard writerLock(writer->_mutex);
            if (!writer->Busy())
                continue;
        }
        ++busy;
        writer->Flush();
    }
    return busy;
}

void BackgroundWriter::SetBeforeFlushAll(std::function<void()> hook)
{
    std::lock_guard lock(_mutex);
    _beforeFlushAll = std::move(hook);
}

void BackgroundWriter::Unlist()
{
    OpenWriters& open = TheOpenWriters();
    std::lock_guard lock(open.Mutex);
    std::erase(open.Writers, this);
}

bool BackgroundWriter::Busy() const
{
    return _inFlightTicket != 0 ||
           std::any_of(_slots.begin(), _slots.end(), [](const Slot& s) { return s.Pending; });
}

BackgroundWriter::~BackgroundWriter()
{
    Close();
}

void BackgroundWriter::Close()
{
    if (!_thread.joinable())
        return;
    // First off the list: a FlushAll under way finishes with this writer before it stops.
    Unlist();
    {
        std::lock_guard lock(_mutex);
        PromoteRetries();
        _stopping = true;
    }
    _wake.notify_one();
    _thread.join();
}

void BackgroundWriter::Submit(const std::filesystem::path& path, std::vector<std::uint8_t> bytes)
{
    {
        std::lock_guard lock(_mutex);
        if (_stopping)
            return;
        auto slot = std::find_if(_slots.begin(), _slots.end(), [&](const Slot& s) { return s.Path == path; });
        if (slot == _slots.end())
        {
            _slots.push_back({});
            slot = std::prev(_slots.end());
            slot->Path = path;
        }
        ++_lastTicket;
        slot->Retry = false;
        if (!slot->Pending)
            slot->OldestPendingTicket = _lastTicket;
        slot->Pending = true;
        slot->Bytes = std::move(bytes);
    }
    _wake.notify_one();
}

void BackgroundWriter::Flush()
{
    std::unique_lock lock(_mutex);
    if (_stopping)
        return; // closed: everything went out before Close returned
    const std::uint64_t ticket = _lastTicket;
    _flushTicket = std::max(_flushTicket, ticket);
    _wake.notify_one();
    _progress.wait(lock, [&] { return FlushDone(ticket); });
}

bool BackgroundWriter::FlushDone(std::uint64_t ticket) const
{
    if (_inFlightTicket != 0 && _inFlightTicket <= ticket)
        return false;
    return std::none_of(_slots.begin(), _slots.end(),
                        [&](const Slot& s) { return s.Pending && s.OldestPendingTicket <= ticket; });
}

std::vector<BackgroundWriter::Report> BackgroundWriter::TakeReports()
{
    std::lock_guard lock(_mutex);
    return std::exchange(_reports, {});
}

std::uint64_t BackgroundWriter::WriteCount() const
{
    std::lock_guard lock(_mutex);
    return _writeCount;
}

void BackgroundWriter::KeepFailedBytes(const std::filesystem::path& path, std::vector<std::uint8_t> bytes)
{
    // Newer bytes submitted meanwhile win; otherwise the failed ones wait for Close, the last chance
    // (a retry loop would only hammer a full disk, and the next Submit brings newer bytes anyway).
    auto slot = std::find_if(_slots.begin(), _slots.end(), [&](const Slot& s) { return s.Path == path; });
    if (slot == _slots.end() || slot->Pending)
        return;
    slot->Bytes = std::move(bytes);
    slot->Retry = true;
}

void BackgroundWriter::PromoteRetries()
{
    for (Slot& slot : _slots)
    {
        if (!slot.Retry)
            continue;
        slot.Retry = false;
        slot.Pending = true;
        slot.OldestPendingTicket = ++_lastTicket;
    }
}

void BackgroundWriter::Run()
{
    std::unique_lock lock(_mutex);
    for (;;)
    {
        // Pick the first slot that is due; otherwise remember when the earliest one will be.
        const Clock::time_point now = Clock::now();
        Slot* due = nullptr;
        Clock::time_point wakeAt = Clock::time_point::max();
        for (Slot& slot : _slots)
        {
            if (!slot.Pending)
                continue;
            const bool forced = _stopping || slot.OldestPendingTicket <= _flushTicket;
            const Clock::time_point dueAt =
                forced || !slot.Written ? Clock::time_point::min() : slot.LastWriteStart + _minimumInterval;
            if (dueAt <= now)
            {
                due = &slot;
                break;
            }
            wakeAt = std::min(wakeAt, dueAt);
        }

        if (due == nullptr)
        {
            if (_stopping)
                return;
            if (wakeAt == Clock::time_point::max())
                _wake.wait(lock);
            else
                _wake.wait_until(lock, wakeAt);
            continue;
        }

        // Take the bytes out under the lock, write without it: Submit must never wait on the disk.
        // `due` may dangle once the lock is dropped (Submit can grow `_slots`), so copy what's needed.
        const std::filesystem::path path = due->Path;
        std::vector<std::uint8_t> bytes = std::move(due->Bytes);
        due->Bytes.clear();
        due->Pending = false;
        due->Written = true;
        due->LastWriteStart = now;
        _inFlightTicket = due->OldestPendingTicket;

        lock.unlock();
        FileStatus status = WriteFileDurably(path, bytes);
        lock.lock();

        _inFlightTicket = 0;
        ++_writeCount;
        if (!status)
            KeepFailedBytes(path, std::move(bytes));
        if (_reports.size() == MaxQueuedReports)
            _reports.erase(_reports.begin());
        _reports.push_back({path, status.Ok, std::move(status.Message)});
        _progress.notify_all();
    }
}

} // namespace platform
