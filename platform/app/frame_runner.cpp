#include "platform/app/frame_runner.h"

#include "platform/app/app_window.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/render_system.h"
#include "platform/ui/ui_render_system.h"

#include <cassert>
#include <chrono>
#include <utility>

namespace platform
{

FrameRunner::FrameRunner(Scene& scene, AppWindow* window, InputRecorder* recorder)
    : _scene(scene), _window(window), _recorder(recorder)
{
    if (!_window)
    {
        _scene.SetRenderingEnabled(false);
        return;
    }
    assert(_window->IsOpen() && "open the window before a windowed FrameRunner is made");
    // Both draw in the scene's render phase, in their orders (the cameras, then the UI), and need
    // the context the window made current.
    RenderSystem& renderer = _scene.System<RenderSystem>();
    _scene.System<UiRenderSystem>();
    _ready = renderer.Ready();
    if (!_ready)
        Log::Error("The renderer could not be set up on this GL driver");
    _scene.SetRenderingEnabled(_ready);
}

void FrameRunner::RequestScreenshot(std::filesystem::path path, std::int64_t frame)
{
    // One request is held at a time, and a second call replaces the first. A number that has
    // already run never matches, since the frame counter only grows.
    _screenshotPath = std::move(path);
    _screenshotFrame = frame;
}

bool FrameRunner::RunFrame(FrameInput input)
{
    assert(_ready && "a FrameRunner whose renderer failed must not run frames");
    ++_frame;

    // 1. Input, and the sizes the render phase draws at.
    glm::ivec2 drawable{0};
    if (_window)
    {
        const glm::ivec2 windowSize = _window->WindowSize();
        drawable = _window->DrawableSize();
        if (input.ScreenSize.x <= 0.0f)
            input.ScreenSize = glm::vec2(windowSize);
        _scene.System<RenderSystem>().SetDrawableSize(drawable);
        _scene.System<UiRenderSystem>().SetDisplay(windowSize, drawable, _touchPointer);
    }
    else if (input.ScreenSize.x <= 0.0f)
        input.ScreenSize = _scene.GetInput().ScreenSize;
    input.ApplyTo(_scene);

    // 2. Record.
    if (_recorder)
        _recorder->Write(_frame, input);

    // 3. The scene's frame, drawing included; a recording hears as much sound as the frame took.
    _scene.Tick(input.Dt);
    Audio::AdvanceFrame(input.Dt);
    if (!_window)
        return true;

    // 4. Screenshot, from the back buffer before it is swapped away.
    bool ok = true;
    if (!_screenshotPath.empty() && _frame == _screenshotFrame)
    {
        const auto start = std::chrono::steady_clock::now();
        const bool written = _scene.System<RenderSystem>().WriteScreenshotPng(_screenshotPath.string());
        _screenshotMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (written)
        {
            _screenshotWritten = true;
            Log::Info("Wrote the screenshot to {} ({} x {})", _screenshotPath.string(), drawable.x,
                      drawable.y);
        }
        else
        {
            Log::Error("{}: cannot write the screenshot", _screenshotPath.string());
            ok = false;
        }
    }

    // 5. Present.
    _window->Swap();
    return ok;
}

} // namespace platform
