#pragma once
// The timer of an area the player stands in (an upgrade zone, the teleporter, the trash can): it
// fills while the player is inside and drains at the same rate once they leave, shown on the area's
// bar. It is switched on by the player's arrival or departure and runs until it is full or empty.
//
// The owner calls Advance once a frame and acts on its outcome. A full timer with the player inside
// stays full and on: the owner resets it (the upgrade zone, the trash can) or keeps it full while
// it does something slower (the teleporter while it is being paid).

namespace game
{

class ProgressBar;

/// What one frame of a zone timer came to.
enum class ZoneTimerOutcome
{
    Off,     ///< the timer was not running
    Running, ///< neither full nor empty yet
    Stopped, ///< it reached an end with the player outside: it has stopped and reset itself
    /// It reached an end with the player inside: its duration (greater than or equal), or 0 on a
    /// frame of no time just after they came in, which counts the same. Still on and as it
    /// stands, for the owner to reset or to hold full.
    Filled,
};

class ZoneTimer
{
public:
    enum class Range
    {
        Unclamped, ///< may pass its ends for a frame before it stops
        Clamped,   ///< held between 0 and its duration
    };

    /// `bar` is the owner's bar field, read at every use (it may be set after construction, and
    /// may be empty: then nothing shows); `duration` is in seconds [> 0].
    ZoneTimer(ProgressBar* const& bar, float duration, Range range = Range::Unclamped);

    /// The player arrived (true) or left (false): switches the timer on if it is off and keeps
    /// its time, so a quick return continues from where the bar stands.
    void SetPlayerInside(bool inside);
    /// Off, at 0, with an empty bar.
    void StopAndReset();
    /// One frame of `dt` seconds [>= 0]: adds it while the player is inside, takes it away while
    /// they are outside, shows the fill, and reports where the timer stands. Its ends are its
    /// duration (greater than or equal) and 0 (less than or equal). With the player inside it
    /// never stops by itself.
    ZoneTimerOutcome Advance(float dt);

    bool Enabled() const { return _enabled; }
    bool PlayerInside() const { return _playerInside; }
    float Elapsed() const { return _elapsed; }
    float Duration() const { return _duration; }

private:
    void ShowFill(float fill) const;

    ProgressBar* const& _bar;
    float _duration;
    Range _range;
    bool _playerInside = false;
    bool _enabled = false;
    float _elapsed = 0.0f;
};

} // namespace game
