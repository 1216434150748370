/*
 * Turns a held pointer into a stick value, frame by frame. Update first settles whether a drag may
 * run, then either winds down the one under way or measures the pointer against the point where
 * the drag began. InputIsActive marks the frames between those two ends, so the fades and the
 * placing of the ring happen once per drag.
 */
#include "game/player/joystick.h"

#include "game/world/locator.h"
#include "platform/core/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_rect.h"

#include <glm/geometric.hpp>

namespace game
{

void Joystick::Reflect(platform::FieldVisitor& v)
{
    Field(v, "Enabled", Enabled);
    Field(v, "JoystickBackgroundTransform", JoystickBackgroundTransform);
    Field(v, "JoystickThumbTransform", JoystickThumbTransform);
    Field(v, "JoystickBackgroundImage", JoystickBackgroundImage);
    Field(v, "JoystickThumbImage", JoystickThumbImage);
    Field(v, "StartsHidden", StartsHidden);
    Field(v, "Range", Range, platform::Above(0));
    Field(v, "Normalized", Normalized);
    Field(v, "InputIsActive", InputIsActive);
    Field(v, "Value", Value);
    Field(v, "FadeInDuration", FadeInDuration, platform::AtLeast(0));
    Field(v, "FadeOutDuration", FadeOutDuration, platform::AtLeast(0));
    Field(v, "ActiveAlpha", ActiveAlpha, platform::Between(0, 1));
    Field(v, "InactiveAlpha", InactiveAlpha, platform::Between(0, 1));
    // Scene controls have no arguments: one name per value.
    Operation(v, "EnableInput", [this] { SetEnabled(true); });
    Operation(v, "DisableInput", [this] { SetEnabled(false); });
}

void Joystick::FadeTo(float alpha, float duration)
{
    // Knob first, then ring: both share target and duration. A stick without its pictures still
    // steers; it is only unseen.
    if (JoystickThumbImage)
        JoystickThumbImage->CrossFadeAlpha(alpha, duration, true);
    if (JoystickBackgroundImage)
        JoystickBackgroundImage->CrossFadeAlpha(alpha, duration, true);
}

void Joystick::MoveTo(platform::UiRect* rect, const glm::vec3& point)
{
    if (rect)
        rect->SetCanvasPosition(point);
}

void Joystick::Start()
{
    FadeTo(StartsHidden ? 0.0f : InactiveAlpha, 0.0f);
}

void Joystick::Update()
{
    // Decided on the press and kept until the next one: a press that began on a button does not
    // steer after sliding off it, and a drag that crosses a button goes on.
    if (platform::Input::GetMouseButtonDown())
        _mouseOverUIWhenInputStarted = platform::UiEventSystem::IsPointerOverUI();

    const bool live = Enabled && platform::Input::GetMouseButton() && !_mouseOverUIWhenInputStarted;
    if (!live)
    {
        // Clearing the flag below limits this to the first idle frame; otherwise the fade would be
        // started again each frame.
        if (InputIsActive)
        {
            Value = {0.0f, 0.0f};
            MoveTo(JoystickThumbTransform, _inputStartPosition);
            FadeTo(InactiveAlpha, FadeOutDuration);
            InputIsActive = false;
        }
        return;
    }

    const platform::Canvas* canvas = Locator::Instance()->UICanvas;
    if (!canvas)
        return; // nothing to measure the stick on
    const glm::vec3 p = canvas->ScreenToCanvasPlane(platform::Input::MousePosition());
    if (!InputIsActive)
    {
        _inputStartPosition = p;
        MoveTo(JoystickThumbTransform, p);
        MoveTo(JoystickBackgroundTransform, p);
        FadeTo(ActiveAlpha, FadeInDuration);
        InputIsActive = true;
    }

    // Zero on the first frame of a drag. With Range 120, a drag of (180, 240) is 300 long and is
    // cut to (72, 96), which unnormalized gives a Value of (0.6, 0.8).
    glm::vec3 d = p - _inputStartPosition;
    if (glm::dot(d, d) > Range * Range)
        d = d / glm::length(d) * Range;
    MoveTo(JoystickThumbTransform, _inputStartPosition + d);

    if (Normalized)
    {
        // An offset of (30, 40) gives (0.6, 0.8) here. Next to the press point the length is too
        // small to divide by, so Value stays zero.
        const float length = glm::length(d);
        Value = length > 1e-05f ? glm::vec2(d.x / length, d.y / length) : glm::vec2(0.0f);
    }
    else
    {
        Value = {d.x / Range, d.y / Range};
    }
}

} // namespace game
