#pragma once
// The player character: joystick movement and the hoverboard, the carried stack and the zones it
// walks into, the wallet, and the arm, gaze and smoke presentation. One class because all of it is
// one frame of one character; the parts live in their own source files:
//   player.cpp              lifecycle, save restore, movement, lean, layer blend
//   player_wallet.cpp       money, the hoverboard button and its purchase
//   player_stack.cpp        trigger contacts; when the carried stack (CarriedStack) collects,
//                           builds, drops off and is thrown away
//   player_presentation.cpp arm IK, gaze and run smoke

#include "game/core/player_place.h"
#include "game/core/wallet.h"
#include "game/data/save_data.h"
#include "game/facilities/carried_stack.h"
#include "platform/core/class_state.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/observable_list.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

namespace platform
{
class Animator;
class CharacterMover;
} // namespace platform

namespace game
{

class BuildingSite;
class Facility;
class GameObjectPool;
class Joystick;
class Resource;
class ResourceDropoffZone;
class ResourceProducer;

class Player final : public platform::Component, public PlayerContact
{
public:
    TIDEWOOD_COMPONENT(Player)

    /// Raised after money was added (not for an addition of 0).
    static inline platform::ClassEvent<> PlayerMoneyIncreased;
    /// Raised when the player gets on (true) or off the hoverboard.
    static inline platform::ClassEvent<bool> HoverboardModeChanged;

    static constexpr float HeightWhenSkating = 1.0f;       ///< model height on the board, metres
    static constexpr float HeightWhenRunning = 0.08f;      ///< model height on foot, metres
    static constexpr float RunSmokeCreateInterval = 0.25f; ///< seconds between smoke bursts
    static constexpr float MaxLeanDegrees = 45.0f;         ///< no lean on the board goes past this

    Joystick* JoystickInstance = nullptr;                   ///< the input source
    platform::CharacterMover* ControllerInstance = nullptr; ///< moves the player and collides
    platform::Animator* AnimatorInstance = nullptr;
    platform::Transform* GraphicsTransform = nullptr;   ///< the visible model; lifted and tilted on the board
    platform::GameObject* SkateboardInstance = nullptr; ///< the board model, shown while riding
    GameObjectPool* PlayerSmokePool = nullptr;          ///< run smoke puffs
    platform::Transform* LeftHandIKTarget = nullptr;
    platform::Transform* RightHandIKTarget = nullptr;
    platform::Transform* StackLookatIKTarget = nullptr;
    float SkateTiltIntensity = 1.0f;       ///< lean degrees per degree of turn on the board [>= 0]
    float RunRotationPerSecond = 720.0f;   ///< turn rate on foot, degrees per second [> 0]
    float SkateRotationPerSecond = 360.0f; ///< turn and lean rate on the board, degrees per second [> 0]
    /// The steepest lean on the board, degrees [0, 45]: past about 15 a rider seen from above reads
    /// as falling off, not leaning in.
    float SkateMaxLean = MaxLeanDegrees;
    /// Seconds the lean takes to follow a change of turn, about two thirds of the way [>= 0]; 0
    /// follows at once. Smoothed, a sudden reversal rolls over gently instead of snapping.
    float SkateLeanSmoothTime = 0.0f;
    platform::Transform* ResourceStackPivot = nullptr; ///< base of the carried stack
    float ResourceCollectionInterval = 0.1f;           ///< seconds between two items taken from a station
    float ResourceDropInterval = 0.1f;                 ///< seconds between two items dropped into a facility
    float StandStillDurationToStartBuilding = 0.25f;   ///< seconds to stand still before wood goes in
    float BuildProgressInterval = 0.1f; ///< seconds between two pieces of wood, before speed-up

    /// The carried stack, bottom first; items still flying to it count.
    platform::ObservableList<Resource*> CollectedResources;

    std::uint8_t MovementSpeedLevel = 0; ///< level on PlayerData.MovementSpeed
    std::uint8_t CarryLimitLevel = 0;    ///< level on PlayerData.CarryLimit

    // --- Movement and animation ----------------------------------------------------------------
    /// Switches between running and riding: shows the board, lifts the model, straightens it.
    void SetHoverboardMode(bool toggle);
    bool HoverboardActive() const { return _hoverboardActive; }
    bool HoverboardPurchased() const { return _hoverboardPurchased; }
    /// Changes one animator layer's weight to `weight` over `duration` seconds, from where it is now.
    void StartAnimationLayerBlending(std::int32_t layer, float weight, float duration);

