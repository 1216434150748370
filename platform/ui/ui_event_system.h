#pragma once
// Hit testing, the pointer-over-UI query and button presses, all headless.
//
// Hit testing: of every active, enabled graphic with RaycastTarget under an active canvas whose
// rectangle contains the point, the topmost wins: canvases by SortOrder, inside a canvas the later in
// hierarchy order (children over parents, later siblings over earlier ones). Shapes hit by their
// whole rectangle; alpha does not matter, so an invisible image still blocks.
//
// Per frame, in the trigger phase (before Start and Update), the system reads the scene's primary
// pointer: a press remembers the button that owns the hit (the nearest active, enabled Button on the
// hit object or its ancestors); the release clicks that button if the release hits it too. Clicks
// therefore run before this frame's Updates. A canvas makes the system on enable.

#include "platform/core/scene.h"

#include <glm/vec2.hpp>

namespace platform
{

class Button;
class Graphic;

class UiEventSystem final : public SceneSystem
{
public:
    static constexpr FramePhase Phase = FramePhase::Triggers;
    static constexpr int Order = 1000; ///< after collision contacts

    explicit UiEventSystem(Scene& scene) : _scene(scene) {}
    void Step(float dt) override;

    /// Whether the current scene's primary pointer is over a raycast target now (held or not).
    /// False without a current scene. Tested fresh on every call, so widgets shown or hidden earlier
    /// in the frame count.
    static bool IsPointerOverUI();

    /// The topmost raycast target under a window pixel of `scene`, or null.
    static Graphic* Raycast(Scene& scene, glm::vec2 pixel, glm::vec2 windowSize);
    static Graphic* Raycast(Scene& scene, glm::vec2 pixel);
    /// The button a hit belongs to: the nearest active, enabled Button on it or its ancestors, or null.
    static Button* OwningButton(const Graphic* hit);

    /// The button the held press began on, or null.
    Button* PressedButton() const { return _pressed; }

private:
    friend class Button;
    /// A button going away (disabled, deactivated, destroyed) can no longer be clicked by this press.
    void Forget(const Button& button);

    Scene& _scene;
    Button* _pressed = nullptr; ///< valid while set: buttons clear it in OnDisable
};

} // namespace platform
