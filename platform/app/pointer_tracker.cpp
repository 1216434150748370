#include "platform/app/pointer_tracker.h"

#include <cmath>

namespace platform
{
namespace
{

bool IsFinite(const SDL_TouchFingerEvent& f)
{
    return std::isfinite(f.x) && std::isfinite(f.y);
}

/// A touch of this window: SDL gives its position normalised to the window, [0, 1] on both axes.
bool IsOnWindow(const SDL_TouchFingerEvent& f)
{
    return IsFinite(f) && f.x >= 0.0f && f.x <= 1.0f && f.y >= 0.0f && f.y <= 1.0f;
}

} // namespace

void PointerTracker::Press(glm::vec2 position)
{
    _live.Down = true;
    _live.Position = position;
    _pressPosition = position;
    _pressLatched = true;
}

bool PointerTracker::OnEvent(const SDL_Event& event, glm::vec2 windowSize)
{
    switch (event.type)
    {
    // SDL also turns touches into mouse events; those carry SDL_TOUCH_MOUSEID and are dropped so
    // that one finger never counts twice.
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || _fingerHeld)
            return false;
        _lastWasTouch = false;
        Press({float(event.button.x), float(event.button.y)});
        return true;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || _fingerHeld)
            return false;
        _live.Down = false;
        _live.Position = {float(event.button.x), float(event.button.y)};
        return true;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || _fingerHeld)
            return false;
        _lastWasTouch = false;
        _live.Position = {float(event.motion.x), float(event.motion.y)};
        return true;
    // SDL also turns mouse clicks into touches (on phones, by default); those carry
    // SDL_MOUSE_TOUCHID and are dropped for the same reason.
    case SDL_FINGERDOWN:
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID || _fingerHeld || _live.Down ||
            !IsOnWindow(event.tfinger))
            return false;
        _fingerHeld = true;
        _lastWasTouch = true;
        _touch = event.tfinger.touchId;
        _finger = event.tfinger.fingerId;
        Press({event.tfinger.x * windowSize.x, event.tfinger.y * windowSize.y});
        return true;
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        if (!_fingerHeld || event.tfinger.touchId != _touch || event.tfinger.fingerId != _finger)
            return false;
        // Off the window it steers on, as a held mouse does; a position that is no number is lost.
        if (IsFinite(event.tfinger))
            _live.Position = {event.tfinger.x * windowSize.x, event.tfinger.y * windowSize.y};
        if (event.type == SDL_FINGERUP)
        {
            _live.Down = false;
            _fingerHeld = false;
        }
        return true;
    default:
        return false;
    }
}

void PointerTracker::Release()
{
    _live.Down = false;
    _fingerHeld = false;
    // A press no frame has seen yet was cancelled with the rest: it must neither click nor steer.
    _pressLatched = false;
}

PointerSample PointerTracker::SampleFrame()
{
    PointerSample sample = _live;
    if (_pressLatched && !_live.Down)
        sample = PointerSample{true, _pressPosition};
    _pressLatched = false;
    return sample;
}

} // namespace platform
