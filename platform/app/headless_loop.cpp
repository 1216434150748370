/*
 * Runs a session's frames with no window, either handed out one at a time by a driver or counted
 * from 1 up to the session's total. Both loops look for a quit signal before running a frame and
 * for a restart request after it, so a frame once started is completed before either ends the run.
 */
#include "platform/app/frame_loops.h"
#include "platform/app/frame_runner.h"
#include "platform/app/quit_signals.h"
#include "platform/core/log.h"
#include "platform/services/restart_request.h"

namespace platform
{

namespace
{

int RunDrivenLoop(FrameSession& session)
{
    FrameDriver& driver = *session.Driver;
    FrameInput input;
    std::int64_t frame = 0;
    // Zero frames means no limit here. The count is tested before the driver is asked, so a limit
    // of 3 never fetches a fourth input.
    while ((session.Frames == 0 || frame < session.Frames) && driver.NextFrame(input))
    {
        if (const int signal = QuitSignals::Received())
        {
            Log::Info("Quitting on {} after {} frames", QuitSignals::Name(signal), frame);
            break;
        }
        [[maybe_unused]] const bool ran = session.Runner.RunFrame(input);
        ++frame;
        driver.FrameDone();
        if (RestartRequest::Asked())
            break;
    }
    Log::Info("Ran {} frames headless", frame);
    return driver.Finish();
}

} // namespace

int RunHeadlessLoop(FrameSession& session)
{
    if (session.Driver)
        return RunDrivenLoop(session);

    // Without a replay nobody touches the screen: the pointer stays up where it starts.
    FrameInput idle;
    idle.Dt = session.Options.FixedDt > 0.0f ? session.Options.FixedDt : AppOptions::DefaultDt;
    idle.ScreenSize = glm::vec2(float(session.Options.Width), float(session.Options.Height));

    // A total of 0 runs nothing here, unlike in the driven loop.
    for (std::int64_t frame = 1; frame <= session.Frames; ++frame)
    {
        if (const int signal = QuitSignals::Received())
        {
            Log::Info("Quitting on {} after {} of {} frames", QuitSignals::Name(signal), frame - 1,
                      session.Frames);
            return ExitSuccess;
        }
        FrameInput input = session.InputFor(frame, idle);
        // A replayed record without a size arrives as 0 by 0; testing x is enough because records
        // carry both sizes or neither.
        if (input.ScreenSize.x <= 0.0f)
            input.ScreenSize = idle.ScreenSize;
        // Headless frames have no output that can fail.
        [[maybe_unused]] const bool ran = session.Runner.RunFrame(input);
        if (RestartRequest::Asked())
        {
            Log::Info("Ran {} frames headless before the restart", frame);
            return ExitSuccess;
        }
    }
    Log::Info("Ran {} frames headless", session.Frames);
    return ExitSuccess;
}

} // namespace platform
