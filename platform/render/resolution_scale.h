#pragma once
// The rendering resolution's scale: the world is drawn at this share of the back buffer's size in
// each direction and stretched (bilinear) to fill it, so a phone with a dense screen can trade
// sharpness for fill rate and battery. The UI is drawn after, at full size, so text stays crisp.
// Set once at start-up by content (SetDPIOnStartup); process-wide like the screen it describes,
// and read by RenderSystem every frame; back to 1 whenever a scene is loaded (ResetClassState).
// Safe from any thread.

namespace platform
{

class ResolutionScale
{
public:
    static constexpr float Min = 0.25f; ///< below this the picture is mush
    static constexpr float Max = 1.0f;  ///< never above the screen's own pixels

    /// The share of the back buffer's width and height the world is drawn at, in [Min, Max]; 1 at first.
    static float Factor();
    /// Clamped to [Min, Max].
    static void SetFactor(float factor);
    static void Reset() { SetFactor(Max); }
};

} // namespace platform
