#pragma once
// The two desktop frame loops `Run` chooses between, over one loaded scene. Each only gathers the
// frame's input, decides when to stop and paces; the frame itself is `FrameRunner::RunFrame`.
// Internal to platform/app.

#include "platform/app/app.h"
#include "platform/app/command_line.h"
#include "platform/app/frame_driver.h"
#include "platform/app/input_record.h"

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
/// Plays in `session.Window` until quit (the window, Escape, a quit signal) or `session.Frames`.
int RunWindowLoop(FrameSession& session);

} // namespace platform
