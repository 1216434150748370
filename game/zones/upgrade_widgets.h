#pragma once
// The widgets the purchase panels are built of, each one a prefab with its parts wired inside it:
//   UpgradeRow    one upgrade ladder: a level fill bar, the level, the price on the buy button
//   HouseCard     one house level offered in a house panel: price, capacity, buy button
//   UpgradePanel  a panel's frame; its close control hides it and gives the joystick back
// They hold no game state: the upgrade zone that opens a panel fills its widgets (upgrade_zone.h).

#include "game/data/tuning.h"
#include "platform/core/game_object.h"

#include <cstdint>
#include <optional>

namespace platform
{
class Button;
class FillBar;
class Text;
} // namespace platform

namespace game
{

class UpgradeRow final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(UpgradeRow)

    static constexpr float FillAnimationDuration = 0.5f; ///< seconds a refill after a purchase takes
    static constexpr const char* MaxText = "MAX";        ///< the price text at the top of a ladder

    platform::FillBar* Progress = nullptr; ///< how far along the ladder the level is
    platform::Text* LevelText = nullptr;   ///< the level shown counting from 1
    platform::Text* PriceText = nullptr;   ///< the next level's price, or MaxText
    platform::Button* BuyButton = nullptr; ///< buys the next level

    /// Shows `level` of `ladder` [>= 2 elements] against the player's `money`: the fill (at once, or
    /// animated from where it stands when `interpolation`), the level and the price; the button is
    /// interactable exactly when a next level exists and `money` covers it. Returns the next
    /// level's price, none at the top.
    template <class T>
    std::optional<std::uint32_t> Show(const std::vector<UpgradeData<T>>& ladder, std::uint8_t level,
                                      std::uint32_t money, bool interpolation)
    {
        const bool atMax = Ladder<T>::IsMax(ladder, level);
        const std::optional<std::uint32_t> price =
            atMax ? std::nullopt : std::optional<std::uint32_t>(Ladder<T>::NextPrice(ladder, level));
        ShowLevel(Ladder<T>::Progress(ladder, level), level, price, money, interpolation);
        return price;
    }

    void Reflect(platform::FieldVisitor& v) override;

private:
    void ShowLevel(float fill, std::uint8_t level, std::optional<std::uint32_t> price, std::uint32_t money,
                   bool interpolation);
};

class HouseCard final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(HouseCard)

    platform::Text* PriceText = nullptr;    ///< the house level's price
    platform::Text* CapacityText = nullptr; ///< "{0} People Capacity"
    platform::Button* BuyButton = nullptr;  ///< buys this house level

    /// Writes the level's price and capacity; done once per run, by the first house zone.
    void ShowLevel(const FacilityData& level);

    void Reflect(platform::FieldVisitor& v) override;
};

class UpgradePanel final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(UpgradePanel)

    /// The close control: hides the panel and lets the player walk again.
    void Close();

    void Reflect(platform::FieldVisitor& v) override;
};

} // namespace game
