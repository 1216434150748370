#include "game/zones/trashcan.h"

#include "game/production/progress_bar.h"
#include "platform/assets/component_needs.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"

namespace game
{

void Trashcan::Reflect(platform::FieldVisitor& v)
{
    platform::NeedsOnObject<platform::BoxCollider>(v, *this); // the player walks into it
    Field(v, "ProgressBarReference", ProgressBarReference);

    State(v, "PlayerInside", _timer.PlayerInside());
    State(v, "TimerEnabled", _timer.Enabled());
    State(v, "TimerElapsed", _timer.Elapsed());
}

void Trashcan::SetPlayerIsInsideTheZone(bool value, std::function<void()> onFinished)
{
    _onFinished = std::move(onFinished);
    _timer.SetPlayerInside(value);
}

void Trashcan::StopAndResetTimer()
{
    _timer.StopAndReset();
}

void Trashcan::Update()
{
    if (_timer.Advance(platform::Time::DeltaTime()) != ZoneTimerOutcome::Filled)
        return;
    _timer.StopAndReset();
    // Kept after it ran: standing on does nothing more until the player leaves and comes back.
    if (_onFinished)
        _onFinished();
}

void Trashcan::OnPlayerEnter(PlayerContact& player)
{
    // An empty-handed player passes the bin by; one carrying anything throws it all in when the
    // bin's timer fills.
    if (!player.IsCarrying())
        return;
    platform::Transform* target = &GetTransform();
    SetPlayerIsInsideTheZone(true, [&player, target] { player.ThrowStackAt(*target); });
}

void Trashcan::OnPlayerExit(PlayerContact&)
{
    SetPlayerIsInsideTheZone(false, {});
}

} // namespace game
