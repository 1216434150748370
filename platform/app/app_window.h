#pragma once
// The game's window: SDL video, one resizable high-DPI window, an OpenGL 3.3 core context (or an
// OpenGL ES 3.0 one: phones, `--gles`), the ImGui context with its GL renderer, the game controllers kept
// open for rumble, and the watch that makes pending saves durable when the app may be ended
// (app_lifecycle.h).
//
// Lifetime: make the object before the scene, so that the scene (with the GL objects its render
// system owns) goes before the context does. The window opens hidden, so that it may open while
// the scene loads; Show it once the scene has loaded, and a bad scene never flashes a window.

#include "platform/app/app_lifecycle.h"
#include "platform/app/command_line.h"

#include <SDL.h>
#include <glm/vec2.hpp>
#include <memory>
#include <vector>

namespace platform
{

struct AppConfig;

class AppWindow
{
public:
    AppWindow() = default;
    ~AppWindow();
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    /// Opens the window (`width` x `height` window pixels), hidden, the context (OpenGL ES 3.0 when
    /// `gles`, else desktop OpenGL 3.3 core) and ImGui. False, with the reason logged, when any of
    /// them cannot be had.
    [[nodiscard]] bool Open(const AppConfig& config, int width, int height, bool gles = PhoneBuild);
    /// Puts the opened window on screen.
    void Show();
    bool IsOpen() const { return _imguiBackend; }

    /// Keeps controllers open while they are plugged in (SDL_CONTROLLERDEVICEADDED / REMOVED).
    void OnControllerEvent(const SDL_Event& event);

    glm::ivec2 WindowSize() const;   ///< window pixels: what the pointer and the UI measure in
    glm::ivec2 DrawableSize() const; ///< framebuffer pixels: larger on high-DPI screens
    void Swap();
    bool Vsync() const { return _vsync; }            ///< the driver accepted a swap interval of 1
    int RefreshRate() const { return _refreshRate; } ///< display Hz; 0 when unknown
    bool IsGles() const { return _gles; }            ///< the context is OpenGL ES
    /// Swaps every `interval` display refreshes (1: every one) when vsync is on; returns whether the
    /// driver took it.
    bool SetSwapInterval(int interval);

private:
    std::unique_ptr<AppLifecycleWatch> _lifecycle; ///< from SDL_Init to SDL_Quit
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    std::vector<SDL_GameController*> _controllers;
    int _refreshRate = 0;
    bool _sdl = false;
    bool _vsync = false;
    bool _gles = false;
    bool _imgui = false;
    bool _imguiBackend = false;
};

} // namespace platform
