#pragma once
// The primary pointer (mouse, or the first touch) as the scene sees it during one frame.
// Positions are window pixels with the origin at the top left, y growing downwards.

#include <glm/vec2.hpp>

namespace platform
{

/// What the platform (or a test, or a replay) says the pointer does this frame.
struct PointerSample
{
    bool Down = false;
    glm::vec2 Position{0.0f};
};

struct InputState
{
    bool Held = false;             ///< the pointer is down this frame
    bool PressedThisFrame = false; ///< went down since the previous frame
    bool ReleasedThisFrame = false;
    glm::vec2 Position{0.0f};             ///< window pixels
    glm::vec2 ScreenSize{540.0f, 960.0f}; ///< window pixels
    /// Window pixels at the top (x) and the bottom (y) of the screen that a notch, a camera hole or
    /// a gesture bar covers: the UI keeps what matters out of them. Set by the platform; not pointer
    /// input, so a frame's pointer leaves it alone.
    glm::vec2 SafeAreaInsets{0.0f};

    void Apply(const PointerSample& sample)
    {
        PressedThisFrame = sample.Down && !Held;
        ReleasedThisFrame = !sample.Down && Held;
        Held = sample.Down;
        Position = sample.Position;
    }
};

/// Static access to the current scene's pointer, for component code.
class Input
{
public:
    static const InputState& Pointer();
    static bool GetMouseButton() { return Pointer().Held; }
    static bool GetMouseButtonDown() { return Pointer().PressedThisFrame; }
    static bool GetMouseButtonUp() { return Pointer().ReleasedThisFrame; }
    static glm::vec2 MousePosition() { return Pointer().Position; }
    static glm::vec2 ScreenSize() { return Pointer().ScreenSize; }
};

} // namespace platform
