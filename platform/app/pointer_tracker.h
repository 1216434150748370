#pragma once
// Turns SDL mouse and finger events into the one primary pointer the scene sees: the left mouse
// button, or the first finger down on the window (later fingers are ignored until it lifts). Positions
// are window pixels, origin top left.
//
// Per frame: feed every polled event to `OnEvent`, then call `SampleFrame` once.

#include "platform/core/input.h"

#include <SDL.h>
#include <glm/vec2.hpp>

namespace platform
{

class PointerTracker
{
public:
    /// Takes one event; `windowSize` (window pixels) scales finger positions, which SDL gives in [0, 1].
    /// Returns true when the event was pointer input.
    bool OnEvent(const SDL_Event& event, glm::vec2 windowSize);

    /// Lets go of the pointer where it is (the window lost focus or the app went to the background:
    /// its release may never arrive). A press since the last sample is forgotten too.
    void Release();

    /// The pointer for the frame about to run. A press released before the frame ran still shows as
    /// held, at the press position, for this one frame, so a quick tap is never lost; the release
    /// shows on the next frame.
    PointerSample SampleFrame();

    /// True while the pointer comes from a finger, which has no position between touches.
    bool IsTouch() const { return _fingerHeld || _lastWasTouch; }

private:
    void Press(glm::vec2 position);

    PointerSample _live;
    glm::vec2 _pressPosition{0.0f};
    bool _pressLatched = false; ///< a press happened since the last sample
    bool _fingerHeld = false;
    bool _lastWasTouch = false;
    SDL_TouchID _touch = 0;
    SDL_FingerID _finger = 0;
};

} // namespace platform
