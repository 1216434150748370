/*
 * Handles the player's money and the hoverboard bought with it. Sums go through _wallet. The
 * hoverboard button toggles the board once it is owned; before that it opens the purchase panel
 * and turns the joystick off, and a successful purchase closes the panel and turns it on again.
 */
#include "game/core/gameplay_events.h"
#include "game/player/player.h"
#include "game/widgets/price_tag.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"

namespace game
{

void Player::SetMoney(std::uint32_t value)
{
    _wallet.Set(value);
}

void Player::AddMoney(std::uint32_t count)
{
    _wallet.Earn(count);
    // Earning nothing stays silent, so listeners hear only of real gains.
    if (count != 0)
        PlayerMoneyIncreased.Raise();
}

// The result of Spend is dropped, so a caller that must not go unpaid checks CanAfford first, as
// the hoverboard purchase does.
void Player::RemoveMoney(std::uint32_t count)
{
    (void)_wallet.Spend(count);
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
    locator.SetJoystickEnabled(false);
    GameplayEvents::PanelOpened.Raise();
    const std::uint32_t price = locator.PlayerDataInstance->HoverboardPrice;
    locator.PurchaseHoverboardButton->SetInteractable(CanAfford(price));
    ShowPriceAffordability(locator.PurchaseHoverboardButton, price, Money());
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
    GameplayEvents::HoverboardBought.Raise();
    _hoverboardPurchased = true;
    SaveLoad::Data().HoverboardBought = true;
    // Marked after the flag is written, so the change being reported is already in the save data.
    SaveLoad::MarkChanged();
    locator.UIBuyHoverboardPanel->SetActive(false);
    locator.SetJoystickEnabled(true);
    GameplayEvents::Purchased.Raise("purchase:hoverboard", 1.0f);
}

} // namespace game
