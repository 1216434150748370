#include "platform/services/background_writer.h"

#include "platform/core/threading.h"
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
    : _minimumInterval(minimumInterval)
{
    if constexpr (HasThreads)
        _thread = std::thread([this] { Run(); });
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
    if (!HasThreads)
    {
        if (_closed)
            return;
        _closed = true;
        Unlist();
        std::unique_lock lock(_mutex);
        PromoteRetries();
        _stopping = true;
        WriteDue(lock);
        return;
    }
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
    if (!HasThreads)
    {
        WriteDue(lock);
        return;
    }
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

std::size_t BackgroundWriter::PumpAll()
{
    if (HasThreads)
        return 0; // each writer's thread keeps its own time
    OpenWriters& open = TheOpenWriters();
    std::lock_guard lock(open.Mutex);
    std::size_t written = 0;
    for (BackgroundWriter* writer : open.Writers)
    {
        std::unique_lock writerLock(writer->_mutex);
        written += writer->WriteDue(writerLock);
    }
    return written;
}

void BackgroundWriter::Run()
{
    std::unique_lock lock(_mutex);
    for (;;)
    {
        const Clock::time_point wakeAt = NextDue();
        if (_due != nullptr)
        {
            WriteOne(lock);
            continue;
        }
        if (_stopping)
            return;
        if (wakeAt == Clock::time_point::max())
            _wake.wait(lock);
        else
            _wake.wait_until(lock, wakeAt);
    }
}

std::size_t BackgroundWriter::WriteDue(std::unique_lock<std::mutex>& lock)
{
    std::size_t written = 0;
    for ((void)NextDue(); _due != nullptr; (void)NextDue(), ++written)
        WriteOne(lock);
    return written;
}

BackgroundWriter::Clock::time_point BackgroundWriter::NextDue()
{
    // Pick the first slot that is due; otherwise say when the earliest one will be.
    _now = Clock::now();
    _due = nullptr;
    Clock::time_point wakeAt = Clock::time_point::max();
    for (Slot& slot : _slots)
    {
        if (!slot.Pending)
            continue;
        const bool forced = _stopping || slot.OldestPendingTicket <= _flushTicket;
        const Clock::time_point dueAt =
            forced || !slot.Written ? Clock::time_point::min() : slot.LastWriteStart + _minimumInterval;
        if (dueAt <= _now)
        {
            _due = &slot;
            return _now;
        }
        wakeAt = std::min(wakeAt, dueAt);
    }
    return wakeAt;
}

void BackgroundWriter::WriteOne(std::unique_lock<std::mutex>& lock)
{
    // Take the bytes out under the lock, write without it: Submit must never wait on the disk.
    // `_due` may dangle once the lock is dropped (Submit can grow `_slots`), so copy what's needed.
    Slot* due = std::exchange(_due, nullptr);
    const std::filesystem::path path = due->Path;
    std::vector<std::uint8_t> bytes = std::move(due->Bytes);
    due->Bytes.clear();
    due->Pending = false;
    due->Written = true;
    due->LastWriteStart = _now;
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

} // namespace platform
