#pragma once
// A gate to the other zone. Locked, it stands grey with its remaining price floating above it; the
// player pays by standing in it: once the zone timer has filled (and while it is held full), coins
// fly one at a time from the player's stack pivot to the gate, slowly at first and faster the longer
// the player stays. The coin that completes the price unlocks every gate at once (`Unlocked`,
// `TeleporterUnlocked`): each turns coloured and lets its particles go. Standing in an unlocked gate
// for the timer's second plays the full-screen transition, freezes the joystick, and at half the
// transition clip puts the player (and the camera, at once) on the other zone's start position.
//
// Money is committed when a coin leaves the wallet. The save record's received count is written with
// every coin sent (it counts the coins in flight too), before the wallet saves its lower balance, so a save
// taken while coins fly (or a quit before they land) never loses money. The price text counts the coins that
// have landed. A coin that stops without landing (its pool or object went away mid-flight) is counted on the
// next frame, so every coin sent counts exactly once. A restored record whose count covers the price is an
// unlocked gate.
//
// Frame order: time the stay, run the zone timer (clamped, held full while paying), finish a
// teleport at half the clip, settle coins that went away, then send the next coin.

#include "game/core/player_place.h"
#include "game/data/enums.h"
#include "game/data/save_data.h"
#include "game/zones/zone_timer.h"
#include "platform/core/class_state.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace platform
{
class Clip;
class ClipAnimation;
class MeshRenderer;
class ParticleSystem;
class WorldText;
} // namespace platform

namespace game
{

class ProgressBar;
class Resource;

class Teleporter final : public platform::Component, public PlayerPlace
{
public:
    TIDEWOOD_COMPONENT(Teleporter)

    static constexpr float TimerDuration = 1.0f;       ///< seconds the player must stand in the gate
    static constexpr float CoinFlightDuration = 0.25f; ///< seconds from the stack pivot to the gate

    /// Raised when the price has been paid, and by a restored unlocked save; every gate re-dresses.
    static inline platform::ClassEvent<> TeleporterUnlocked;
    /// Raised as each coin leaves the wallet for the gate: coins sent so far, and the price.
    static inline platform::ClassEvent<std::uint32_t, std::uint32_t> CoinSent;
    /// One payment unlocks every gate.
    static inline platform::ClassValue<bool> Unlocked{false};
    static inline platform::ClassValue<int> SaturationPropertyId{0}; ///< "_Saturation", set at start
    static inline platform::ClassValue<int> TintPropertyId{0};       ///< "_Tint", set at start

    std::uint32_t Price = 1500;                           ///< coins to unlock [>= 1]
    ZoneTypes TeleportToZone = ZoneTypes::Beach;          ///< where the gate leads
    platform::MeshRenderer* RendererInstance = nullptr;   ///< the gate's body; "_Saturation" 0 grey, 1 colour
    platform::MeshRenderer* LightConeInstance = nullptr;  ///< the light cone; "_Tint" is its colour
    platform::ParticleSystem* ParticleInstance = nullptr; ///< emits only while unlocked
    ProgressBar* ProgressBarReference = nullptr;          ///< the zone timer's bar
    platform::ClipAnimation* PriceCalloutAnimation = nullptr;  ///< animates the price call-out
    const platform::Clip* PriceCalloutDisappearClip = nullptr; ///< played by name on unlocking
    platform::WorldText* PriceText = nullptr;                  ///< the remaining price
    platform::GameObject* TransitionGameObject = nullptr;      ///< the screen transition, shown to teleport
    platform::ClipAnimation* TransitionAnimation = nullptr;    ///< the transition's animation
    const platform::Clip* TransitionAnimationClip = nullptr;   ///< half its length is the teleport delay
    glm::vec4 DisabledColor{0.55f, 0.55f, 0.58f, 1.0f};        ///< light cone tint while locked, rgba [0, 1]
    glm::vec4 EnabledColor{0.35f, 0.85f, 1.0f, 1.0f};          ///< light cone tint once unlocked, rgba [0, 1]
    float DropMoneyMaxInterval = 0.25f; ///< seconds between the first coins [> 0, >= DropMoneyMinInterval]
    float DropMoneyMinInterval = 0.02f; ///< seconds between coins at full speed [> 0]

    /// The player's trigger handling: true on entering the gate's volume, false on leaving it.
    void SetPlayerIsInsideTheZone(bool value);
    void StopAndResetTimer();
    /// One coin has landed.
    void ReceiveMoney();
    /// The unlocked look (colour, particles, the call-out leaving) or the locked one.
    void Toggle(bool toggle);

    /// Coins landed in any gate.
    std::uint32_t ReceivedMoney() const { return _receivedMoney; }
    /// Stores the count of landed coins and shows the price left (every gate, from its next frame).
    void SetReceivedMoney(std::uint32_t value);
    /// Coins sent so far into any gate, landed or in flight.
    std::uint32_t SentMoney() const { return _sentMoney; }
    std::size_t CoinsInFlight() const { return _coinsInFlight.size(); }
    bool TimerEnabled() const { return _timer.Enabled(); }
    float TimerElapsed() const { return _timer.Elapsed(); }
    bool TeleportInitiated() const { return _teleportInitiated; }
    bool AddingMoney() const { return _addingMoney; }
    /// The other zone's start position, where the player is put.
    const glm::vec3& TargetPosition() const { return _targetPosition; }

    // --- The player's arrival and departure (PlayerPlace) --------------------------------------
    void OnPlayerEnter(PlayerContact& player) override;
    void OnPlayerExit(PlayerContact& player) override;
    void Reflect(platform::FieldVisitor& v) override;
    platform::ContentProblem CheckContent() const override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    void OnSaveLoaded(SaveData& data, bool saveFileFound);
    void OnTeleporterUnlocked() { Toggle(Unlocked); }
    void BeginTeleport();
    void FinishTeleport();
    void SendCoin();
    void OnCoinLanded(Resource* coin);
    /// Counts the coins that stopped without landing (their object went away mid-flight).
    void SettleLostCoins();
    float TeleportDelay() const;
    void ShowPrice();

    ZoneTimer _timer{ProgressBarReference, TimerDuration, ZoneTimer::Range::Clamped};
    glm::vec3 _targetPosition{0.0f};
    bool _addingMoney = false;
    float _addingMoneyElapsed = 0.0f;
    float _addingMoneyInterval = 0.0f;
    // One payment for every gate, as the save record keeps one count: a coin paid into either
    // gate counts toward both, and a gate never sends past what the other has already paid.
    static inline platform::ClassValue<std::uint32_t> _sentMoney{0};
    static inline platform::ClassValue<std::uint32_t> _receivedMoney{0};
    std::uint32_t _priceShownFor = 0; ///< the landed count this gate's price text shows
    bool _started = false;
    bool _redress = false; ///< shown again after its start: take the look of the moment next frame
    bool _teleportInitiated = false;
    float _teleportDelayElapsed = 0.0f;
    float _teleportDelay = 0.0f; ///< half the transition clip, read as the trip starts
    float _elapsedSincePlayerInside = 0.0f;
    std::vector<Resource*> _coinsInFlight; ///< sent and not yet counted, oldest first
};

} // namespace game
