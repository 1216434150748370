#include "platform/app/frame_loops.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

#include <glm/vec2.hpp>

namespace platform
{

int RunHeadlessLoop(FrameSession& session)
{
    Scene& scene = session.GameScene;
    scene.SetRenderingEnabled(false);

    // Without a replay nobody touches the screen: the pointer stays up where it starts.
    FrameInput idle;
    idle.Dt = session.Options.FixedDt > 0.0f ? session.Options.FixedDt : AppOptions::DefaultDt;
    idle.ScreenSize = glm::vec2(float(session.Options.Width), float(session.Options.Height));

    for (std::int64_t frame = 1; frame <= session.Frames; ++frame)
    {
        FrameInput input = session.InputFor(frame, idle);
        if (input.ScreenSize.x <= 0.0f)
            input.ScreenSize = idle.ScreenSize;
        input.ApplyTo(scene);
        if (session.Recorder)
            session.Recorder->Write(frame, input);
        scene.Tick(input.Dt);
    }
    Log::Info("Ran {} frames headless", session.Frames);
    return ExitSuccess;
}

} // namespace platform
