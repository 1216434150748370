#pragma once
// Lets the player get rid of the carried stack: stand in the can's area for a second with at least
// one item, and the whole stack flies in. The player supplies what happens when the timer fills.

#include "game/core/player_place.h"
#include "game/zones/zone_timer.h"
#include "platform/core/game_object.h"

#include <functional>

namespace game
{

class ProgressBar;

class Trashcan final : public platform::Component, public PlayerPlace
{
public:
    TIDEWOOD_COMPONENT(Trashcan)

    static constexpr float TimerDuration = 1.0f; ///< seconds the player must stay

    ProgressBar* ProgressBarReference = nullptr; ///< the can's bar

    /// Switches the timer on, stores the callback and whether the player is inside.
    void SetPlayerIsInsideTheZone(bool value, std::function<void()> onFinished);
    void StopAndResetTimer();
    bool TimerEnabled() const { return _timer.Enabled(); }
    float TimerElapsed() const { return _timer.Elapsed(); }

    // --- The player's arrival and departure (PlayerPlace) --------------------------------------
    void OnPlayerEnter(PlayerContact& player) override;
    void OnPlayerExit(PlayerContact& player) override;
    void Reflect(platform::FieldVisitor& v) override;
    void Update() override;

private:
    ZoneTimer _timer{ProgressBarReference, TimerDuration};
    std::function<void()> _onFinished;
};

} // namespace game
