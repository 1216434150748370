#pragma once
// Immediate-mode labels for diagnostics: a component that also derives from GuiDrawer is handed a
// GuiPass on every drawing pass (DrawUi), while it is active and enabled, after the canvases.
//
// OnGui runs on the main thread, once per drawn frame and never headless; it may read shared state
// but must not change the scene.

#include <glm/vec4.hpp>
#include <string_view>

namespace platform
{

class GuiPass
{
public:
    virtual ~GuiPass() = default;
    /// Draws `text` at the next free line from the window's top left, wrapped at the window's width.
    virtual void Label(std::string_view text, const glm::vec4& color) = 0;
};

class GuiDrawer
{
public:
    virtual ~GuiDrawer() = default;
    virtual void OnGui(GuiPass& pass) = 0;
};

} // namespace platform
