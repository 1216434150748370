#pragma once
// The frame rate and the frame time in a text label, for testers: "60 (16.666668ms)". Switched on
// with the game's --debug-overlays (docs/app.md).
//
// The rate is one over the unscaled frame time, truncated (a frame time that is the float nearest
// 1/N reads as N, not N - 1); the milliseconds are the scaled frame time, so at a time scale other
// than 1 the two do not match. The label is refreshed only on frames whose number is a multiple of
// UpdateFrameInterval, so the digits stay readable.

#include "platform/core/game_object.h"

#include <cstdint>
#include <string>

namespace platform
{
class Text;
}

namespace game
{

class FpsCounter final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(FpsCounter)

    platform::Text* FpsLabel = nullptr;     ///< where the reading is shown [set]
    std::uint32_t UpdateFrameInterval = 30; ///< refresh on frames whose number is a multiple of this [>= 1]

    /// The reading for one frame: "{1 / unscaledDt, truncated} ({scaledDt * 1000}ms)", the
    /// milliseconds as the shortest text that reads back to the same 32-bit float.
    static std::string Reading(float unscaledDt, float scaledDt);

    void Reflect(platform::FieldVisitor& v) override;
    void Update() override;
};

} // namespace game
