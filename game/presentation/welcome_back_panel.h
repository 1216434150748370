#pragma once
// The welcome back: after time away in which the hired helpers earned something, a panel says how
// long the player was away and what the helpers earned, with one button that collects it. The
// money then flies into the wallet as banknotes do from a pile (a few banknotes around the player,
// each paying its share when it lands) with a light haptic. Never while the tutorial runs: a new
// player has neither a helper nor time away, and the lesson keeps the screen.
//
// Placed on an object that stays active; `Panel` is the dimmed screen with its card, shown and hidden.
// The collect button calls `OnCollectButton` (bound in content). The joystick is frozen while it is
// open, as for every panel.

#include "platform/core/game_object.h"

#include <cstdint>
#include <string>

namespace platform
{
class Text;
} // namespace platform

namespace game
{

class SideState;

class WelcomeBackPanel final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(WelcomeBackPanel)

    static constexpr std::uint32_t MaxBanknotes = 12; ///< banknotes that fly for one collection
    static constexpr float FlightDuration = 0.25f;    ///< seconds, as from a pile

    platform::GameObject* Panel = nullptr; ///< the dimmed screen and its card [required]
    platform::Text* AwayText = nullptr;    ///< "You were away for 1 h 5 min" [required]
    platform::Text* AmountText = nullptr;  ///< the money earned [required]

    /// Collects what waits: the panel closes and the money flies to the wallet.
    void OnCollectButton();
    bool IsOpen() const;
    /// "1 h 5 min", "12 min", "under a minute".
    static std::string DurationText(std::int64_t seconds);

    void Reflect(platform::FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

private:
    void Open(std::uint32_t money);
    void Close();

    SideState* _side = nullptr; ///< the scene's, found at Start
};

} // namespace game
