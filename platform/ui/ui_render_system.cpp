#include "platform/ui/ui_render_system.h"

#include "platform/render/camera.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_gl_backend.h"

#include <cassert>
#include <cfloat>
#include <glm/mat4x4.hpp>
#include <imgui.h>

namespace platform
{

void UiRenderSystem::SetDisplay(glm::ivec2 window, glm::ivec2 drawable, bool touchPointer)
{
    _window = window;
    _drawable = drawable;
    _touchPointer = touchPointer;
}

void UiRenderSystem::Step(float)
{
    assert(ImGui::GetCurrentContext() &&
           "the UI draws through ImGui: open the window (its ImGui context) first");

    // ImGui's input for this frame is the pointer the scene got (the 1.86 SDL backend polls X and
    // knows no touch, so it is never used).
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(_window.x), float(_window.y));
    if (_window.x > 0 && _window.y > 0)
        io.DisplayFramebufferScale =
            ImVec2(float(_drawable.x) / float(_window.x), float(_drawable.y) / float(_window.y));
    // Real time: a paused game's debug windows still respond.
    io.DeltaTime = _scene.GetClock().UnscaledDeltaTime;
    const InputState& pointer = _scene.GetInput();
    if (_touchPointer && !pointer.Held)
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    else
        io.MousePos = ImVec2(pointer.Position.x, pointer.Position.y);
    io.MouseDown[0] = pointer.Held;

    uigl::NewFrame();
    ImGui::NewFrame();
    if (const Camera* camera = Camera::Main(); camera && _drawable.x > 0 && _drawable.y > 0)
    {
        const glm::mat4 worldToClip =
            camera->ProjectionMatrix(float(_drawable.x) / float(_drawable.y)) * camera->ViewMatrix();
        DrawUi(_scene, glm::vec2(_window), &worldToClip);
    }
    else
        DrawUi(_scene, glm::vec2(_window));
    ImGui::Render();
    uigl::RenderDrawData(ImGui::GetDrawData());
}

} // namespace platform
