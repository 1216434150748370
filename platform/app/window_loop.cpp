// The windowed frame loop: SDL window and events, GL context, ImGui frame, screenshot, pacing.
//
// [SECTION] Window and context: SDL, GL 3.3 core, vsync
// [SECTION] ImGui: context, fonts, per-frame input
// [SECTION] The loop

#include "platform/app/frame_loops.h"
#include "platform/app/frame_pacer.h"
#include "platform/app/pointer_tracker.h"
#include "platform/app/screenshot.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/ui/ui_draw.h"

#include <SDL.h>
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <epoxy/gl.h>
#include <glm/vec2.hpp>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <thread>
#include <vector>

namespace platform
{
namespace
{

constexpr float SkyColour[3] = {0.55f, 0.78f, 0.93f};

// [SECTION] Window and context ------------------------------------------------------------------

/// Owns SDL, the window, the GL context, ImGui and the open game controllers, and tears them
/// down in reverse order whatever way the loop ends.
class Window
{
public:
    ~Window()
    {
        if (_imguiBackend)
            ImGui_ImplOpenGL3_Shutdown();
        if (ImGui::GetCurrentContext())
            ImGui::DestroyContext();
        for (SDL_GameController* pad : _controllers)
            SDL_GameControllerClose(pad);
        if (_context)
            SDL_GL_DeleteContext(_context);
        if (_window)
            SDL_DestroyWindow(_window);
        if (_sdl)
            SDL_Quit();
    }

    /// False (logged) when no window or GL 3.3 context can be had.
    bool Open(const AppConfig& config, int width, int height)
    {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        {
            Log::Error("Cannot start SDL video: {}", SDL_GetError());
            return false;
        }
        _sdl = true;
        // Rumble is all the haptics ask of controllers; without the subsystem the game plays on silently.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            Log::Warning("No game controller support: {}", SDL_GetError());

        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

        _window =
            SDL_CreateWindow(config.AppName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!_window)
        {
            Log::Error("Cannot open the window: {}", SDL_GetError());
            return false;
        }
        SDL_SetWindowMinimumSize(_window, AppOptions::MinSize, AppOptions::MinSize);
        _context = SDL_GL_CreateContext(_window);
        if (!_context)
        {
            Log::Error("Cannot make an OpenGL 3.3 core context: {}", SDL_GetError());
            return false;
        }
        if (epoxy_gl_version() < 33)
        {
            Log::Error("OpenGL 3.3 is needed; this driver gives {}.{}", epoxy_gl_version() / 10,
                       epoxy_gl_version() % 10);
            return false;
        }
        _vsync = SDL_GL_SetSwapInterval(1) == 0;

        SDL_DisplayMode mode;
        if (SDL_GetWindowDisplayMode(_window, &mode) == 0)
            _refreshRate = mode.refresh_rate;
        Log::Info("Window {} x {}, OpenGL {} ({}), vsync {}", width, height,
                  reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                  _vsync ? "requested" : "unavailable");
        return true;
    }

    bool OpenImGui()
    {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr; // the layout is the game's, never a file beside it
        io.LogFilename = nullptr;
        io.BackendPlatformName = "tidewood";
        // On failure the UI has logged which face is missing; text falls back to ImGui's font.
        [[maybe_unused]] const bool fontsLoaded = LoadUiFonts(io);
        _imguiBackend = ImGui_ImplOpenGL3_Init("#version 330 core");
        if (!_imguiBackend)
            Log::Error("Cannot set up ImGui's OpenGL renderer");
        return _imguiBackend;
    }

    /// Keeps controllers open while they are plugged in, so rumble can reach them.
    void OnControllerEvent(const SDL_Event& event)
    {
        if (event.type == SDL_CONTROLLERDEVICEADDED)
        {
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which))
            {
                _controllers.push_back(pad);
                Log::Info("Game controller connected: {}", SDL_GameControllerName(pad));
            }
        }
        else if (event.type == SDL_CONTROLLERDEVICEREMOVED)
        {
            SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which);
            if (auto it = std::find(_controllers.begin(), _controllers.end(), pad);
                pad && it != _controllers.end())
            {
                SDL_GameControllerClose(pad);
                _controllers.erase(it);
            }
        }
    }

    glm::ivec2 WindowSize() const
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(_window, &w, &h);
        return {w, h};
    }
    glm::ivec2 DrawableSize() const
    {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(_window, &w, &h);
        return {w, h};
    }
    void Swap() { SDL_GL_SwapWindow(_window); }
    bool Vsync() const { return _vsync; }
    int RefreshRate() const { return _refreshRate; }

private:
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    std::vector<SDL_GameController*> _controllers;
    int _refreshRate = 0;
    bool _sdl = false;
    bool _vsync = false;
    bool _imguiBackend = false;
};

// [SECTION] ImGui -------------------------------------------------------------------------------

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

// [SECTION] The loop ---------------------------------------------------------------------------

int RunWindowLoop(FrameSession& session)
{
    const AppOptions& options = session.Options;
    Scene& scene = session.GameScene;

    Window window;
    if (!window.Open(session.Config, options.Width, options.Height) || !window.OpenImGui())
        return ExitFailure;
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

        // Cameras draw over this in the render phase; what none covers shows sky.
        const glm::ivec2 drawable = window.DrawableSize();
        glViewport(0, 0, drawable.x, drawable.y);
        glClearColor(SkyColour[0], SkyColour[1], SkyColour[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

        input.ApplyTo(scene);
        if (session.Recorder)
            session.Recorder->Write(frame, input);
        scene.Tick(input.Dt);

        FeedImGui(input, windowSize, drawable, pointer.IsTouch() && !session.Replay);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        DrawUi(scene, glm::vec2(windowSize));
        ImGui::Render();
        glViewport(0, 0, drawable.x, drawable.y);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

        if (!options.ScreenshotPath.empty() && frame == session.Frames)
        {
            std::string error;
            if (WriteBackBufferPng(options.ScreenshotPath, drawable.x, drawable.y, error))
            {
                screenshotWritten = true;
                Log::Info("Wrote the screenshot to {} ({} x {})", options.ScreenshotPath.string(), drawable.x,
                          drawable.y);
            }
            else
            {
                Log::Error("Screenshot failed: {}", error);
                status = ExitFailure;
            }
        }
        window.Swap();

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
