#pragma once
// Short vibrations by kind. On a desktop they become game-controller rumble where a controller is
// plugged in, and nothing otherwise; phones plug their own player in behind the same call.

#include <functional>
#include <vector>

namespace platform
{

enum class HapticKind
{
    Selection = 0,
    LightImpact = 1,
    HeavyImpact = 2,
    Failure = 3,
};

class Haptics
{
public:
    using Player = std::function<void(HapticKind)>;

    /// Plays one vibration of `kind` with the defaults of the current player. Main thread.
    static void Play(HapticKind kind);
    /// Replaces the player (tests capture with it); an empty function restores controller rumble.
    static void SetPlayer(Player player);
};

/// Records every haptic played while it lives, for tests.
class HapticCapture
{
public:
    HapticCapture();
    ~HapticCapture();
    HapticCapture(const HapticCapture&) = delete;
    HapticCapture& operator=(const HapticCapture&) = delete;

    const std::vector<HapticKind>& Played() const { return _played; }
    void Clear() { _played.clear(); }

private:
    std::vector<HapticKind> _played;
};

} // namespace platform
