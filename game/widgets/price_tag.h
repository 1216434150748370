#pragma once
// The look of a buy button's price: the button in its own colour when the player can pay, and in a
// plain grey with the amount still missing ("NEED 35") when not, so a price out of reach says so
// rather than showing only a faded number.
//
// Placed on a buy button's object; whatever fills the button's price (the upgrade rows, the helper
// and house panels, the hoverboard panel) calls ShowPriceAffordability with the button, and a
// button without a tag is left as it is.

#include "platform/core/game_object.h"

#include <cstdint>
#include <glm/vec4.hpp>
#include <optional>
#include <string>

namespace platform
{
class Button;
class Image;
class Text;
} // namespace platform

namespace game
{

class PriceTag final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(PriceTag)

    static constexpr const char* MissingPrefix = "NEED "; ///< before the missing amount

    platform::Image* ButtonImage = nullptr; ///< the button's face, recoloured by affordability
    platform::Text* MissingText = nullptr;  ///< shows the amount still missing; hidden otherwise
    glm::vec4 AffordableColor{0.49f, 0.85f, 0.34f, 1.0f};   ///< the face when the price can be paid
    glm::vec4 UnaffordableColor{0.68f, 0.71f, 0.75f, 1.0f}; ///< the face when it cannot

    /// Shows `price` against `money`; no price (the top of a ladder) shows the affordable face and
    /// no missing amount.
    void Show(std::optional<std::uint32_t> price, std::uint32_t money);
    /// What the missing text reads for a price `missing` short, e.g. "NEED 35".
    static std::string MissingLabel(std::uint32_t missing);

    void Reflect(platform::FieldVisitor& v) override;
};

/// Hands the price to `button`'s PriceTag, if it has one.
void ShowPriceAffordability(platform::Button* button, std::optional<std::uint32_t> price,
                            std::uint32_t money);

} // namespace game
