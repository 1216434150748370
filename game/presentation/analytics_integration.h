#pragma once
// Starts the analytics SDK and is the one way the game sends a design event.

#include "platform/core/event.h"
#include "platform/core/game_object.h"

#include <string_view>

namespace game
{

class AnalyticsIntegration final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(AnalyticsIntegration)

    /// Raised with every design event sent: what the game reports is also what presentation hears.
    static inline platform::ClassEvent<std::string_view, float> DesignEventSent;

    /// Sends one design event: a colon-separated lower-case id and a value (1 where nothing is counted).
    static void SendEvent(std::string_view eventName, float value);

    void Start() override;
};

} // namespace game
