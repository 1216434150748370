#pragma once
// UiRenderSystem: the UI's step of the render phase. It runs after the cameras (RenderSystem, order
// 0) and draws the retained UI over them through ImGui: fills ImGui's input from the scene's own
// pointer (ImGui never polls the platform), opens an ImGui frame, runs DrawUi (world labels follow
// `Camera::Main()`), and renders the draw data into the back buffer the cameras left bound.
//
// Set-up: the windowed app makes the GL context and the ImGui context with its OpenGL3 renderer,
// then `scene.System<UiRenderSystem>()`. Per frame, before `Scene::Tick`, `SetDisplay` with the
// window's current sizes. Runs only while the scene's rendering is enabled, so never headless.

#include "platform/core/scene.h"

#include <glm/vec2.hpp>

namespace platform
{

class UiRenderSystem final : public SceneSystem
{
public:
    static constexpr FramePhase Phase = FramePhase::Render;
    static constexpr int Order = 100; ///< after the cameras: the UI is drawn on top of the world

    explicit UiRenderSystem(Scene& scene) : _scene(scene) {}

    /// The window as the next frames draw it: `window` in window pixels (what the pointer and the
    /// layout measure in), `drawable` in framebuffer pixels (larger on high-DPI screens).
    /// `touchPointer`: the pointer is a finger, so a lifted one hovers nowhere (a mouse keeps
    /// hovering where it is).
    void SetDisplay(glm::ivec2 window, glm::ivec2 drawable, bool touchPointer);

    /// One ImGui frame with the scene's UI; needs a current ImGui context with its renderer.
    void Step(float dt) override;

private:
    Scene& _scene;
    glm::ivec2 _window{0};
    glm::ivec2 _drawable{0};
    bool _touchPointer = false;
};

} // namespace platform
