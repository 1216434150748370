#pragma once
// FrameRunner: one frame of the game, whoever owns the loop. The desktop loops (frame_loops.h) call
// `RunFrame` once per frame; a phone's or a browser's main-loop callback gathers its input the
// same way and calls it unchanged. Everything a frame does happens inside it, in this order:
//
//   1. the input goes to the scene: the pointer for the next input phase, the screen size for the
//      UI's layout; with a window, the window's sizes for the render phase;
//   2. the frame is written to the record file, when one is open;
//   3. `Scene::Tick(dt)`: the game's phases (listed in scene.h), then, with a window, the render
//      phase: the cameras (RenderSystem), then the UI over them (UiRenderSystem: the ImGui frame
//      with DrawUi);
//   4. with a window: the screenshot, when this frame was asked for (read before the swap);
//   5. with a window: the swap.
//
// What is left to the loop is only what differs by platform: where the input comes from (SDL
// events, a replay, an idle pointer), when to stop, and pacing.

#include "platform/app/input_record.h"

#include <cstdint>
#include <filesystem>

namespace platform
{

class AppWindow;
class Scene;

class FrameRunner
{
public:
    /// Headless when `window` is null: nothing is drawn and nothing touches GL. With a window, it
    /// must be open and its context current for the runner's whole life. `recorder` (may be null)
    /// gets every frame while it is open.
    FrameRunner(Scene& scene, AppWindow* window, InputRecorder* recorder);

    /// False, with the reason logged, when the window's renderer could not be set up; then no
    /// frame may run. Always true headless.
    [[nodiscard]] bool Ready() const { return _ready; }

    /// Writes the back buffer of frame `frame` (from 1) as a PNG before its swap. Window only.
    void RequestScreenshot(std::filesystem::path path, std::int64_t frame);

    /// Runs the next frame with `input` (its `Dt` in (0, 1/3]; a zero screen size means the
    /// window's, headless the scene's current one). Not from inside a frame. False when an output of the
    /// frame (the screenshot) could not be written.
    [[nodiscard]] bool RunFrame(FrameInput input);

    /// The pointer is a finger: a lifted one hovers nowhere in the UI (a mouse keeps hovering).
    void SetTouchPointer(bool touch) { _touchPointer = touch; }

    std::int64_t FramesRun() const { return _frame; }
    bool ScreenshotWritten() const { return _screenshotWritten; }
    /// Milliseconds the screenshot took (reading the pixels back and encoding them), 0 before it:
    /// start-up figures leave it out.
    double ScreenshotMilliseconds() const { return _screenshotMs; }

private:
    Scene& _scene;
    AppWindow* _window;
    InputRecorder* _recorder;
    std::filesystem::path _screenshotPath;
    std::int64_t _screenshotFrame = 0;
    std::int64_t _frame = 0;
    bool _ready = true;
    bool _touchPointer = false;
    bool _screenshotWritten = false;
    double _screenshotMs = 0.0;
};

} // namespace platform
