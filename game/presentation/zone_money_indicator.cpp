/*
 * Keeps a small money sign up to date by asking again every frame. LateUpdate picks the zone
 * through ShownZone, reads its waiting amount from SideState, and hands Show either that amount or
 * 0 for hidden. Show remembers the last amount in `_shown` and rewrites the amount texts only when
 * it changes.
 */
#include "game/presentation/zone_money_indicator.h"

#include "game/player/player.h"
#include "game/wiring/side_state.h"
#include "game/world/locator.h"
#include "game/zones/teleporter.h"
#include "platform/ui/text.h"
#include "platform/ui/world_text.h"

#include <string>

namespace game
{

void ZoneMoneyIndicator::Reflect(platform::FieldVisitor& v)
{
    Field(v, "Gate", Gate);
    Field(v, "Display", Display, platform::Required);
    Field(v, "AmountText", AmountText);
    Field(v, "AmountLabel", AmountLabel);
    Field(v, "ZoneText", ZoneText);
    Field(v, "MinimumAmount", MinimumAmount, platform::AtLeast(1));
    State(v, "Shown", _shown);
}

platform::ContentProblem ZoneMoneyIndicator::CheckContent() const
{
    if (!AmountText && !AmountLabel)
        return {"AmountText", "an indicator needs AmountText (a screen text) or AmountLabel (a world label)"};
    return {};
}

const char* ZoneMoneyIndicator::ZoneName(ZoneTypes zone)
{
    return zone == ZoneTypes::Beach ? "BEACH" : "FOREST";
}

// A gate decides by its target, wherever the player is. Without a gate or a player, the player is
// taken to be in the forest, so Beach is the answer.
ZoneTypes ZoneMoneyIndicator::ShownZone() const
{
    if (Gate)
        return Gate->TeleportToZone;
    const Player* player = Locator::Instance()->PlayerInstance;
    const ZoneTypes here = player ? SideState::ZoneAt(player->GetTransform().Position()) : ZoneTypes::Forest;
    return here == ZoneTypes::Beach ? ZoneTypes::Forest : ZoneTypes::Beach;
}

void ZoneMoneyIndicator::Start()
{
    Show(0);
}

void ZoneMoneyIndicator::LateUpdate()
{
    const ZoneTypes zone = ShownZone();
    const std::uint32_t amount = SideState::MoneyWaitingIn(zone);
    Show(Teleporter::Unlocked && amount >= MinimumAmount ? amount : 0);
    // Written outside Show because the zone can change while the amount stays the same.
    if (ZoneText && _shown > 0)
        ZoneText->Value = ZoneName(zone);
}

void ZoneMoneyIndicator::Show(std::uint32_t amount)
{
    // Compared with the object's own state and done before the early return, so Start's Show(0)
    // hides a Display left on in the content even though `_shown` is already 0.
    if (Display && Display->ActiveSelf() != (amount > 0))
        Display->SetActive(amount > 0);
    if (amount == _shown)
        return;
    _shown = amount;
    const std::string text = std::to_string(amount);
    if (AmountText)
        AmountText->Value = text;
    if (AmountLabel)
        AmountLabel->Value = "$" + text;
}

} // namespace game