    // --- Wallet ---------------------------------------------------------------------------------
    // The balance is the wallet's; its listeners show it, buzz for it and keep it in the save record.
    std::uint32_t Money() const { return _wallet.Balance(); }
    /// Sets the balance outright (a restored save): shown, not written to the record.
    void SetMoney(std::uint32_t value);
    /// Adds (held at the largest amount; the record keeps it), then raises PlayerMoneyIncreased if count > 0.
    void AddMoney(std::uint32_t count);
    /// Takes `count` (the record keeps it), or warns "Not enough money" and changes nothing.
    void RemoveMoney(std::uint32_t count);
    bool CanAfford(std::uint32_t amount) const { return _wallet.CanAfford(amount); }
    /// The game screen's hoverboard button: rides or stops riding, or opens the purchase panel.
    void OnHoverboardButton();
    /// The purchase panel's buy button.
    void OnPurchaseHoverboardButton();

    // --- The carried stack and zones -------------------------------------------------------------
    /// Lays the stack out again: each item on top of the ones below it.
    void RepositionCollectedResources();
    /// Throws every carried item at `target`.
    void TrashStack(platform::Transform* target);
    void OnBuildingBuilt(std::int32_t instanceId, Facility* facility);
    void OnCollectionChanged(const platform::CollectionChange& change);
    /// Puts `items` (taken from their pools) back on the stack as a restart found it: no pick-up, so
    /// the change is not announced (no buzz for each item).
    void RestoreCarried(const std::vector<Resource*>& items);
    /// The carry limit at the current level.
    std::int32_t CarryLimit() const;
    /// The stack's height: the sum of its items' heights, in-flight items included.
    float StackHeight() const;
    bool HasStack() const { return _hasStack; }

    // --- What the places the player walks into ask of it (PlayerContact) -----------------------
    bool IsCarrying() const override;
    void ThrowStackAt(platform::Transform& target) override;
    platform::Transform* MoneyTarget() const override { return ResourceStackPivot; }
    void CollectMoney(std::uint32_t worth) override { AddMoney(worth); }
    void StartTakingFrom(ResourceProducer& producer) override;
    void StopTaking() override;
    void StartBuilding(BuildingSite& site) override;
    void StopBuilding() override;
    void StartDelivering(ResourceDropoffZone& zone) override;
    void StopDelivering(ResourceDropoffZone& zone) override;

    // --- Presentation ---------------------------------------------------------------------------
    /// The arm and gaze weights, from the animator's IK pass (through PlayerAnimatorIK).
    void ProcessAnimatorIK();
    void CreateRunSmoke(std::int32_t count);

    void Reflect(platform::FieldVisitor& v) override;
    platform::ContentProblem CheckContent() const override;
    void OnEnable() override;
    void Update() override;
    /// Hand the player to the place the volume stands for (PlayerPlace::Of); nothing else.
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    void CollectFromProducer(glm::vec2 stick, float dt);
    /// The stick points away from the pile of the station the player stands in.
    bool LeavingPile(glm::vec2 stick) const;
    void Build(float m, float dt);
    void DropOff(float dt);
    void StackEmptied();

    void OnSaveLoaded(SaveData& data, bool saveFileFound);
    void Move(float x, float y, float dt);
    void Lean(float x, float y, float dt);
    void Straighten(float dt);
    void AdvanceLayerBlend(float dt);

    bool _initialized = false;
    bool _hoverboardPurchased = false;
    bool _hoverboardActive = false;
    float _leanRoll = 0.0f; ///< the smoothed lean the board heads for, degrees

    ResourceProducer* _triggeredResourceProducer = nullptr;
    bool _insideResourceProducerTrigger = false;
    float _elapsedSinceResourceProducerTriggered = 0.0f;
    bool _insideBuildingSite = false;
    BuildingSite* _triggeredBuildingSite = nullptr;
    float _buildingSiteTimeElapsedStandingStill = 0.0f;
    float _buildProgressElapsed = 0.0f;
    bool _insideResourceDropoffZone = false;
    std::vector<ResourceDropoffZone*> _triggeredResourceDropoffZones;
    float _resourceDroppedElapsed = 0.0f;

    std::int32_t _animParamJoystickMagnitude = 0;
    std::int32_t _animParamSkateActive = 0;
    bool _animationLayerBlending = false;
    std::int32_t _animationLayerBlendingLayer = 0;
    float _animationLayerBlendingElapsed = 0.0f;
    float _animationLayerBlendingDuration = 0.0f;
    float _animationLayerBlendingStartValue = 0.0f;
    float _animationLayerBlendingTargetValue = 0.0f;

    float _createRunSmokeElapsed = 0.0f;
    Wallet _wallet;
    bool _hasStack = false;
    bool _restoringStack = false; ///< RestoreCarried is putting items back: changes go unannounced
    float _currentLookAtWeight = 0.0f;
    float _targetLookAtWeight = 0.0f;
    float _lookAtWeightVelocity = 0.0f;
    float _currentArmWeight = 0.0f;
    float _armWeightVelocity = 0.0f;

    CarriedStack _stack{CollectedResources,
                        ResourceStackPivot}; ///< the pile on the pivot, over the list above
};

} // namespace game
