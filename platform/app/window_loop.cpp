// The windowed frame loop: SDL events into the frame's input, the frame, pacing.

#include "platform/app/app_window.h"
#include "platform/app/frame_loops.h"
#include "platform/app/frame_pacer.h"
#include "platform/app/frame_runner.h"
#include "platform/app/pointer_tracker.h"
#include "platform/app/quit_signals.h"
#include "platform/core/log.h"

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

} // namespace

int RunWindowLoop(FrameSession& session)
{
    const AppOptions& options = session.Options;
    AppWindow& window = *session.Window;
    FrameRunner& runner = session.Runner;

    PointerTracker pointer;
    FramePacer pacer(window.Vsync(), window.RefreshRate());
    std::uint64_t previousStart = SDL_GetPerformanceCounter();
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
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                    quit = true;
                else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    pointer.Release();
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
        ++frame;

        // The first frame has no previous one to measure against.
        float measured = frame == 1 ? AppOptions::DefaultDt : float(Seconds(start - previousStart));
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

        const double wait = pacer.AfterSwap(Seconds(SDL_GetPerformanceCounter()));
        if (wait > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }

    if (!options.ScreenshotPath.empty() && !runner.ScreenshotWritten() && status == ExitSuccess)
    {
        Log::Error("No screenshot: the window was closed after {} of {} frames", frame, session.Frames);
        status = ExitFailure;
    }
    Log::Info("Window closed after {} frames", frame);
    return status;
}

} // namespace platform
