#pragma once
// Sets the rendering resolution's scale once before the first frame: the world is drawn at
// `Factor` of the screen's pixels in each direction and stretched to fill it; the HUD stays at
// full resolution (platform/render/resolution_scale.h).

#include "platform/core/game_object.h"

namespace game
{

class SetDPIOnStartup final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(SetDPIOnStartup)

    float Factor = 1.0f; ///< share of the screen's pixels per direction [0.25, 1]

    void Reflect(platform::FieldVisitor& v) override;
    void Start() override;
};

} // namespace game
