// The windowed frame loop: SDL events into the frame's input, the frame, pacing. While the app is
// in the background, or its window minimised or hidden, no frame runs: nothing is drawn and no
// game logic steps, and the loop sleeps in SDL's event wait. The first frame back gets the
// nominal frame time rather than the time spent away, so nothing in the game jumps.

#include "platform/app/app_window.h"
#include "platform/app/frame_loops.h"
#include "platform/app/frame_pacer.h"
#include "platform/app/frame_runner.h"
#include "platform/app/pointer_tracker.h"
#include "platform/app/quit_signals.h"
#include "platform/audio/audio.h"
#include "platform/core/frame_rate.h"
#include "platform/core/log.h"
#include "platform/services/restart_request.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <glm/vec2.hpp>
#include <thread>

namespace platform
{
namespace
{

double Seconds(std::uint64_t ticks)
{
    return double(ticks) / double(SDL_GetPerformanceFrequency());
}

/// How many display refreshes each swap waits for to draw `fps` frames a second: 2 for 30 on 60 Hz.
/// A rate that does not divide the refresh rate (60 on 144 Hz) swaps every refresh and is held by
/// the pacer's deadlines instead, which a longer interval would fight.
int SwapIntervalFor(int fps, int refreshRate)
{
    return fps > 0 && refreshRate > fps && refreshRate % fps == 0 ? refreshRate / fps : 1;
}

/// Longest sleep in the background before the loop looks at quit signals again, milliseconds.
constexpr int BackgroundPollMs = 100;

} // namespace

int RunWindowLoop(FrameSession& session)
{
    const AppOptions& options = session.Options;
    AppWindow& window = *session.Window;
    FrameRunner& runner = session.Runner;

    PointerTracker pointer;
    int rate = FrameRate::Effective();
    FramePacer pacer(window.Vsync(), window.RefreshRate(), rate);
    if (window.Vsync() && window.RefreshRate() > 0)
        (void)window.SetSwapInterval(SwapIntervalFor(rate, window.RefreshRate()));
    std::uint64_t previousStart = SDL_GetPerformanceCounter();
    std::uint64_t awaySince = 0;
    bool appInBackground = false; // SDL_APP_*ENTERBACKGROUND .. SDL_APP_DIDENTERFOREGROUND
    bool windowOffScreen = false; // minimised or hidden
    bool resumed = false;
    bool quit = false;
    int status = ExitSuccess;
    std::int64_t frame = 0;

    while (!quit && (session.Frames == 0 || frame < session.Frames))
    {
        const std::uint64_t start = SDL_GetPerformanceCounter();
        const glm::ivec2 windowSize = window.WindowSize();
        if (session.BeforeFrame)
            session.BeforeFrame(frame + 1);

        SDL_Event event;
        while (SDL_PollEvent(&event))
        {
            switch (event.type)
            {
            // Pending saves were made durable when these were sent (AppLifecycleWatch).
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                quit = true;
                break;
            // A touch does not survive the background; some systems send only one of the two.
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                pointer.Release();
                appInBackground = true;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                appInBackground = false;
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event)
                {
                case SDL_WINDOWEVENT_CLOSE:
                    quit = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    pointer.Release();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    pointer.Release();
                    windowOffScreen = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    windowOffScreen = false;
                    break;
                default:
                    break;
                }
                break;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK)
                    quit = true;
                break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
                window.OnControllerEvent(event);
                break;
            default:
                pointer.OnEvent(event, glm::vec2(windowSize));
                break;
            }
        }
        if (const int signal = QuitSignals::Received())
        {
            Log::Info("Quitting on {}", QuitSignals::Name(signal));
            quit = true;
        }
        if (quit)
            break;
        if (appInBackground || windowOffScreen)
        {
            if (awaySince == 0)
            {
                awaySince = start;
                Log::Info("The app is {}: no frames until it is back",
                          appInBackground ? "in the background" : "off screen");
                Audio::SetPaused(true);
            }
            // Sleeps until SDL has an event (left in the queue for the poll above) or the timeout.
            (void)SDL_WaitEventTimeout(nullptr, BackgroundPollMs);
            continue;
        }
        if (awaySince != 0)
        {
            Log::Info("The app is back after {:.1f} s away", Seconds(start - awaySince));
            Audio::SetPaused(false);
            awaySince = 0;
            resumed = true;
        }
        ++frame;

        if (const int wanted = FrameRate::Effective(); wanted != rate)
        {
            rate = wanted;
            pacer.SetTargetRate(rate);
            if (window.Vsync() && window.RefreshRate() > 0)
                (void)window.SetSwapInterval(SwapIntervalFor(rate, window.RefreshRate()));
        }

        // The first frame has no previous one to measure against; the first one back from the
        // background must not count the time away.
        float measured = frame == 1 ? AppOptions::DefaultDt : float(Seconds(start - previousStart));
        if (resumed)
            measured = 1.0f / float(rate);
        resumed = false;
        previousStart = start;
        measured = std::clamp(measured, 1e-6f, AppOptions::MaxDt);

        FrameInput live;
        live.Dt = options.FixedDt > 0.0f ? options.FixedDt : measured;
        live.Pointer = pointer.SampleFrame();
        live.ScreenSize = glm::vec2(windowSize);
        runner.SetTouchPointer(pointer.IsTouch() && !session.Replay);
        if (!runner.RunFrame(session.InputFor(frame, live)))
            status = ExitFailure;
        if (frame == 1) // a screenshot of this frame is no part of starting
            Log::Info("First frame on screen {:.0f} ms after start",
                      MillisecondsSinceStart() - runner.ScreenshotMilliseconds());

        if (RestartRequest::Asked())
            break;

        const double wait = pacer.AfterSwap(Seconds(SDL_GetPerformanceCounter()));
        if (wait > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }

    if (!options.ScreenshotPath.empty() && !runner.ScreenshotWritten() && status == ExitSuccess &&
        !RestartRequest::Asked())
    {
        Log::Error("No screenshot: the window was closed after {} of {} frames", frame, session.Frames);
        status = ExitFailure;
    }
    Log::Info("Window closed after {} frames", frame);
    return status;
}

} // namespace platform
