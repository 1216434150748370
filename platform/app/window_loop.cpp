// The windowed frame loop: SDL events, the ImGui frame, screenshot, pacing.

#include "platform/app/app_window.h"
#include "platform/app/frame_loops.h"
#include "platform/app/frame_pacer.h"
#include "platform/app/pointer_tracker.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/ui/ui_draw.h"

#include <SDL.h>
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <thread>

namespace platform
{
namespace
{

/// ImGui's input for one frame, from the same pointer the scene got (the 1.86 SDL backend polls X
/// and knows no touch, so the app fills it).
void FeedImGui(const FrameInput& input, glm::ivec2 window, glm::ivec2 drawable, bool touch)
{
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(window.x), float(window.y));
    if (window.x > 0 && window.y > 0)
        io.DisplayFramebufferScale =
            ImVec2(float(drawable.x) / float(window.x), float(drawable.y) / float(window.y));
    io.DeltaTime = input.Dt;
    // A lifted finger hovers nowhere; a mouse keeps hovering where it is.
    if (touch && !input.Pointer.Down)
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    else
        io.MousePos = ImVec2(input.Pointer.Position.x, input.Pointer.Position.y);
    io.MouseDown[0] = input.Pointer.Down;
}

double Seconds(std::uint64_t ticks)
{
    return double(ticks) / double(SDL_GetPerformanceFrequency());
}

} // namespace

int RunWindowLoop(FrameSession& session)
{
    const AppOptions& options = session.Options;
    Scene& scene = session.GameScene;

    AppWindow& window = *session.Window;
    // The render system lives in the scene and draws in its render phase; it needs the context
    // that the window made current.
    RenderSystem& renderer = scene.System<RenderSystem>();
    if (!renderer.Ready())
    {
        Log::Error("The renderer could not be set up on this GL driver");
        return ExitFailure;
    }
    scene.SetRenderingEnabled(true);

    PointerTracker pointer;
    FramePacer pacer(window.Vsync(), window.RefreshRate());
    std::uint64_t previousStart = SDL_GetPerformanceCounter();
    bool quit = false;
    bool screenshotWritten = false;
    int status = ExitSuccess;
    std::int64_t frame = 0;

    while (!quit && (session.Frames == 0 || frame < session.Frames))
    {
        const std::uint64_t start = SDL_GetPerformanceCounter();
        const glm::ivec2 windowSize = window.WindowSize();

        SDL_Event event;
        while (SDL_PollEvent(&event))
        {
            switch (event.type)
            {
            case SDL_QUIT:
                quit = true;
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
        FrameInput input = session.InputFor(frame, live);
        if (input.ScreenSize.x <= 0.0f)
            input.ScreenSize = live.ScreenSize;

        const glm::ivec2 drawable = window.DrawableSize();
        renderer.SetDrawableSize(drawable);
        input.ApplyTo(scene);
        if (session.Recorder)
            session.Recorder->Write(frame, input);
        scene.Tick(input.Dt);

        FeedImGui(input, windowSize, drawable, pointer.IsTouch() && !session.Replay);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        // World-space labels follow the main camera; without one only the canvases draw.
        if (const Camera* camera = Camera::Main(); camera && drawable.x > 0 && drawable.y > 0)
        {
            const glm::mat4 worldToClip =
                camera->ProjectionMatrix(float(drawable.x) / float(drawable.y)) * camera->ViewMatrix();
            DrawUi(scene, glm::vec2(windowSize), &worldToClip);
        }
        else
            DrawUi(scene, glm::vec2(windowSize));
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

        if (!options.ScreenshotPath.empty() && frame == session.Frames)
        {
            if (renderer.WriteScreenshotPng(options.ScreenshotPath.string()))
            {
                screenshotWritten = true;
                Log::Info("Wrote the screenshot to {} ({} x {})", options.ScreenshotPath.string(), drawable.x,
                          drawable.y);
            }
            else
            {
                Log::Error("{}: cannot write the screenshot", options.ScreenshotPath.string());
                status = ExitFailure;
            }
        }
        window.Swap();
        if (frame == 1)
            Log::Info("First frame on screen {:.0f} ms after start", MillisecondsSinceStart());

        const double wait = pacer.AfterSwap(Seconds(SDL_GetPerformanceCounter()));
        if (wait > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }

    if (!options.ScreenshotPath.empty() && !screenshotWritten && status == ExitSuccess)
    {
        Log::Error("No screenshot: the window was closed after {} of {} frames", frame, session.Frames);
        status = ExitFailure;
    }
    Log::Info("Window closed after {} frames", frame);
    return status;
}

} // namespace platform
