#pragma once
// Says that another zone has money waiting on its piles: on the HUD while the player is in one zone
// (the zone they are not in), and on a gate's sign (the zone the gate leads to). The amount is what
// lies on that zone's piles and flies from them (SideState::MoneyWaitingIn); `Display` is shown only
// while it is at least `MinimumAmount` and the gates are open (without them the other zone cannot be
// reached, and its piles hold nothing anyway).
//
// Placed on an object that stays active; it switches its `Display` child on and off.

#include "game/data/enums.h"
#include "platform/core/game_object.h"

#include <cstdint>

namespace platform
{
class Text;
class WorldText;
} // namespace platform

namespace game
{

class Teleporter;

class ZoneMoneyIndicator final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(ZoneMoneyIndicator)

    Teleporter* Gate =
        nullptr; ///< shows the zone this gate leads to; unset: the other zone than the player's
    platform::GameObject* Display = nullptr;    ///< shown while money waits [required]
    platform::Text* AmountText = nullptr;       ///< the amount, on a screen widget
    platform::WorldText* AmountLabel = nullptr; ///< the amount, on a label in the world
    platform::Text* ZoneText = nullptr;         ///< the zone's name ("FOREST", "BEACH"), where there is one
    std::uint32_t MinimumAmount = 1;            ///< less than this is not worth a word [>= 1]

    /// The zone whose money is shown now.
    ZoneTypes ShownZone() const;
    /// "FOREST", "BEACH".
    static const char* ZoneName(ZoneTypes zone);

    void Reflect(platform::FieldVisitor& v) override;
    platform::ContentProblem CheckContent() const override;
    void Start() override;
    void LateUpdate() override;

private:
    void Show(std::uint32_t amount);
    std::uint32_t _shown = 0; ///< the amount in the texts now; 0 while hidden
};

} // namespace game
