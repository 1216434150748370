#pragma once
// Makes the app aim for the display's refresh rate instead of the engine's default, when the
// object is created. The window loop still never goes above `--fps` (60 unless asked), and
// vsync never lets it go above the display (platform/core/frame_rate.h). The window may report
// the display's rate only after the scene was created, so the request is to follow it.

#include "platform/core/game_object.h"

namespace game
{

class TargetFPSSetter final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(TargetFPSSetter)

    void Awake() override;
};

} // namespace game
