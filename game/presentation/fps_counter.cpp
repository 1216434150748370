#include "game/presentation/fps_counter.h"

#include "platform/core/time.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <fmt/format.h>

namespace game
{

void FpsCounter::Reflect(platform::FieldVisitor& v)
{
    Field(v, "FpsLabel", FpsLabel, platform::Required);
    // The frame number is taken modulo it.
    Field(v, "UpdateFrameInterval", UpdateFrameInterval, platform::AtLeast(1));
}

std::string FpsCounter::Reading(float unscaledDt, float scaledDt)
{
    // Truncated, but with the frame time's own rounding forgiven: 1/60 s as a 32-bit float is a
    // hair longer than 1/60, so a plain truncation would show a steady 60 frames a second as 59.
    constexpr double FloatRounding = 1e-6; // well above a float's relative error of 6e-8
    constexpr double MaxRate = 1e9;        // keeps the cast defined for a frame time of 0
    const double rate =
        unscaledDt > 0.0f ? std::min(1.0 / double(unscaledDt) * (1.0 + FloatRounding), MaxRate) : 0.0;
    const float milliseconds = scaledDt * 1000.0f;
    return fmt::format("{} ({}ms)", static_cast<std::uint32_t>(rate), milliseconds);
}

void FpsCounter::Update()
{
    if (platform::Time::FrameCount() % UpdateFrameInterval != 0)
        return;
    FpsLabel->Value = Reading(platform::Time::UnscaledDeltaTime(), platform::Time::DeltaTime());
}

} // namespace game
