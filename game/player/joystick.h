#pragma once
// The on-screen joystick: a press-and-drag anywhere (not on a button) becomes a 2D direction.
// The ring appears under the finger, the knob follows it within `Range`, both fade out on release.
// Distances are canvas units, so the feel is the same at every window size.

#include "platform/core/game_object.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace platform
{
class UiRect;
class Image;
} // namespace platform

namespace game
{

class Joystick final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(Joystick)
    /// Before every other Update, so the character steers with this frame's finger, not last frame's.
    static constexpr int ExecutionOrder = -100;

    /// Input is accepted only while true; purchase panels clear it while open. Not the component's
    /// own enabled flag: a joystick that ignores input still ends a running drag.
    bool Enabled = true;
    platform::UiRect* JoystickBackgroundTransform = nullptr; ///< the ring
    platform::UiRect* JoystickThumbTransform = nullptr;      ///< the knob
    platform::Image* JoystickBackgroundImage = nullptr;
    platform::Image* JoystickThumbImage = nullptr;
    bool StartsHidden = false;    ///< invisible until first used
    float Range = 120.0f;         ///< largest knob distance from the press point, canvas units [> 0]
    bool Normalized = false;      ///< Value is a unit direction instead of scaling with the drag
    bool InputIsActive = false;   ///< a drag is under way
    glm::vec2 Value{0.0f};        ///< x follows the screen's right, y its up; (0, 0) when idle
    float FadeInDuration = 0.1f;  ///< seconds to ActiveAlpha when a drag starts [>= 0]
    float FadeOutDuration = 0.2f; ///< seconds to InactiveAlpha when a drag ends [>= 0]
    float ActiveAlpha = 1.0f;     ///< image opacity while dragging [0, 1]
    float InactiveAlpha = 0.35f;  ///< image opacity when idle [0, 1]

    /// Sets `Enabled`; bound to scene controls such as a panel's close button.
    void SetEnabled(bool value) { Enabled = value; }

    void Reflect(platform::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

private:
    void FadeTo(float alpha, float duration);
    void MoveTo(platform::UiRect* rect, const glm::vec3& point);

    glm::vec3 _inputStartPosition{0.0f}; ///< canvas-plane press point of the current drag
    bool _mouseOverUIWhenInputStarted = false;
};

} // namespace game
