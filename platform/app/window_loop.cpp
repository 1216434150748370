// The windowed frame loop: SDL events into the frame's input, the frame, pacing. While the app is
// in the background, or its window minimised or hidden, no frame runs: nothing is drawn and no
// game logic steps, and the loop sleeps in SDL's event wait. The first frame back gets the
// nominal frame time rather than the time spent away, so nothing in the game jumps.

#include "platform/app/app_window.h"
#include "platform/app/frame_loops.h"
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

#ifdef __EMSCRIPTEN__
constexpr bool InBrowser = true;
#else
constexpr bool InBrowser = false;
#endif

/// Longest sleep in the background before the loop looks at quit signals again, milliseconds.
constexpr int BackgroundPollMs = 100;

} // namespace

WindowLoop::WindowLoop(FrameSession& session)
    : _session(session), _rate(FrameRate::Effective()),
      _pacer(session.Window->Vsync(), session.Window->RefreshRate(), _rate),
      _previousStart(SDL_GetPerformanceCounter())
{
    AppWindow& window = *_session.Window;
    if (window.Vsync() && window.RefreshRate() > 0)
        (void)window.SetSwapInterval(SwapIntervalFor(_rate, window.RefreshRate()));
}

WindowLoop::Turn WindowLoop::Next()
{
    const AppOptions& options = _session.Options;
    AppWindow& window = *_session.Window;
    FrameRunner& runner = _session.Runner;
    if (_quit || (_session.Frames != 0 && _frame >= _session.Frames))
        return {.Go = false};

    const std::uint64_t start = SDL_GetPerformanceCounter();
    const glm::ivec2 windowSize = window.WindowSize();
    if (_session.BeforeFrame)
        _session.BeforeFrame(_frame + 1);

    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        switch (event.type)
        {
        // Pending saves were made durable when these were sent (AppLifecycleWatch).
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            _quit = true;
            break;
        // A touch does not survive the background; some systems send only one of the two.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            _pointer.Release();
            _appInBackground = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            _appInBackground = false;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event)
            {
            case SDL_WINDOWEVENT_CLOSE:
                _quit = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                _pointer.Release();
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                _pointer.Release();
                _windowOffScreen = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                _windowOffScreen = false;
                break;
            default:
                break;
            }
            break;
        case SDL_KEYDOWN:
            // A page is left by its browser, not by a key: Escape there would only stop the game.
            if (!InBrowser && (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK))
                _quit = true;
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            window.OnControllerEvent(event);
            break;
        default:
            _pointer.OnEvent(event, glm::vec2(windowSize));
            break;
        }
    }
    if (const int signal = QuitSignals::Received())
    {
        Log::Info("Quitting on {}", QuitSignals::Name(signal));
        _quit = true;
    }
    if (_quit)
        return {.Go = false};
    if (_appInBackground || _windowOffScreen)
    {
        if (_awaySince == 0)
        {
            _awaySince = start;
            Log::Info("The app is {}: no frames until it is back",
                      _appInBackground ? "in the background" : "off screen");
            Audio::SetPaused(true);
        }
        return {.Away = true};
    }
    if (_awaySince != 0)
    {
        Log::Info("The app is back after {:.1f} s away", Seconds(start - _awaySince));
        Audio::SetPaused(false);
        _awaySince = 0;
        _resumed = true;
    }
    ++_frame;

    if (const int wanted = FrameRate::Effective(); wanted != _rate)
    {
        _rate = wanted;
        _pacer.SetTargetRate(_rate);
        if (window.Vsync() && window.RefreshRate() > 0)
            (void)window.SetSwapInterval(SwapIntervalFor(_rate, window.RefreshRate()));
    }

    // The first frame has no previous one to measure against; the first one back from the
    // background must not count the time away.
    float measured = _frame == 1 ? AppOptions::DefaultDt : float(Seconds(start - _previousStart));
    if (_resumed)
        measured = 1.0f / float(_rate);
    _resumed = false;
    _previousStart = start;
    measured = std::clamp(measured, 1e-6f, AppOptions::MaxDt);

    FrameInput live;
    live.Dt = options.FixedDt > 0.0f ? options.FixedDt : measured;
    live.Pointer = _pointer.SampleFrame();
    live.ScreenSize = glm::vec2(windowSize);
    runner.SetTouchPointer(_pointer.IsTouch() && !_session.Replay);
    if (!runner.RunFrame(_session.InputFor(_frame, live)))
        _status = ExitFailure;
    if (_frame == 1) // a screenshot of this frame is no part of starting
        Log::Info("First frame on screen {:.0f} ms after start",
                  MillisecondsSinceStart() - runner.ScreenshotMilliseconds());

    // Start over: this loop ends here, and its owner loads the scene afresh (AppSession).
    if (RestartRequest::Asked())
    {
        _quit = true;
        return {.Go = false};
    }
    return {.Wait = _pacer.AfterSwap(Seconds(SDL_GetPerformanceCounter()))};
}

int WindowLoop::Finish()
{
    if (!_session.Options.ScreenshotPath.empty() && !_session.Runner.ScreenshotWritten() &&
        _status == ExitSuccess && !RestartRequest::Asked())
    {
        Log::Error("No screenshot: the window was closed after {} of {} frames", _frame, _session.Frames);
        _status = ExitFailure;
    }
    Log::Info("Window closed after {} frames", _frame);
    return _status;
}

int RunWindowLoop(FrameSession& session)
{
    WindowLoop loop(session);
    for (WindowLoop::Turn turn = loop.Next(); turn.Go; turn = loop.Next())
    {
        if (turn.Away) // sleeps until SDL has an event (left in the queue for the poll) or the timeout
            (void)SDL_WaitEventTimeout(nullptr, BackgroundPollMs);
        else if (turn.Wait > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(turn.Wait));
    }
    return loop.Finish();
}

} // namespace platform
