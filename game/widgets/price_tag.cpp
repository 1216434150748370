/*
 * Turns a price and a purse into a button colour and a shortfall label: ShowPriceAffordability
 * finds the tag on the button's object, and Show picks the colour, toggles the text and fills it
 * through MissingLabel.
 */
#include "game/widgets/price_tag.h"

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game
{

void PriceTag::Reflect(platform::FieldVisitor& v)
{
    Field(v, "ButtonImage", ButtonImage, platform::Required);
    Field(v, "MissingText", MissingText, platform::Required);
    Field(v, "AffordableColor", AffordableColor);
    Field(v, "UnaffordableColor", UnaffordableColor);
}

std::string PriceTag::MissingLabel(std::uint32_t missing)
{
    return MissingPrefix + std::to_string(missing);
}

void PriceTag::Show(std::optional<std::uint32_t> price, std::uint32_t money)
{
    // No price counts as affordable, and so does an exact match: 35 against 35 is not short. This
    // test also keeps the subtraction below from wrapping.
    const bool shortOfMoney = price && money < *price;
    ButtonImage->Color = shortOfMoney ? UnaffordableColor : AffordableColor;
    MissingText->GetGameObject().SetActive(shortOfMoney);
    if (shortOfMoney)
        MissingText->Value = MissingLabel(*price - money);
}

void ShowPriceAffordability(platform::Button* button, std::optional<std::uint32_t> price, std::uint32_t money)
{
    if (!button)
        return;
    if (auto* tag = button->GetGameObject().GetComponent<PriceTag>())
        tag->Show(price, money);
}

} // namespace game
