#include "game/zones/trashcan.h"

#include "game/production/progress_bar.h"
#include "platform/core/time.h"

namespace game
{

void Trashcan::Reflect(platform::FieldVisitor& v)
{
    Field(v, "ProgressBarReference", ProgressBarReference);

    State(v, "PlayerInside", _playerIsInsideTheZone);
    State(v, "TimerEnabled", _timerEnabled);
    State(v, "TimerElapsed", _timerElapsed);
}

void Trashcan::SetPlayerIsInsideTheZone(bool value, std::function<void()> onFinished)
{
    if (!_timerEnabled)
        _timerEnabled = true;
    _onFinished = std::move(onFinished);
    _playerIsInsideTheZone = value;
}

void Trashcan::StopAndResetTimer()
{
    _timerEnabled = false;
    _timerElapsed = 0.0f;
    ProgressBarReference->SetValue(0.0f);
}

void Trashcan::Update()
{
    if (!_timerEnabled)
        return;
    const float dt = platform::Time::DeltaTime();
    _timerElapsed += _playerIsInsideTheZone ? dt : -dt;
    ProgressBarReference->SetValue(_timerElapsed / TimerDuration);
    if (_timerElapsed >= TimerDuration || _timerElapsed <= 0.0f)
    {
        StopAndResetTimer();
        if (_playerIsInsideTheZone && _onFinished)
            _onFinished();
    }
}

} // namespace game
