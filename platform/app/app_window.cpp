#include "platform/app/app_window.h"

#include "platform/app/app.h"
#include "platform/app/command_line.h"
#include "platform/core/frame_rate.h"
#include "platform/core/log.h"
#include "platform/core/threading.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_gl_backend.h"

#include <algorithm>
#include <epoxy/gl.h>
#include <imgui.h>
#include <thread>

namespace platform
{

AppWindow::~AppWindow()
{
    if (_imguiBackend)
        uigl::Shutdown();
    if (_imgui)
        ImGui::DestroyContext();
    for (SDL_GameController* pad : _controllers)
        SDL_GameControllerClose(pad);
    if (_context)
        SDL_GL_DeleteContext(_context);
    if (_window)
        SDL_DestroyWindow(_window);
    _lifecycle.reset();
    if (_sdl)
        SDL_Quit();
}

bool AppWindow::Open(const AppConfig& config, int width, int height, bool gles)
{
    // The UI's context and its font atlas need neither SDL nor GL: a helper thread rasterises the
    // fonts while SDL connects to the display and the GL driver starts. Joined on every way out.
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    _imgui = true;
    auto rasteriseFonts = []
    {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr; // the layout is the game's, never a file beside it
        io.LogFilename = nullptr;
        io.BackendPlatformName = "tidewood";
        // On failure the UI has logged which face is missing; text falls back to ImGui's font.
        [[maybe_unused]] const bool fontsLoaded = LoadUiFonts(io);
        // Built and converted to the RGBA pixels the GL backend uploads at its first frame.
        unsigned char* pixels = nullptr;
        int atlasWidth = 0;
        int atlasHeight = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &atlasWidth, &atlasHeight);
    };
    // The browser's build has one thread: the fonts are rasterised in place (their faces are cut
    // down to the game's characters there, docs/web.md).
    std::jthread fonts;
    if constexpr (HasThreads)
        fonts = std::jthread(rasteriseFonts);
    else
        rasteriseFonts();

    // Quit signals are the app's own (QuitSignals), handled alike with and without a window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        Log::Error("Cannot start SDL video: {}", SDL_GetError());
        return false;
    }
    _sdl = true;
    // From the first event on: a phone may send the app to the background before the window is up.
    _lifecycle = std::make_unique<AppLifecycleWatch>();
    // Rumble is all the haptics ask of controllers; without the subsystem the game plays on silently.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning("No game controller support: {}", SDL_GetError());

    // Phones have GL ES only; the renderer and the UI run unchanged on both (docs/rendering.md).
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    _window = SDL_CreateWindow(
        config.AppName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!_window)
    {
        Log::Error("Cannot open the window: {}", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(_window, AppOptions::MinSize, AppOptions::MinSize);
    const char* wanted = gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
    _context = SDL_GL_CreateContext(_window);
    if (!_context)
    {
        Log::Error("Cannot make an {} context: {}", wanted, SDL_GetError());
        return false;
    }
    // Epoxy reads the kind from the context itself, so a driver that answers with the other kind
    // is caught here rather than by the first call it lacks.
    _gles = !epoxy_is_desktop_gl();
    if (_gles != gles || epoxy_gl_version() < (gles ? 30 : 33))
    {
        Log::Error("{} is needed; this driver gives {} {}.{}", wanted, _gles ? "OpenGL ES" : "OpenGL",
                   epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return false;
    }
    _vsync = SetSwapInterval(1);
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(_window, &mode) == 0)
        _refreshRate = mode.refresh_rate;
    FrameRate::SetScreenRefreshRate(_refreshRate);
    Log::Info("Window {} x {}, OpenGL {} ({}), vsync {}", width, height,
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)), _vsync ? "requested" : "unavailable");

    if (fonts.joinable())
        fonts.join();
    _imguiBackend = uigl::Init();
    if (!_imguiBackend)
        Log::Error("Cannot set up ImGui's OpenGL renderer");
    return _imguiBackend;
}

void AppWindow::OnControllerEvent(const SDL_Event& event)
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

glm::ivec2 AppWindow::WindowSize() const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return {w, h};
}

glm::ivec2 AppWindow::DrawableSize() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {w, h};
}

void AppWindow::Show()
{
    if (_window)
        SDL_ShowWindow(_window);
}

bool AppWindow::SetSwapInterval(int interval)
{
    return _context && SDL_GL_SetSwapInterval(interval) == 0;
}

void AppWindow::Swap()
{
    SDL_GL_SwapWindow(_window);
}

} // namespace platform
