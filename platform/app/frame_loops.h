#pragma once
// The two frame loops `Run` chooses between, over one loaded scene. Internal to platform/app.

#include "platform/app/app.h"
#include "platform/app/command_line.h"
#include "platform/app/input_record.h"

#include <cstdint>
#include <vector>

namespace platform
{

class AppWindow;
class Scene;

/// What a loop needs; valid for the loop's whole run.
struct FrameSession
{
    Scene& GameScene;
    const AppOptions& Options;
    const AppConfig& Config;
    const std::vector<FrameInput>* Replay = nullptr; ///< frames to feed instead of live input, or null
    InputRecorder* Recorder = nullptr;               ///< written every frame when open
    std::int64_t Frames = 0;                         ///< frames to run; 0: until the window is closed
    AppWindow* Window = nullptr;                     ///< open, for the window loop

    /// The input of frame `frame` (from 1): the replay's, or `live` when there is no replay.
    FrameInput InputFor(std::int64_t frame, const FrameInput& live) const
    {
        return Replay ? (*Replay)[static_cast<std::size_t>(frame - 1)] : live;
    }
};

/// Steps the scene `session.Frames` times without SDL or GL.
int RunHeadlessLoop(FrameSession& session);
/// Plays in `session.Window` until quit or `session.Frames`; writes the screenshot if asked.
int RunWindowLoop(FrameSession& session);

} // namespace platform
