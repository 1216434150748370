#include "game/zones/upgrade_widgets.h"

#include "game/player/joystick.h"
#include "game/services/locator.h"
#include "platform/ui/button.h"
#include "platform/ui/fill_bar.h"
#include "platform/ui/text.h"

#include <string>

namespace game
{

void UpgradeRow::Reflect(platform::FieldVisitor& v)
{
    Field(v, "Progress", Progress);
    Field(v, "LevelText", LevelText);
    Field(v, "PriceText", PriceText);
    Field(v, "BuyButton", BuyButton);
}

platform::ContentProblem UpgradeRow::CheckContent() const
{
    if (!Progress)
        return {"Progress", "needs the row's fill bar"};
    if (!LevelText)
        return {"LevelText", "needs the row's level text"};
    if (!PriceText)
        return {"PriceText", "needs the row's price text"};
    if (!BuyButton)
        return {"BuyButton", "needs the row's buy button"};
    return {};
}

void UpgradeRow::ShowLevel(float fill, std::uint8_t level, std::optional<std::uint32_t> price,
                           std::uint32_t money, bool interpolation)
{
    // A fill already there, or on its way there, keeps its course: a refill for a new balance
    // must not stretch the animation of a purchase made a moment before.
    if (interpolation)
    {
        if (Progress->FillTarget() != fill)
            Progress->AnimateFill(fill, FillAnimationDuration);
    }
    else
        Progress->SetFill(fill);
    LevelText->Value = std::to_string(static_cast<int>(level) + 1);
    PriceText->Value = price ? std::to_string(*price) : MaxText;
    BuyButton->SetInteractable(price && money >= *price);
}

void HouseCard::Reflect(platform::FieldVisitor& v)
{
    Field(v, "PriceText", PriceText);
    Field(v, "CapacityText", CapacityText);
    Field(v, "BuyButton", BuyButton);
}

platform::ContentProblem HouseCard::CheckContent() const
{
    if (!PriceText)
        return {"PriceText", "needs the card's price text"};
    if (!CapacityText)
        return {"CapacityText", "needs the card's capacity text"};
    if (!BuyButton)
        return {"BuyButton", "needs the card's buy button"};
    return {};
}

void HouseCard::ShowLevel(const FacilityData& level)
{
    PriceText->Value = std::to_string(level.Price);
    CapacityText->Value = std::to_string(static_cast<int>(level.Capacity)) + " People Capacity";
}

void UpgradePanel::Close()
{
    GetGameObject().SetActive(false);
    if (Joystick* stick = Locator::Instance()->JoystickInstance)
        stick->Enabled = true;
}

bool UpgradePanel::InvokeMethod(std::string_view method)
{
    if (method != "Close")
        return false;
    Close();
    return true;
}

} // namespace game
