#pragma once
// Durable file writes off the frame.
//
// The calling thread only hands bytes over (`Submit`: a lock, a move and a wake-up, microseconds);
// one writer thread owned by this object does the slow `WriteFileDurably` (milliseconds: fsyncs).
// Per path only the newest bytes are kept, so a burst of saves becomes one write of the newest
// record. While saves keep coming, a path is written at most once per `minimumInterval`; the first
// save after a quiet period goes out at once.
//
// The outcome of every write, done or failed (no space, read-only folder), is queued for the owner
// to poll with `TakeReports` on its own thread; failed bytes are kept until newer bytes of that path
// are submitted (and written in their place) or `Close` tries them once more. A failed write leaves
// the previous file intact (see durable_file.h).
//
// Lifetime: pending bytes are written before the destructor returns, so a normal exit loses nothing
// that was handed over; call `Flush` and `TakeReports` first to hear how that last write went.
// Every method may be called from any thread.
//
// A phone ends an app by sending it to the background and killing it later, with no normal exit:
// `FlushAll` makes every open writer's pending bytes durable at once, from whichever thread the
// platform tells the app on (platform/app/app_lifecycle.h calls it).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform
{

class BackgroundWriter
{
public:
    static constexpr std::chrono::milliseconds DefaultMinimumInterval{1000};

    /// How one durable write ended.
    struct Report
    {
        std::filesystem::path Path;
        bool Ok = false;     ///< the bytes are on disk
        std::string Message; ///< when !Ok: names the file, the failed step and the reason; ready to log
    };

    /// Starts the writer thread. `minimumInterval` is the least time between the starts of two
    /// writes of one path while saves keep coming [>= 0; 0 writes as fast as the disk allows].
    explicit BackgroundWriter(std::chrono::milliseconds minimumInterval = DefaultMinimumInterval);
    /// Close, unless done already.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    /// Makes `bytes` the newest content for `path`, replacing bytes not yet written. Never blocks on
    /// the disk.
    void Submit(const std::filesystem::path& path, std::vector<std::uint8_t> bytes);

    /// Blocks until everything submitted before the call has been written or has failed, writing it
    /// at once regardless of the interval. Bytes whose write failed before the call are not tried
    /// again (Close does that). For shutdown paths and tests, not for the frame.
    void Flush();

    /// Writes everything still pending (bytes whose last write failed once more), then stops the
    /// thread. Reports stay for `TakeReports`; later `Submit`s are dropped and `Flush` returns at once.
    /// Called by the owner (one thread), like the destructor.
    void Close();

    /// `Flush` on every writer not yet closed, one after the other; any thread. Returns how many of
    /// them had bytes waiting or a write in progress. A writer being closed meanwhile waits for it.
    static std::size_t FlushAll();

    /// Run by FlushAll on its own thread just before it looks at this writer, so an owner that keeps
    /// its newest content outside the writer (stamped with the moment the app goes away) can
    /// `Submit` it at the last moment. It must be thread-safe and touch no scene state. Null clears
    /// it; set or clear it from the owner's thread while the writer lives.
    void SetBeforeFlushAll(std::function<void()> hook);

    /// Without threads (the browser's build, platform/core/threading.h) nothing writes on its own:
    /// the frame loop calls this after each frame to make the writes that are due, on its own thread,
    /// with the same at-most-once-per-interval rule. Returns how many it made. With threads it
    /// does nothing (each writer's thread keeps its own time).
    static std::size_t PumpAll();

    /// Outcomes of the writes finished since the last call, oldest first. At most `MaxQueuedReports`
    /// are kept (the oldest go first).
    std::vector<Report> TakeReports();
    static constexpr std::size_t MaxQueuedReports = 64;

    /// Durable writes attempted so far, failed ones included; for tests and benchmarks.
    std::uint64_t WriteCount() const;

private:
    using Clock = std::chrono::steady_clock;

    struct Slot
    {
        std::filesystem::path Path;
        std::vector<std::uint8_t> Bytes;
        bool Pending = false;
        bool Retry = false; ///< `Bytes` failed to go out; Close (or the destructor) tries them again
        std::uint64_t OldestPendingTicket = 0; ///< the first Submit not yet written; Flush waits on it
        bool Written = false;                  ///< a write of this path has started at least once
        Clock::time_point LastWriteStart;
    };

    void Run();
    /// Finds the first slot due now into `_due` (null when none); when none, returns when the
    /// earliest pending one will be (max when none is pending). Under the lock.
    Clock::time_point NextDue();
    /// Writes `_due` (found by NextDue), dropping the lock meanwhile.
    void WriteOne(std::unique_lock<std::mutex>& lock);
    /// Writes every slot due now, one after the other; how many. Under the lock.
    std::size_t WriteDue(std::unique_lock<std::mutex>& lock);
    void KeepFailedBytes(const std::filesystem::path& path, std::vector<std::uint8_t> bytes);
    void PromoteRetries(); ///< makes failed bytes pending again; under the lock
    bool FlushDone(std::uint64_t ticket) const;
    bool Busy() const; ///< bytes pending or a write in progress; under the lock
    void Unlist();     ///< leaves the process-wide list FlushAll walks

    const Clock::duration _minimumInterval;
    mutable std::mutex _mutex;
    std::condition_variable _wake;     ///< the writer thread waits here for work or its due time
    std::condition_variable _progress; ///< Flush waits here for writes to finish
    std::vector<Slot> _slots;          ///< one per path ever submitted; few
    std::uint64_t _lastTicket = 0;     ///< one ticket per Submit
    std::uint64_t _flushTicket = 0;    ///< bytes up to this ticket are due now
    std::uint64_t _inFlightTicket = 0; ///< OldestPendingTicket of the write in progress, 0 when idle
    std::uint64_t _writeCount = 0;
    std::vector<Report> _reports;
    std::function<void()> _beforeFlushAll;
    bool _stopping = false;
    bool _closed = false;     ///< without threads: Close has run
    Slot* _due = nullptr;     ///< NextDue's find; valid under the lock until the next change of `_slots`
    Clock::time_point _now{}; ///< when NextDue looked
    std::thread _thread;      ///< last: starts after every other member is ready
};

} // namespace platform
