#include "platform/app/quit_signals.h"

#include <array>
#include <atomic>
#include <cassert>
#include <csignal>
#include <cstring>

namespace platform
{
namespace
{

constexpr std::array<int, 3> QuitSignalNumbers{SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the frame loop. Lock-free, so safe in a signal handler.
std::atomic<int> g_received{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The handlers in place before the scope, put back when it ends; one scope at a time.
std::array<struct sigaction, QuitSignalNumbers.size()> g_previous{};
bool g_installed = false;

extern "C" void OnQuitSignal(int signal)
{
    int none = 0;
    g_received.compare_exchange_strong(none, signal);
}

} // namespace

QuitSignals::QuitSignals()
{
    assert(!g_installed && "one QuitSignals scope at a time");
    g_received = 0;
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
}

QuitSignals::~QuitSignals()
{
    for (std::size_t i = 0; i < QuitSignalNumbers.size(); ++i)
        sigaction(QuitSignalNumbers[i], &g_previous[i], nullptr);
    g_installed = false;
}

int QuitSignals::Received()
{
    return g_received.load();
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
