#pragma once
// The game's window: SDL video, one resizable high-DPI window, an OpenGL 3.3 core context, the
// ImGui context with its OpenGL3 renderer, the game controllers kept open for rumble, and the
// watch that makes pending saves durable when the app may be ended (app_lifecycle.h).
//
// Lifetime: make the object before the scene, so that the scene (with the GL objects its render
// system owns) goes before the context does. The window opens hidden, so that it may open while
// the scene loads; Show it once the scene has loaded, and a bad scene never flashes a window.

#include "platform/app/app_lifecycle.h"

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

    /// Opens the window (`width` x `height` window pixels), hidden, the context and ImGui. False,
    /// with the reason logged, when any of them cannot be had.
    [[nodiscard]] bool Open(const AppConfig& config, int width, int height);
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

private:
    std::unique_ptr<AppLifecycleWatch> _lifecycle; ///< from SDL_Init to SDL_Quit
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    std::vector<SDL_GameController*> _controllers;
    int _refreshRate = 0;
    bool _sdl = false;
    bool _vsync = false;
    bool _imgui = false;
    bool _imguiBackend = false;
};

} // namespace platform
