/*
 * Writes levels, prices and button states into the purchase panels' widgets. A row's Show works
 * out fill and price from its ladder and passes them to ShowLevel, which does the drawing; the
 * widgets keep no level or balance between calls.
 */
#include "game/zones/upgrade_widgets.h"

#include "game/widgets/price_tag.h"
#include "game/world/locator.h"
#include "platform/ui/button.h"
#include "platform/ui/fill_bar.h"
#include "platform/ui/text.h"

#include <string>

namespace game
{

void UpgradeRow::Reflect(platform::FieldVisitor& v)
{
    Field(v, "Progress", Progress, platform::Required);
    Field(v, "LevelText", LevelText, platform::Required);
    Field(v, "PriceText", PriceText, platform::Required);
    Field(v, "BuyButton", BuyButton, platform::Required);
}

void UpgradeRow::ShowLevel(float fill, std::uint8_t level, std::optional<std::uint32_t> price,
                           std::uint32_t money, bool interpolation)
{
    // A fill already there, or on its way there, keeps its course: a refill for a new balance
    // must not stretch the animation of a purchase made a moment before.
    if (interpolation)
    {
        // Compared with the target, not the current fill, so a second call in mid-animation with
        // the same level starts nothing new.
        if (Progress->FillTarget() != fill)
            Progress->AnimateFill(fill, FillAnimationDuration);
    }
    else
        Progress->SetFill(fill);
    // Levels are stored from 0, so level 0 reads as 1.
    LevelText->Value = std::to_string(static_cast<int>(level) + 1);
    PriceText->Value = price ? std::to_string(*price) : MaxText;
    // The price is tested before it is dereferenced; at the top it is empty and the button goes
    // dead.
    BuyButton->SetInteractable(price && money >= *price);
    ShowPriceAffordability(BuyButton, price, money);
}

void HouseCard::Reflect(platform::FieldVisitor& v)
{
    Field(v, "PriceText", PriceText, platform::Required);
    Field(v, "CapacityText", CapacityText, platform::Required);
    Field(v, "BuyButton", BuyButton, platform::Required);
}

void HouseCard::ShowLevel(const FacilityData& level)
{
    PriceText->Value = std::to_string(level.Price);
    CapacityText->Value = std::to_string(static_cast<int>(level.Capacity)) + " People Capacity";
}

void UpgradePanel::Close()
{
    GetGameObject().SetActive(false);
    // Opening the panel froze the joystick, so hiding it must release it.
    Locator::Instance()->SetJoystickEnabled(true);
}

void UpgradePanel::Reflect(platform::FieldVisitor& v)
{
    Operation(v, "Close", [this] { Close(); });
}

} // namespace game
