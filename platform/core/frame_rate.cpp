/*
 * Keeps the process-wide frame pacing state in atomics and derives the rate to pace to on each
 * read. Setters store limited values, while the choice between a fixed target and the display's
 * rate is left to Target(), so the display's rate may arrive before or after the request to follow
 * it. A scene reset touches just the target and the follow flag.
 */
#include "platform/core/frame_rate.h"

#include "platform/core/class_state.h"

#include <algorithm>
#include <atomic>

namespace platform
{
namespace
{

std::atomic<int> g_target{FrameRate::DefaultTarget};
std::atomic<int> g_cap{FrameRate::DefaultTarget};
std::atomic<int> g_refresh{0};
std::atomic<bool> g_followRefresh{false};

// The target is content's: every loaded scene starts from the default. The cap (the command line)
// and the display's rate are the app's and stay.
[[maybe_unused]] const bool g_resetsWithScenes = []
{
    RegisterClassStateReset(
        []
        {
            g_target.store(FrameRate::DefaultTarget);
            g_followRefresh.store(false);
        });
    return true;
}();

} // namespace

int FrameRate::Target()
{
    const int refresh = g_refresh.load();
    if (g_followRefresh.load() && refresh > 0)
        return std::clamp(refresh, MinRate, MaxRate);
    return g_target.load();
}

void FrameRate::SetTarget(int fps)
{
    // Stored before the follow flag is cleared, so a concurrent reader that sees the flag off gets
    // the new rate, not the previous one.
    g_target.store(std::clamp(fps, MinRate, MaxRate));
    g_followRefresh.store(false);
}

void FrameRate::FollowScreenRefreshRate()
{
    g_followRefresh.store(true);
}

bool FrameRate::FollowsScreenRefreshRate()
{
    return g_followRefresh.load();
}

int FrameRate::ScreenRefreshRate()
{
    return g_refresh.load();
}

void FrameRate::SetScreenRefreshRate(int hz)
{
    // A negative rate becomes 0, which Target() treats as unknown.
    g_refresh.store(std::max(hz, 0));
}

int FrameRate::Cap()
{
    return g_cap.load();
}

void FrameRate::SetCap(int fps)
{
    g_cap.store(std::clamp(fps, MinRate, MaxRate));
}

int FrameRate::Effective()
{
    // Following a 120 Hz display under a cap of 60 gives 60.
    return std::min(Target(), Cap());
}

void FrameRate::Reset()
{
    g_target.store(DefaultTarget);
    g_cap.store(DefaultTarget);
    g_refresh.store(0);
    g_followRefresh.store(false);
}

} // namespace platform
