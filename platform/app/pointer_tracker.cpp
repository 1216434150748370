#include "platform/app/pointer_tracker.h"

namespace platform
{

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
    case SDL_FINGERDOWN:
        if (_fingerHeld || _live.Down)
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
