#include "game/data/money.h"
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/presentation/analytics_integration.h"
#include "game/presentation/haptic_feedback.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "game/zones/price_tag.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

#include <string>

namespace game
{

void Player::SetMoney(std::uint32_t value)
{
    // Stacks pay in steps of 2, so from an even amount every second banknote vibrates.
    if (SaveLoad::Data().HapticEnabled && (value & 3u) == 0 && value > _money)
        platform::Haptics::Play(platform::HapticKind::LightImpact);
    _money = value;
    if (platform::Text* label = Locator::Instance()->MoneyText)
        label->Value = std::to_string(value);
}

void Player::AddMoney(std::uint32_t count)
{
    SetMoney(AddMoneySaturating(_money, count));
    SaveLoad::Data().PlayerMoney = _money;
    SaveLoad::Save();
    if (count != 0)
        PlayerMoneyIncreased.Raise();
}

void Player::RemoveMoney(std::uint32_t count)
{
    if (_money < count)
    {
        platform::Log::Warning("Not enough money");
        return;
    }
    SetMoney(_money - count);
    SaveLoad::Data().PlayerMoney = _money;
    SaveLoad::Save();
}

void Player::OnHoverboardButton()
{
    if (_hoverboardPurchased)
    {
        SetHoverboardMode(!_hoverboardActive);
        return;
    }
    const Locator& locator = *Locator::Instance();
    locator.UIBuyHoverboardPanel->SetActive(true);
    locator.JoystickInstance->Enabled = false;
    PlayHaptic(platform::HapticKind::Selection);
    locator.PurchaseHoverboardButton->SetInteractable(_money >= locator.PlayerDataInstance->HoverboardPrice);
    ShowPriceAffordability(locator.PurchaseHoverboardButton, locator.PlayerDataInstance->HoverboardPrice,
                           _money);
}

void Player::OnPurchaseHoverboardButton()
{
    const Locator& locator = *Locator::Instance();
    const std::uint32_t price = locator.PlayerDataInstance->HoverboardPrice;
    // The button was made interactable when the panel opened; money can still have gone since (a
    // teleporter the player stands in keeps taking coins). Never hand the board out unpaid.
    if (!CanAfford(price))
    {
        platform::Log::Warning("Not enough money");
        locator.PurchaseHoverboardButton->SetInteractable(false);
        return;
    }
    RemoveMoney(price);
    SetHoverboardMode(true);
    PlayHaptic(platform::HapticKind::HeavyImpact);
    _hoverboardPurchased = true;
    SaveLoad::Data().HoverboardBought = true;
    SaveLoad::Save();
    locator.UIBuyHoverboardPanel->SetActive(false);
    locator.JoystickInstance->Enabled = true;
    AnalyticsIntegration::SendEvent("purchase:hoverboard", 1.0f);
}

} // namespace game
