#include "platform/app/quit_signals.h"

#include "platform/core/log.h"
#include "platform/core/threading.h"
#include "platform/services/background_writer.h"

#include <array>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace platform
{
namespace
{

constexpr std::array<int, 3> QuitSignalNumbers{SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the frame loop. Lock-free, so safe in a signal handler.
std::atomic<int> g_received{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Set once Received has handed a signal to a caller: the quit is the frame loop's from then on.
std::atomic<bool> g_seen{false};
std::atomic<int> g_statusIfCutShort{0};

// The handlers in place before the scope, put back when it ends; one scope at a time.
std::array<struct sigaction, QuitSignalNumbers.size()> g_previous{};
bool g_installed = false;

extern "C" void OnQuitSignal(int signal)
{
    int none = 0;
    g_received.compare_exchange_strong(none, signal);
}

/// Ends the process for a signal that nothing else will see (see the header).
class Watcher
{
public:
    Watcher() : _thread([this] { Watch(); }) {}
    ~Watcher()
    {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        _thread.join();
    }

private:
    void Watch()
    {
        using Clock = std::chrono::steady_clock;
        std::unique_lock lock(_mutex);
        Clock::time_point noticed{};
        while (!_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return _stop; }))
        {
            const int signal = g_received.load();
            if (signal == 0 || g_seen.load())
                continue;
            if (noticed == Clock::time_point{})
                noticed = Clock::now();
            if (Clock::now() - noticed < std::chrono::milliseconds(QuitSignals::UnseenQuitWaitMs))
                continue;
            Log::Warning("Quitting on {} at once: no frame was running to see it (the game was starting, "
                         "waiting on a file or writing its outputs)",
                         QuitSignals::Name(signal));
            const std::size_t flushed = BackgroundWriter::FlushAll();
            if (flushed > 0)
                Log::Info("Made {} waiting save(s) durable before quitting", flushed);
            // Nothing else of the process may run on: the main thread is stuck or mid-load, and
            // destructors of a half-built scene are no place to finish in.
            ::_exit(g_statusIfCutShort.load());
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    std::thread _thread;
};

std::unique_ptr<Watcher> g_watcher;

} // namespace

QuitSignals::QuitSignals()
{
    assert(!g_installed && "one QuitSignals scope at a time");
    g_received = 0;
    g_seen = false;
    g_statusIfCutShort = 0;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Restart interrupted calls: a write or a wait in the middle of the frame just goes on, and
    // the loop sees the request at the next frame.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < QuitSignalNumbers.size(); ++i)
        sigaction(QuitSignalNumbers[i], &action, &g_previous[i]);
    g_installed = true;
    // A page has no signals and no threads: the browser owns its closing.
    if constexpr (HasThreads)
        g_watcher = std::make_unique<Watcher>();
}

QuitSignals::~QuitSignals()
{
    g_watcher.reset();
    for (std::size_t i = 0; i < QuitSignalNumbers.size(); ++i)
        sigaction(QuitSignalNumbers[i], &g_previous[i], nullptr);
    g_installed = false;
}

int QuitSignals::Received()
{
    const int signal = g_received.load();
    if (signal != 0)
        g_seen = true;
    return signal;
}

void QuitSignals::SetStatusIfCutShort(int status)
{
    g_statusIfCutShort = status;
}

const char* QuitSignals::Name(int signal)
{
    switch (signal)
    {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

} // namespace platform
