#pragma once
// The two desktop frame loops `Run` chooses between, over one loaded scene. Each only gathers the
// frame's input, decides when to stop and paces; the frame itself is `FrameRunner::RunFrame`.
// Internal to platform/app.

#include "platform/app/app.h"
#include "platform/app/command_line.h"
#include "platform/app/frame_driver.h"
#include "platform/app/frame_pacer.h"
#include "platform/app/input_record.h"
#include "platform/app/pointer_tracker.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace platform
{

class AppWindow;
class FrameRunner;

/// What a loop needs; valid for the loop's whole run.
struct FrameSession
{
    FrameRunner& Runner;
    const AppOptions& Options;
    const std::vector<FrameInput>* Replay = nullptr;     ///< frames to feed instead of live input, or null
    std::int64_t Frames = 0;                             ///< frames to run; 0: until the window is closed
    AppWindow* Window = nullptr;                         ///< open, for the window loop
    std::function<void(std::int64_t frame)> BeforeFrame; ///< window loop: before polling a frame's events
    FrameDriver* Driver = nullptr;                       ///< headless: gives the input and the end, or null

    /// The input of frame `frame` (from 1): the replay's, or `live` when there is no replay.
    FrameInput InputFor(std::int64_t frame, const FrameInput& live) const
    {
        return Replay ? (*Replay)[static_cast<std::size_t>(frame - 1)] : live;
    }
};

/// Runs `session.Frames` frames without SDL or GL, or fewer when a quit signal comes.
int RunHeadlessLoop(FrameSession& session);
/// The window loop one turn at a time, for whoever owns the loop: the desktop's `RunWindowLoop`
/// below, or a browser's main-loop callback (web_main.cpp), which calls `Next` once per animation
/// frame. Its state lives here, not on a caller's stack.
class WindowLoop
{
public:
    explicit WindowLoop(FrameSession& session);

    struct Turn
    {
        bool Go = true;    ///< false: the loop is over (quit, or `session.Frames` run); call Finish
        bool Away = false; ///< in the background or off screen: no frame ran; wait for an event
        double Wait = 0.0; ///< seconds to sleep before the next turn to hold the frame rate
    };
    /// The events, then a frame unless the app is away.
    Turn Next();
    /// After the last turn: the loop's exit status.
    int Finish();

private:
    FrameSession& _session;
    PointerTracker _pointer;
    int _rate;
    FramePacer _pacer;
    std::uint64_t _previousStart;
    std::uint64_t _awaySince = 0;
    bool _appInBackground = false; // SDL_APP_*ENTERBACKGROUND .. SDL_APP_DIDENTERFOREGROUND
    bool _windowOffScreen = false; // minimised or hidden
    bool _resumed = false;
    bool _quit = false;
    int _status = ExitSuccess;
    std::int64_t _frame = 0;
};

/// Plays in `session.Window` until quit (the window, Escape, a quit signal) or `session.Frames`.
int RunWindowLoop(FrameSession& session);

} // namespace platform
