#pragma once
// Which sound answers which moment of play, in one content file (`assets/audio/cues.json`), so a
// designer swaps or retunes a sound without touching the scene. Every sound is required: a cue
// left out is a located content error, never a silent moment.

#include "platform/assets/registry.h"
#include "platform/audio/sound.h"

namespace game
{

class SoundCues final : public platform::DataAsset
{
public:
    TIDEWOOD_ASSET(SoundCues)

    const platform::Sound* PickUp = nullptr;      ///< an item lands on the carried stack
    const platform::Sound* Drop = nullptr;        ///< an item leaves it
    const platform::Sound* WoodInPlot = nullptr;  ///< wood lands in a building plot
    const platform::Sound* Built = nullptr;       ///< a house or a table stands
    const platform::Sound* Callout = nullptr;     ///< a call-out pops up
    const platform::Sound* VisitorPays = nullptr; ///< banknotes laid on a money stack
    const platform::Sound* Coin = nullptr;        ///< a banknote reaches the wallet
    const platform::Sound* Purchase = nullptr;    ///< anything bought
    const platform::Sound* Refused = nullptr;     ///< a purchase refused, a greyed-out button tapped
    const platform::Sound* PanelOpen = nullptr;
    const platform::Sound* PanelClose = nullptr;
    const platform::Sound* Tap = nullptr;      ///< any button pressed
    const platform::Sound* GateCoin = nullptr; ///< a coin paid into the gate
    const platform::Sound* GateOpen = nullptr; ///< the gate paid for
    const platform::Sound* Trip = nullptr;     ///< the gate carries the player over
    const platform::Sound* TutorialStep = nullptr;
    const platform::Sound* TutorialDone = nullptr;
    const platform::Sound* HoverboardOn = nullptr;
    const platform::Sound* HoverboardOff = nullptr;
    const platform::MusicLoop* ForestMusic = nullptr;
    const platform::MusicLoop* BeachMusic = nullptr;
    const platform::MusicLoop* ForestAmbience = nullptr;
    const platform::MusicLoop* BeachAmbience = nullptr;

    float StackPitchStep = 0.04f; ///< pitch added per item already on the stack [0, 0.5]
    float MaxStackPitch = 1.6f;   ///< the highest a stack's step goes [1, 4]
    float GatePitchRise = 0.5f;   ///< pitch added to a gate coin from the first to the last [0, 2]
    float ZoneFade = 2.0f;        ///< seconds the music and ambience cross-fade between zones [0, 10]

    void Reflect(platform::FieldVisitor& v) override;

    /// Every sound above, for warming and measuring the bank.
    std::vector<const platform::SoundClip*> AllClips() const;
};

} // namespace game
